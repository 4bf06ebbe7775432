// The timer family.
#pragma once
#include "words/word_api.h"

namespace moruka {
extern const WordFamily kTimerFamily;
}
