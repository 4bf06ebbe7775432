// `moruka --words`: every word of the catalogue and whether it is built yet.
#pragma once
#include <string>
#include <vector>

#include "core/interp.h"

namespace moruka {
int PrintWordList(const RoutineTable& routines);
// `moruka --prepared`: the prepared text of a script, markers visible.
int PrintPrepared(const std::string& sjisPath, const WordSource& words);
// `moruka --check FILE…`: each script read and checked, nothing run;
// findings on standard output (GCC's form, or JSON); 1 when any was found.
int PrintCheck(const std::vector<std::string>& sjisPaths, const WordSource& words, bool json);
// The listing it prints (UTF-8): each line with its marker "N:" in front.
std::string PreparedListing(const std::string& prepared, const std::vector<std::size_t>& markers);
}  // namespace moruka
