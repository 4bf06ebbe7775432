// `moruka --words`: every word of the catalogue and whether it is built yet.
#pragma once
#include <string>

#include "core/interp.h"

namespace moruka {
inline constexpr const char* kVersionText = "0.1.0";
int PrintWordList(const RoutineTable& routines);
// `moruka --prepared`: the prepared text of a script, markers visible.
int PrintPrepared(const std::string& sjisPath);
}  // namespace moruka
