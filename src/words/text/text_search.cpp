// Character-aware search: byte search for candidates, a forward-only cursor
// over character boundaries to accept or reject them.
#include "words/text/text_search.h"

#include <new>

#include "base/sjis.h"

namespace moruka {

namespace {

// True when the needle's own last character is complete: then a match that
// starts on a boundary also ends on one.
bool EndsWhole(std::string_view needle) {
  std::size_t i = 0;
  while (i < needle.size()) {
    std::size_t len = CharLen(needle, i);
    if (len == 1 && IsLeadByte(static_cast<unsigned char>(needle[i])) && i + 1 == needle.size()) return false;
    i += len;
  }
  return true;
}

bool EndsOnBoundary(std::string_view s, std::size_t at, std::size_t len) {
  std::size_t i = at;
  while (i < at + len) i += CharLen(s, i);
  return i == at + len;
}

}  // namespace

std::size_t FindText(std::string_view s, std::string_view needle, std::size_t from) {
  if (needle.empty() || from > s.size()) return std::string_view::npos;
  const bool whole = EndsWhole(needle);
  std::size_t boundary = from, p = from;
  for (;;) {
    std::size_t c = s.find(needle, p);
    if (c == std::string_view::npos) return c;
    while (boundary < c) boundary += CharLen(s, boundary);
    if (boundary == c && (whole || EndsOnBoundary(s, c, needle.size()))) return c;
    p = c + 1;
  }
}

bool MatchesAt(std::string_view s, std::string_view needle, std::size_t i) {
  if (needle.empty() || s.compare(i, needle.size(), needle) != 0 || i + needle.size() > s.size()) return false;
  return EndsWhole(needle) || EndsOnBoundary(s, i, needle.size());
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  std::size_t start = 0;
  for (std::size_t at = FindText(s, from, 0); at != std::string_view::npos; at = FindText(s, from, start)) {
    out.append(s.substr(start, at - start));
    out.append(to);
    start = at + from.size();
    if (out.size() > kMaxTextAlloc) throw std::bad_alloc();
  }
  out.append(s.substr(start));
  return out;
}

}  // namespace moruka
