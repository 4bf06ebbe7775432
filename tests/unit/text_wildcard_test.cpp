// Wildcard matching: the pattern language, captures, CP932 characters whose
// second byte is 0x5C, malformed patterns, and bounded time on patterns that
// would make a naive backtracking matcher exponential.
#include <gtest/gtest.h>
#include <time.h>

#include "base/sjis_literal.h"
#include "words/text/wildcard.h"

using namespace moruka;

namespace {

struct MatchCase {
  const char* text;
  const char* pattern;
  bool expected;
};

TEST(TextWildcard, WholeTextMatch) {
  const MatchCase cases[] = {
      {"abc", "a*", true},
      {"abc", "a?", false},  // "?" takes one character; "c" is left over
      {"abc", "a??", true},
      {"abc", "a???", true},  // "?" at the end of the subject consumes nothing
      {"", "?", true},
      {"", "*", true},
      {"", "", true},
      {"a", "", false},
      {"abc", "#bc", false},
      {"1bc", "#bc", true},
      {"ab12", "ab[0-9][0-9]", true},
      {"ab12", "ab[!0-9]*", false},
      {"abx2", "ab[!0-9]*", true},
      {"ab12", "ab[9-0][0-9]", true},  // range bounds in either order
      {"abab", "*b", true},            // "*" retries until the end is reached
      {"abac", "*b", false},
      {"abcabd", "*ab?", true},
      {"a.txt", "*.txt", true},
      {"a.txt.bak", "*.txt", false},
      {"aab", "[*a]b", true},
      {"aacb", "[*a]b", true},  // the first character outside the class is consumed
      {"aaccb", "[*a]b", false},
      {"b", "[+a]b", false},
      {"ab", "[+a]b", true},
      {"abc", "[=abc|ab]", true},
      {"ab", "[=abc|ab]", true},
      {"xyz", "[=abc|ab]", false},
      {"x", "[!=abc|ab]", true},
      {"a*b", "a\\*b", true},
      {"axb", "a\\*b", false},
      {"a\tb", "a\\tb", true},
      {"a\r\nb", "a\\nb", true},
      {"a\nb", "a[\\n]b", true},
      {"a\tb", "a[\\t]b", true},
      {"[x]", "\\[x\\]", true},  // the subject is plain characters
      {"[x]", "???", true},
      {"(1)", "\\(#\\)", true},
      {"abc", "[abc", false},  // an unclosed "[" is a plain character
      {"[abc", "[abc", true},
      // CP932: "表" and "ソ" end with 0x5C; they are single characters.
      {"表示"_sj, "??", true},
      {"表示"_sj, "?", false},
      {"ソフト"_sj, "ソ*"_sj, true},
      {"ソ\\"_sj, "ソ\\\\"_sj, true},
      {"ソ"_sj, "\\\\", false},
      {"表"_sj, "[表]"_sj, true},
      {"表"_sj, "[\\t]", false},
      {"あいう"_sj, "[あ-ん]*"_sj, true},
      {"アいう"_sj, "[あ-ん]*"_sj, false},
      {"ｱｲｳ表"_sj, "*表"_sj, true},
      {"ｱｲｳ表"_sj, "???[表ソ]"_sj, true},
      {"x表\\y"_sj, "*\\\\y", true},
      {"表y"_sj, "*\\\\y", false},  // 0x5C inside 表 is not a "\"
  };
  for (const auto& c : cases) EXPECT_EQ(WildMatch(c.text, c.pattern), c.expected) << c.text << " ~ " << c.pattern;
}

TEST(TextWildcard, CutWithCaptures) {
  struct CutCase {
    const char* pattern;
    const char* text;
    bool ok;
    const char* prefix;
    const char* rest;
    std::vector<std::string> caps;
  };
  const CutCase cases[] = {
      {"(*)/(*)/*", "2003/11/18", true, "2003/11/18", "", {"2003", "11"}},
      {"(*)/", "2003/11/18", true, "2003/", "11/18", {"2003"}},
      {"*/", "2003/11/18", true, "2003/", "11/18", {}},
      {"(#)(#)", "12ab", true, "12", "ab", {"1", "2"}},
      {"x", "abc", false, "", "abc", {}},
      {"a?", "a", true, "a", "", {}},
      {"(表*)ソ"_sj, "表計算ソフト"_sj, true, "表計算ソ"_sj, "フト"_sj, {"表計算"_sj}},
      {"*(ソ)"_sj, "表ソ"_sj, true, "表ソ"_sj, "", {"ソ"_sj}},
      {"[=abc|ab]", "abcd", true, "abc", "d", {}},
      {"(*)", "abc", true, "abc", "", {"abc"}},
      {"[*0-9](a*)", "123abc", true, "123abc", "", {"abc"}},
  };
  for (const auto& c : cases) {
    std::string prefix, rest;
    std::vector<std::string> caps;
    EXPECT_EQ(WildCut(c.pattern, c.text, prefix, rest, caps), c.ok) << c.pattern;
    EXPECT_EQ(prefix, c.prefix) << c.pattern;
    EXPECT_EQ(rest, c.rest) << c.pattern;
    EXPECT_EQ(caps, c.caps) << c.pattern;
  }
}

TEST(TextWildcard, MalformedPatterns) {
  EXPECT_THROW(WildMatch("a", "[*a]?"), EWildcard);
  EXPECT_THROW(WildMatch("a", "[*a]*"), EWildcard);
  EXPECT_THROW(WildMatch("a", "[a\\b]"), EWildcard);
  EXPECT_NO_THROW(WildMatch("a", "[*a](b"));
  EXPECT_NO_THROW(WildMatch("a", "[*a]"));  // at the end: no stop character needed
  try {
    WildMatch("a", "[\\x]");
    FAIL();
  } catch (const EWildcard& e) {
    EXPECT_EQ(e.message(), "ワイルドカードの[ ]中で\\記号を使うときは、\\t,\\nしか許されていません。"_sj);
  }
  // A lone lead byte at the end of the subject or the pattern is one byte.
  EXPECT_TRUE(WildMatch("a\x83", "a?"));
  EXPECT_TRUE(WildMatch("a\x83", "a\x83"));
  EXPECT_FALSE(WildMatch("a\x83\x5C", "a\x83"));
}

double Seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

TEST(TextWildcard, ManyStarsStayFast) {
  std::string text(20000, 'a');
  std::string pattern;
  for (int i = 0; i < 30; ++i) pattern += "*a";
  pattern += "*b";  // never matches: a naive matcher explores C(20000, 30) paths
  double t0 = Seconds();
  EXPECT_FALSE(WildMatch(text, pattern));
  std::string prefix, rest;
  std::vector<std::string> caps;
  EXPECT_FALSE(WildCut(pattern, text, prefix, rest, caps));
  // Repetition classes inside "*" trials.
  EXPECT_FALSE(WildMatch(text, "*[*a]b"));
  EXPECT_FALSE(WildMatch(text, "*(*[+a]b)c"));
  EXPECT_THROW(WildMatch(text, "*(*[+a]*)b"), EWildcard);
  EXPECT_LT(Seconds() - t0, 2.0);
  // A long pattern of stars does not exhaust the stack.
  std::string stars;
  for (int i = 0; i < 100000; ++i) stars += "*a";
  EXPECT_TRUE(WildMatch(std::string(100000, 'a'), stars));
}

TEST(TextWildcard, CompiledPatternReuse) {
  WildPattern p("*.csv");
  EXPECT_TRUE(p.Match("a.csv"));
  EXPECT_FALSE(p.Match("a.txt"));
  EXPECT_TRUE(p.Match("表.csv"_sj));
}

}  // namespace
