// Script files: UTF-8 (also with a few stray bytes) is converted to CP932,
// Shift-JIS is kept as it is, and the first line that lost a character is named.
#include <gtest/gtest.h>

#include "core/sjis_literal.h"
#include "platform/encoding.h"

namespace moruka {
namespace {

TEST(ScriptEncoding, Utf8StrayBytesAndShiftJis) {
  struct Case {
    std::string bytes;
    std::string text;  // CP932
    int badLine;
  } cases[] = {
      {"a\n", "a\n", 0},
      {"\xEF\xBB\xBF" "あ\n", "あ\n"_sj, 0},
      {"あい\nう\n", "あい\nう\n"_sj, 0},
      // One stray byte among Japanese: still UTF-8, the byte becomes "?".
      {"あいう\nえ\xFFお\n", "あいう\nえ?お\n"_sj, 2},
      // A character without a CP932 form (an emoji) is named as well.
      {"あいうえ\n\xF0\x9F\x98\x80\n", std::string("あいうえ\n"_sj) + "?\n", 2},
      // Shift-JIS, half-width katakana included, is never taken for UTF-8.
      {"\x82\xA0\x82\xA2\n\xC3\xBD\xC4\n", "\x82\xA0\x82\xA2\n\xC3\xBD\xC4\n", 0},
      // More stray bytes than a few: Shift-JIS after all.
      {"\xE3\x81\x82\xFF\xFF", "\xE3\x81\x82\xFF\xFF", 0},
  };
  for (const Case& c : cases) {
    int bad = -1;
    EXPECT_EQ(ScriptTextFromFile(c.bytes, &bad), c.text) << c.bytes;
    EXPECT_EQ(bad, c.badLine) << c.bytes;
  }
}

}  // namespace
}  // namespace moruka
