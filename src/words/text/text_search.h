// Character-aware search over CP932 texts, shared by the text and pattern
// words. A match starts on a character boundary and ends on one, so a
// double-byte character (whose second byte may be "\" or an ASCII letter)
// is never split. Searches are linear: candidates come from a byte search
// and are checked against a boundary cursor that only moves forward.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "base/export.h"

namespace moruka {

// The most a text word builds from a size given by a script.
inline constexpr std::size_t kMaxTextAlloc = std::size_t{256} << 20;

// Position of the first match of needle at or after `from` (a character
// boundary); npos when absent or when needle is empty.
std::size_t FindText(std::string_view s, std::string_view needle, std::size_t from);
// True when needle occurs at s[i] (a character boundary) and ends on a boundary.
bool MatchesAt(std::string_view s, std::string_view needle, std::size_t i);
// Every match replaced; the search goes on after each match. An empty
// needle replaces nothing. A result past kMaxTextAlloc throws std::bad_alloc.
MORUKA_API std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

}  // namespace moruka
