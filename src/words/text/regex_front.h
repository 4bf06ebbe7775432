// Our front end for Perl-style regular expressions over CP932 texts:
// m/pattern/options, s/pattern/replacement/options, tr/from/to/options and
// split, matched by Oniguruma (Shift_JIS encoding, Perl syntax).
//
// Expressions: "m" (or "s", "tr", "y") followed by a delimiter, which is any
// ASCII punctuation character; the brackets ( [ { < close with their pair.
// An expression that is not of that form is taken whole as the pattern.
// Options: i (ignore case), m (^ and $ at every line), s (. matches a line
// break), x (extended), g (every match), o and k (accepted; texts are always
// CP932); tr takes c, d, s. Every scan is character-aware.
//
// Matching is bounded: Oniguruma's retry limits are set for every search,
// and a search that passes them fails with ERegex instead of running on.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"

namespace moruka {

// A malformed expression or a search that passed its limits. The message is
// a clear text in the runtime's own words.
class ERegex : public EPlain {
 public:
  explicit ERegex(std::string message) : EPlain(std::move(message)) {}
};

struct RegexMatch {
  bool matched = false;
  int groups = 0;                  // parenthesised groups of the pattern
  std::vector<std::string> texts;  // per match: the whole match, then each group
};

// m//: the first match (every match with "g").
RegexMatch RegexMatchText(std::string_view expr, std::string_view subject);
// split: at most `limit` pieces; the last piece holds the rest.
std::vector<std::string> RegexSplit(std::string_view expr, std::string_view subject, std::size_t limit);
// s///: out gets the result (the subject when nothing matched); `groups` the
// pattern's group count; returns the number of replacements.
std::size_t RegexSubstitute(std::string_view expr, std::string_view subject, std::string& out, int& groups);
// tr/// (y///): the subject transliterated.
std::string RegexTranslate(std::string_view expr, std::string_view subject);

}  // namespace moruka
