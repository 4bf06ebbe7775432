// Wildcard patterns: the runtime's own small pattern language.
//
//   ?      any one character (at the end of the subject it succeeds and consumes nothing)
//   *      the shortest run after which the rest of the pattern matches;
//          a final "*" (or "*" followed only by ")") takes the whole rest
//   #      one character that is an ASCII digit
//   [...]  a class: "[a-z]", negated "[!...]"; "[*...]" zero or more and
//          "[+...]" one or more class characters up to the stop character
//          (the plain character after the bracket); "[=ab|cd]" alternatives;
//          inside brackets only "\t" (tab) and "\n" (LF to CR) are escapes
//   ( )    capture: the text between them is added to the captures
//   \t \n  tab, CR LF; "\" before any other character makes it plain
//
// Patterns and subjects are CP932: a double-byte character is one element
// whatever its second byte (0x5C included). The subject is plain characters.
// Matching is linear in the subject for each "*" (failed trials are
// remembered), so no pattern takes exponential time.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/export.h"
#include "core/errors.h"

namespace moruka {

// A malformed pattern. An EPlain, so a word that does not catch it still
// reports it through the dispatcher's wrapper.
class EWildcard : public EPlain {
 public:
  explicit EWildcard(std::string message) : EPlain(std::move(message)) {}
};

struct WildElem;

// A pattern read once and matched many times (the table words test many cells).
class WildPattern {
 public:
  // Throws EWildcard when the pattern is malformed.
  explicit WildPattern(std::string_view pattern);
  ~WildPattern();
  WildPattern(WildPattern&&) noexcept;
  WildPattern& operator=(WildPattern&&) noexcept;

  // True when the pattern matches the whole text.
  bool Match(std::string_view text) const;
  // Matches at the start of the text; on success sets prefixLen (bytes) and
  // fills captures (when given). False when it does not match.
  bool MatchPrefix(std::string_view text, std::size_t& prefixLen, std::vector<std::string>* captures) const;
  bool empty() const { return elems_.empty(); }

 private:
  std::vector<WildElem> elems_;
};

// True when the pattern matches the whole text. Throws EWildcard on a malformed pattern.
MORUKA_API bool WildMatch(std::string_view text, std::string_view pattern);

// Matches the pattern at the start of the text. On success: prefix gets the
// matched text, rest the remainder, captures the captured texts; true. On
// failure: prefix empty, rest the whole text, captures empty; false.
bool WildCut(std::string_view pattern, std::string_view text, std::string& prefix, std::string& rest,
             std::vector<std::string>& captures);

}  // namespace moruka
