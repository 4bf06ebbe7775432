// Formats: our own format reader must give what the C library's printf
// gives for the same conversion, refuse what a script must not reach
// (%n, %p, "*", several conversions, huge widths), and never cut a
// double-byte character.
#include "words/text/text_format.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "base/sjis_literal.h"

using namespace moruka;

namespace {

// Reference output: the same conversion through the C library's snprintf, into a 512-byte buffer.
std::string C(const char* fmt, auto v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

TEST(TextFormat, AgreesWithPrintf) {
  struct IntCase {
    const char* ours;
    const char* c;
    const char* value;
    long long v;
  };
  // The C formats add ll because the reference value is long long; "3.99" and "-3.99" truncate
  // toward zero, "abc" reads as 0, and "-1" under %u prints as 18446744073709551615.
  const IntCase ints[] = {
      {"%d", "%lld", "42", 42},       {"%5d|", "%5lld|", "42", 42},
      {"%-5d|", "%-5lld|", "42", 42}, {"%05d", "%05lld", "-42", -42},
      {"%.3d", "%.3lld", "7", 7},     {"%+d", "%+lld", "7", 7},
      {"%x d", "%llx d", "255", 255}, {"%X d", "%llX d", "255", 255},
      {"%#o d", "%#llo d", "8", 8},   {"%u d", "%llu d", "-1", -1},
      {"%d", "%lld", "3.99", 3},      {"%d", "%lld", "-3.99", -3},
      {"[%ld]", "[%lld]", "12", 12},  {"%i d", "%lli d", "9000000000", 9000000000LL},
      {"%d", "%lld", "abc", 0},
  };
  // Formats end in " d" or " f" because the value's kind is read from the whole format's letters;
  // "%x" alone is refused further down.
  for (const auto& c : ints) {
    std::string out;
    EXPECT_EQ(FormatValue(c.ours, c.value, out), FormatFault::None) << c.ours;
    EXPECT_EQ(out, C(c.c, c.v)) << c.ours;
  }
  struct FloatCase {
    const char* ours;
    const char* c;
    const char* value;
    long double v;
  };
  const FloatCase floats[] = {
      {"%.2f", "%.2Lf", "3.14159", 3.14159L},
      {"%f", "%Lf", "2", 2.0L},
      {"%8.3f|", "%8.3Lf|", "-1.5", -1.5L},
      {"%e f", "%Le f", "12345.678", 12345.678L},
      {"%G f", "%LG f", "0.00001", 0.00001L},
      {"%g f", "%Lg f", "1E20", 1e20L},
      {"値は%.1fです"_sj, "値は%.1Lfです"_sj, "2.25", 2.25L},
  };
  for (const auto& c : floats) {
    std::string out;
    EXPECT_EQ(FormatValue(c.ours, c.value, out), FormatFault::None) << c.ours;
    EXPECT_EQ(out, C(c.c, c.v)) << c.ours;
  }
  // The whole format text decides the value's kind ("f" or "m": number,
  // else "d": integer, else text); a conversion of another kind fails.
  for (const char* f : {"%x", "%e", "%c", "%s d", "%s f", "%d f", "%x/%%"}) {
    std::string out;
    EXPECT_EQ(FormatValue(f, "12", out), FormatFault::Grammar) << f;
  }
  std::string out;
  EXPECT_EQ(FormatValue("%s!", "abc", out), FormatFault::None);
  EXPECT_EQ(out, "abc!");
  EXPECT_EQ(FormatValue("[%5s][%-5s]", "ab", out), FormatFault::Grammar);  // one conversion only
  EXPECT_EQ(FormatValue("[%5s]", "ab", out), FormatFault::None);
  EXPECT_EQ(out, "[   ab]");
  EXPECT_EQ(FormatValue("[%-5s]", "ab", out), FormatFault::None);
  EXPECT_EQ(out, "[ab   ]");
  // "%%" prints one percent sign and is no conversion; a format without a conversion comes back as
  // written.
  EXPECT_EQ(FormatValue("100%%", "x", out), FormatFault::None);
  EXPECT_EQ(out, "100%");
  EXPECT_EQ(FormatValue("no conversion", "x", out), FormatFault::None);
  EXPECT_EQ(out, "no conversion");
}

TEST(TextFormat, TextPrecisionKeepsCharacters) {
  // Precision counts bytes, and when the cut would fall inside a two-byte character it moves back
  // before that character: "表示ソ" is six bytes, so .3 keeps two and .5 keeps four.
  std::string out;
  // "表示ソ": the cut at 3 bytes would split 示; at 5, ソ.
  EXPECT_EQ(FormatValue("%.3s", "表示ソ"_sj, out), FormatFault::None);
  EXPECT_EQ(out, "表"_sj);
  EXPECT_EQ(FormatValue("%.5s", "表示ソ"_sj, out), FormatFault::None);
  EXPECT_EQ(out, "表示"_sj);
  EXPECT_EQ(FormatValue("%.6s", "表示ソ"_sj, out), FormatFault::None);
  EXPECT_EQ(out, "表示ソ"_sj);
  // %c takes a character code: 33440 is 0x82A0, emitted as two bytes, and 65 as one; the trailing
  // "d" makes the value an integer.
  EXPECT_EQ(FormatValue("%cd", "33440", out), FormatFault::None);
  EXPECT_EQ(out, "あd"_sj);
  EXPECT_EQ(FormatValue("%cd", "65", out), FormatFault::None);
  EXPECT_EQ(out, "Ad");
}

TEST(TextFormat, Money) {
  std::string out;
  // %m puts a backslash before the digits, commas between thousands and the sign first; with no
  // precision no decimals are shown, so 0.4 gives \0.
  EXPECT_EQ(FormatValue("%m", "1234567", out), FormatFault::None);
  EXPECT_EQ(out, "\\1,234,567");
  EXPECT_EQ(FormatValue("%.2m", "-1234.5", out), FormatFault::None);
  EXPECT_EQ(out, "-\\1,234.50");
  // The width counts the whole text: "\1,000" is six characters, so four spaces lead to reach ten.
  EXPECT_EQ(FormatValue("%10m|", "1000", out), FormatFault::None);
  EXPECT_EQ(out, "    \\1,000|");
  EXPECT_EQ(FormatValue("%m", "0.4", out), FormatFault::None);
  EXPECT_EQ(out, "\\0");
}

TEST(TextFormat, RefusedAndMalformed) {
  std::string out;
  // Refused marks conversions a script may never use, Grammar a malformed or mismatched format,
  // and TooLarge an oversized width or precision.
  EXPECT_EQ(FormatValue("%n", "1", out), FormatFault::Refused);
  EXPECT_EQ(FormatValue("%p", "1", out), FormatFault::Refused);
  EXPECT_EQ(FormatValue("%5n", "1", out), FormatFault::Refused);
  const char* grammar[] = {"%", "%5", "%q", "%*d", "%.*f", "%d %d", "%s%s", "%表"_sj, "%c"};
  for (const char* f : grammar) {
    const char* v = std::string(f) == "%c" ? "-1" : "1";
    EXPECT_EQ(FormatValue(f, v, out), FormatFault::Grammar) << f;
  }
  EXPECT_EQ(FormatValue("%5000d", "1", out), FormatFault::TooLarge);
  EXPECT_EQ(FormatValue("%.99999999999f", "1", out), FormatFault::TooLarge);
  // A width of 4096 is accepted and 5000 is not, so the limit lies between them.
  EXPECT_EQ(FormatValue("%4096d", "1", out), FormatFault::None);
  EXPECT_EQ(out.size(), 4096u);
}

TEST(TextFormat, Currency) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Two decimals when the value has a fraction and none otherwise; 999.999 rounds up and carries
  // into a new thousands group, 1234.125 (exact in binary) gives .13, and -0.001 gives 0.00
  // without a minus sign.
  const Case cases[] = {
      {"1234.5", "1,234.50"},     {"1234", "1,234"},
      {"-1234567", "-1,234,567"}, {"0", "0"},
      {"999.999", "1,000.00"},    {"1234.125", "1,234.13"},
      {"0.00004", "0.00"},        {"abc", "0"},
      {"-0.001", "0.00"},         {"12345678901", "12,345,678,901"},
  };
  for (const auto& c : cases) EXPECT_EQ(CurrencyText(c.in), c.out) << c.in;
}

}  // namespace
