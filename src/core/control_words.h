// The control words (core/control_words.cpp): a family like any other, so
// the application lists it with the rest.
#pragma once
#include "core/word_api.h"

namespace moruka {

extern const WordFamily kCoreFamily;  // dictionary, control flow, errors, もるかする, おわり

}  // namespace moruka
