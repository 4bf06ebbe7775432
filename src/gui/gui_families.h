// The word families of the GUI: they need Qt and so live beside the Qt host.
#pragma once
#include <span>

#include "words/word_api.h"

namespace moruka {

std::span<const WordFamily* const> GuiFamilies();

}  // namespace moruka
