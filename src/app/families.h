// The word families this program offers, as Lua's linit.c lists its libraries.
#pragma once
#include <span>

#include "core/word_api.h"

namespace moruka {

// Every family that needs no window system (the words library).
std::span<const WordFamily* const> StandardFamilies();

}  // namespace moruka
