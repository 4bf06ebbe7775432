// Regular expressions checked against Perl. The expected results were
// produced by Perl 5 itself (tests/unit/regex_perl_cases.pl prints these
// rows): subjects and expressions are Unicode strings there, so Perl works
// on characters; here the same texts are CP932 and our front end over
// Oniguruma must give the same characters. Split uses Perl's split with the
// limit 1000, as the word does.
#include <gtest/gtest.h>
#include <time.h>

#include "base/sjis_literal.h"
#include "words/text/regex_front.h"

using namespace moruka;

namespace {

// One row of a match or split check: the subject, the expression, the expected texts as Lines
// joins them, and how many texts there are. In the match test a count of 0 also means the
// expression found no match.
struct MatchCase {
  const char* subject;
  const char* expr;
  const char* lines;  // each text followed by CR LF
  int count;
};

// Puts CR LF after every text, so an empty list gives "" and an empty text still shows as a bare
// CR LF. For example {"a", ""} gives "a\r\n\r\n", which lets empty groups and empty split pieces
// be compared as one string.
std::string Lines(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += s + "\r\n";
  return out;
}

// For each match the texts are the whole match and then every group in order, and with /g this
// repeats for each match. For example "m/(\d)(\d)?/g" on "abc123def45" gives 12,1,2, then 3,3 and
// an empty text for the second group, which took part in no match, then 45,4,5: nine texts in all.
// Without /g only the first match counts.
TEST(RegexPerl, Match) {
  const MatchCase cases[] = {
      {"abc123def45", "(\\d+)", "123\r\n123\r\n", 2},
      {"abc123def45", "m/(\\d)(\\d)?/g", "12\r\n1\r\n2\r\n3\r\n3\r\n\r\n45\r\n4\r\n5\r\n", 9},
      {"abc", "(\\d+)", "", 0},
      {"Hello World", "m/w(or)/i", "Wor\r\nor\r\n", 2},
      {"a\nb\nc", "m/^b$/", "", 0},
      {"a\nb\nc", "m/^b$/m", "b\r\n", 1},
      {"a\nb", "m/a.b/", "", 0},
      {"a\nb", "m/a.b/s", "a\nb\r\n", 1},
      {"foo=1, bar=22", "m/(\\w+)=(\\d+)/g", "foo=1\r\nfoo\r\n1\r\nbar=22\r\nbar\r\n22\r\n", 6},
      {"aaa", "m/a*?/g", "\r\na\r\n\r\na\r\n\r\na\r\n\r\n", 7},
      {"xyz", "m/(a)|(x)/", "x\r\n\r\nx\r\n", 3},
      {"2003/11/18", "(\\d+)/(\\d+)/(\\d+)", "2003/11/18\r\n2003\r\n11\r\n18\r\n", 4},
      {"表計算ソフト"_sj, "(ソ.)"_sj, "ソフ\r\nソフ\r\n"_sj, 2},
      {"表計算ソフト"_sj, "m/表(.+)ソ/"_sj, "表計算ソ\r\n計算\r\n"_sj, 2},
      {"ｱｲｳ表示ソ\\"_sj, "m/(.)\\\\/", "ソ\\\r\nソ\r\n"_sj, 2},
      {"ソ表\\"_sj, "m/\\\\/g", "\\\r\n", 1},
      {"日本語テキスト"_sj, "m/([ァ-ヶ]+)/"_sj, "テキスト\r\nテキスト\r\n"_sj, 2},
      {"漢字かなカナ"_sj, "m/([ぁ-ん]+)/"_sj, "かな\r\nかな\r\n"_sj, 2},
      {"あいうえお"_sj, "m/./g", "あ\r\nい\r\nう\r\nえ\r\nお\r\n"_sj, 5},
      {"ａｂｃ"_sj, "m/(ｂ)/"_sj, "ｂ\r\nｂ\r\n"_sj, 2},
      {"x表y"_sj, "m/x(.)y/", "x表y\r\n表\r\n"_sj, 2},
      {"price: 1,234円"_sj, "m/([\\d,]+)円/"_sj, "1,234円\r\n1,234\r\n"_sj, 2},
      {"a.b.c", "m/\\./g", ".\r\n.\r\n", 2},
      {"a b  c", "m/\\s+/g", " \r\n  \r\n", 2},
      {"ABC", "m{b}i", "B\r\n", 1},
      {"abc", "m#(b)(c)#", "bc\r\nb\r\nc\r\n", 3},
      {"main", "main", "main\r\n", 1},
      {"tel 03-1234-5678", "(\\d+)-(\\d+)-(\\d+)", "03-1234-5678\r\n03\r\n1234\r\n5678\r\n", 4},
  };
  // Besides the texts, the match flag must agree with the count: matched exactly when at least one
  // text came back.
  for (const auto& c : cases) {
    RegexMatch m = RegexMatchText(c.expr, c.subject);
    EXPECT_EQ(Lines(m.texts), c.lines) << c.subject << " =~ " << c.expr;
    EXPECT_EQ(static_cast<int>(m.texts.size()), c.count) << c.expr;
    EXPECT_EQ(m.matched, c.count > 0) << c.expr;
  }
}

TEST(RegexPerl, Substitute) {
  struct Case {
    const char* subject;
    const char* expr;
    const char* result;
    int replaced;
  };
  const Case cases[] = {
      {"aaa", "s/a/b/g", "bbb", 1},
      {"aaa", "s/a/b/", "baa", 1},
      {"abc", "s/x/y/g", "abc", 0},
      {"axxb", "s/x*/-/g", "-a--b-", 1},
      {"abc", "s/x*/-/g", "-a-b-c-", 1},
      {"2003/11/18", "s/(\\d+)\\/(\\d+)\\/(\\d+)/$3-$2-$1/", "18-11-2003", 1},
      {"Hello", "s/l/[$&]/g", "He[l][l]o", 1},
      {"abc", "s/b/<$`|$'>/", "a<a|c>c", 1},
      {"hello world", "s/(\\w+)/<\\1>/g", "<hello> <world>", 1},
      {"a.b", "s/\\./\\\\/g", "a\\b", 1},
      {"line", "s/$/\\n/", "line\n", 1},
      {"ABCabc", "s/b/X/gi", "AXCaXc", 1},
      {"表計算ソフト"_sj, "s/ソ/そ/"_sj, "表計算そフト"_sj, 1},
      {"表計算ソフト"_sj, "s/(.)/[$1]/g", "[表][計][算][ソ][フ][ト]"_sj, 1},
      {"ソ\\ソ"_sj, "s/\\\\/\\//g", "ソ/ソ"_sj, 1},
      {"ｱｲｳ"_sj, "s/ｲ/イ/"_sj, "ｱイｳ"_sj, 1},
      {"a,b,,c", "s{,}{;}g", "a;b;;c", 1},
      {"x", "s/x/${1}y/", "y", 1},
      {"ab", "s/(a)(b)/$2$1/", "ba", 1},
      {"日本"_sj, "s/本/$&$&/"_sj, "日本本"_sj, 1},
  };
  for (const auto& c : cases) {
    std::string out;
    // groups is filled by the call but not checked here; -1 only marks it as not yet set.
    int groups = -1;
    std::size_t n = RegexSubstitute(c.expr, c.subject, out, groups);
    EXPECT_EQ(out, c.result) << c.subject << " =~ " << c.expr;
    EXPECT_EQ(n > 0, c.replaced != 0) << c.expr;
  }
}

// Leading and trailing empty pieces are kept (",a" gives "" and a; "a,b,c,," gives five pieces).
// An empty pattern splits between characters and ends with one empty piece, so "abc" gives a, b, c
// and "". An empty subject gives no pieces at all.
TEST(RegexPerl, Split) {
  const MatchCase cases[] = {
      {"a,b,,c", ",", "a\r\nb\r\n\r\nc\r\n", 4},
      {"a,b,c,,", ",", "a\r\nb\r\nc\r\n\r\n\r\n", 5},
      {",a", ",", "\r\na\r\n", 2},
      {"a1b22c", "\\d+", "a\r\nb\r\nc\r\n", 3},
      {"abc", "", "a\r\nb\r\nc\r\n\r\n", 4},
      {"axxb", "x*", "a\r\nb\r\n\r\n", 3},
      {"", ",", "", 0},
      {"表,ソ,\\"_sj, ",", "表\r\nソ\r\n\\\r\n"_sj, 3},
      {"あいう"_sj, "", "あ\r\nい\r\nう\r\n\r\n"_sj, 4},
      {"a b  c", "\\s+", "a\r\nb\r\nc\r\n", 3},
      {"aXbxc", "m/x/i", "a\r\nb\r\nc\r\n", 3},
      {"a--b", "-", "a\r\n\r\nb\r\n", 3},
  };
  for (const auto& c : cases) {
    std::vector<std::string> pieces = RegexSplit(c.expr, c.subject, 1000);
    EXPECT_EQ(Lines(pieces), c.lines) << c.subject << " split " << c.expr;
    EXPECT_EQ(static_cast<int>(pieces.size()), c.count) << c.expr;
  }
}

// Flag d deletes characters that have no counterpart, s squeezes runs of the same result, and c
// takes the complement of the first list. A shorter second list repeats its last character, so
// "tr/abc/x/" gives "xxx". The y/// spelling works too, and ranges run over double-byte
// characters.
TEST(RegexPerl, Transliterate) {
  struct Case {
    const char* subject;
    const char* expr;
    const char* result;
  };
  const Case cases[] = {
      {"hello", "tr/a-z/A-Z/", "HELLO"},
      {"hello", "tr/lo/01/", "he001"},
      {"hello", "tr/a-y/b-z/", "ifmmp"},
      {"hello", "tr/l//d", "heo"},
      {"aabbcc", "tr/a-c//s", "abc"},
      {"hello world", "tr/a-z//cd", "helloworld"},
      {"hello  world", "tr/a-zA-Z/ /cs", "hello world"},
      {"abc", "tr/abc/x/", "xxx"},
      {"abc", "tr/abc/x/d", "x"},
      {"あいう"_sj, "tr/あ-ん/ア-ン/"_sj, "アイウ"_sj},
      {"表ソ\\"_sj, "tr/\\\\/￥/"_sj, "表ソ￥"_sj},
      {"カタカナ"_sj, "y/カ/か/"_sj, "かタかナ"_sj},
  };
  for (const auto& c : cases) EXPECT_EQ(RegexTranslate(c.expr, c.subject), c.result) << c.subject << " =~ " << c.expr;
}

// The subject is 1500 copies of "x,", 3000 bytes. The first 999 pieces are "x" and the 1000th
// keeps the rest unsplit: 3000 - 999 × 2 = 1002 bytes.
TEST(RegexFront, SplitLimitKeepsTheRest) {
  std::string s;
  for (int i = 0; i < 1500; ++i) s += "x,";
  std::vector<std::string> pieces = RegexSplit(",", s, 1000);
  ASSERT_EQ(pieces.size(), 1000u);
  EXPECT_EQ(pieces.back().size(), s.size() - 999 * 2);
}

// Each of these throws ERegex: an unclosed group or delimiter, a reversed range, an unknown flag
// (q after m, e after s), an s without its third part, and a bare text where s or tr is required.
TEST(RegexFront, BadExpressions) {
  const char* bad[] = {"(b", "m/(b/", "m/a", "[z-a]", "m/a/q"};
  for (const char* e : bad) EXPECT_THROW(RegexMatchText(e, "abc"), ERegex) << e;
  std::string out;
  int groups;
  EXPECT_THROW(RegexSubstitute("a/b/", "abc", out, groups), ERegex);
  EXPECT_THROW(RegexSubstitute("s/a/b", "abc", out, groups), ERegex);
  EXPECT_THROW(RegexSubstitute("s/a/b/e", "abc", out, groups), ERegex);
  EXPECT_THROW(RegexTranslate("tr/a-z/", "abc"), ERegex);
  EXPECT_THROW(RegexTranslate("a-z", "abc"), ERegex);
  EXPECT_THROW(RegexTranslate("tr/z-a/x/", "abc"), ERegex);
  // An empty expression matches the empty text at the start.
  RegexMatch m = RegexMatchText("", "abc");
  EXPECT_TRUE(m.matched);
  // A lone lead byte at the end of the subject or the pattern.
  EXPECT_TRUE(RegexMatchText("a", "xa\x83").matched);
  // A lead byte before the closing delimiter takes it as its second byte.
  EXPECT_THROW(RegexMatchText("m/\x83/", "\x83"), ERegex);
  // A bare lone lead byte as the whole pattern throws as well, while tr passes one at the end of
  // the subject through unchanged.
  EXPECT_THROW(RegexMatchText("\x83", "\x83"), ERegex);
  EXPECT_EQ(RegexTranslate("tr/a/b/", "a\x83"), "b\x83");
}

// Reads the monotonic clock, so the time limits below don't move when the wall clock is changed.
double Seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// The nested quantifiers backtrack heavily on 40 a's or on 40000 bytes of "ab"; each call must
// stop with ERegex, and all three together within 5 seconds. The message is checked on a second
// run of the first pattern.
TEST(RegexFront, CatastrophicPatternsStopWithAnError) {
  const std::string as(40, 'a');
  const std::string abs = [] {
    std::string s;
    for (int i = 0; i < 20000; ++i) s += "ab";
    return s;
  }();
  double t0 = Seconds();
  EXPECT_THROW(RegexMatchText("^(a+)+$x", as), ERegex);
  EXPECT_THROW(RegexMatchText("(.*a){20}z", abs), ERegex);
  std::string out;
  int groups;
  EXPECT_THROW(RegexSubstitute("s/(a|aa)+$x//", as + as, out, groups), ERegex);
  EXPECT_LT(Seconds() - t0, 5.0);
  try {
    RegexMatchText("^(a+)+$x", as);
  } catch (const ERegex& e) {
    EXPECT_EQ(e.message(), "正規表現の照合が複雑すぎるため、途中でやめました。式を見直してください。"_sj);
  }
}

// Each repeat holds one digit and one "a", so the global match gives 200000 texts and the
// substitution returns a count of 200000. Both must finish within 5 seconds on the 200000 repeats.
TEST(RegexFront, LongSubjectsStayLinear) {
  std::string s;
  for (int i = 0; i < 200000; ++i) s += "表a1 "_sj;
  double t0 = Seconds();
  RegexMatch m = RegexMatchText("m/\\d/g", s);
  EXPECT_EQ(m.texts.size(), 200000u);
  std::string out;
  int groups;
  EXPECT_EQ(RegexSubstitute("s/a/b/g", s, out, groups), 200000u);
  EXPECT_LT(Seconds() - t0, 5.0);
}

}  // namespace
