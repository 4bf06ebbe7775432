// Script files: UTF-8 (also with a few stray bytes) is converted to CP932,
// Shift-JIS is kept as it is, and the first line that lost a character is named.
#include "platform/encoding.h"

#include <gtest/gtest.h>

#include <random>

#include "base/sjis_literal.h"

namespace moruka {
namespace {

TEST(ScriptEncoding, Utf8StrayBytesAndShiftJis) {
  struct Case {
    std::string bytes;
    std::string text;  // CP932
    int badLine;
  } cases[] = {
      {"a\n", "a\n", 0},
      {"\xEF\xBB\xBF"
       "あ\n",
       "あ\n"_sj, 0},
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

// File names: bytes on disk, CP932 in the runtime, and back to the same bytes.
TEST(NameEncoding, TableOfNames) {
  struct Case {
    std::string native;
    std::string sjis;
  } cases[] = {
      {"plain.txt", "plain.txt"},
      {"日本語.txt", "日本語.txt"_sj},
      {"ｶﾅ", "\xB6\xC5"},
      // A character outside CP932 (é = C3 A9): one stand-in per byte.
      {"caf\xC3\xA9", "caf\xF1\x47\xF0\xEA"},
      // Bytes that are not UTF-8 at all, the lowest and the highest.
      {"\x80\xFF", "\xF0\xC1\xF1\x84"},
      // WAVE DASH converts to CP932 but comes back as FULLWIDTH TILDE: kept as bytes.
      {"\xE3\x80\x9C", "\xF1\x67\xF0\xC1\xF0\xDD"},
      // A private-use character whose CP932 form is a stand-in: kept as bytes too.
      {"\xEE\x82\x80", "\xF1\x72\xF0\xC3\xF0\xC1"},
      // Control bytes: a line break, a tab and DEL stay inside one name.
      {"keep.doc\r\nx.tmp", "keep.doc\xF0\x4D\xF0\x4Ax.tmp"},
      {"a\tb\x7F",
       "a\xF0\x49"
       "b\xF0\xC0"},
      {"\x01", "\xF0\x41"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SjisFromNativeName(c.native), c.sjis) << c.native;
    EXPECT_EQ(NativeNameFromSjis(c.sjis), c.native) << c.native;
  }
  // User-defined characters that stand for no byte convert as usual (to private use).
  EXPECT_EQ(NativeNameFromSjis("\xF0\x40"), "\xEE\x80\x80");
  EXPECT_EQ(SjisFromNativeName("\xEE\x80\x80"), "\xF0\x40");
}

TEST(NameEncoding, EveryByteStringComesBack) {
  std::mt19937 rng(15);
  for (int round = 0; round < 20000; ++round) {
    std::string name(1 + rng() % 12, '\0');
    for (char& c : name) {
      // Mostly high bytes and pieces of UTF-8 and Shift-JIS, with some ASCII.
      unsigned r = rng() % 8;
      c = static_cast<char>(r == 0   ? 0x01 + rng() % 0x7F
                            : r == 1 ? 0xE3
                            : r == 2 ? 0x80 + rng() % 0x40
                                     : 0x80 + rng() % 0x80);
    }
    std::string sjis = SjisFromNativeName(name);
    ASSERT_EQ(NativeNameFromSjis(sjis), name) << round;
    // Every stand-in is a whole CP932 character: the text never holds a stray byte.
    EXPECT_EQ(SjisFromNativeName(NativeNameFromSjis(sjis)), sjis);
  }
  for (int b = 0x01; b <= 0xFF; ++b) {
    if (b >= 0x20 && b < 0x7F) continue;  // printable ASCII stands for itself
    std::string one(1, static_cast<char>(b));
    std::string sjis = SjisFromNativeName(one);
    ASSERT_EQ(sjis.size(), 2u) << b;
    EXPECT_EQ(NativeNameFromSjis(sjis), one) << b;
  }
}

// UTF-8 text files: every character and stray byte comes back as it was
// after a read and a write; what has a CP932 form reads as that form.
std::string Utf8Of(char32_t u) {
  std::string s;
  AppendUtf8(s, u);
  return s;
}

TEST(Utf8Files, EveryCharacterComesBack) {
  for (char32_t u = 0x01; u < 0x110000; ++u) {
    if (u >= 0xD800 && u < 0xE000) continue;
    // Between two ASCII letters, so a character is also checked inside a run.
    const std::string bytes = "a" + Utf8Of(u) + "b";
    ASSERT_EQ(Utf8FileFromText(TextFromUtf8File(bytes)), bytes) << std::hex << static_cast<unsigned>(u);
  }
}

// Whole files: long texts of characters that grow (emoji carried as eight
// bytes, one-byte katakana and refused bytes written as three) convert as
// their characters one by one do, past the first guess of the size.
TEST(Utf8Files, LongTextsConvertAsTheirCharacters) {
  std::mt19937 rng(26);
  const char32_t kinds[] = {U'a', U'\n', U'あ', U'漢', U'〜', U'é', 0x1F600, 0x10FFFF};
  for (int round = 0; round < 20; ++round) {
    std::string bytes, text;
    for (int n = 0; n < 5000; ++n) {
      // Runs of one kind, so some stretches grow the text by half or double it.
      const int kind = (round + n / 700) % 8;
      const char32_t u = kinds[kind] + (kind != 7 ? rng() % 2 : 0);
      const std::string one = Utf8Of(u);
      bytes += one;
      text += TextFromUtf8File(one);
    }
    ASSERT_EQ(TextFromUtf8File(bytes), text) << round;
    ASSERT_EQ(Utf8FileFromText(text), bytes) << round;
  }
  std::string kana(30000, '\xB1'), refused(30000, '\x80');  // ｱ, and a byte with no character
  std::string wantKana, wantRefused;
  for (int n = 0; n < 30000; ++n) wantKana += "\xEF\xBD\xB1", wantRefused += "\xEF\xBF\xBD";
  EXPECT_EQ(Utf8FileFromText(kana), wantKana);
  EXPECT_EQ(Utf8FileFromText(refused), wantRefused);
}

TEST(Utf8Files, ReadsAsTheRuntimesText) {
  bool bom = false;
  EXPECT_EQ(TextFromUtf8File("\xEF\xBB\xBF"
                             "名前,値\r\n",
                             &bom),
            "名前,値\r\n"_sj);
  EXPECT_TRUE(bom);
  EXPECT_EQ(TextFromUtf8File("a\tb\nc\r\n", &bom), "a\tb\nc\r\n");
  EXPECT_FALSE(bom);
  EXPECT_EQ(TextFromUtf8File("\xEF\xBD\x9E"), "～"_sj);  // U+FF5E is CP932's own 0x8160
  // 〜 U+301C, an emoji, é and a stray byte: carried, each byte a stand-in.
  for (std::string odd : {"\xE3\x80\x9C", "\xF0\x9F\x98\x80", "\xC3\xA9", "\xFF"}) {
    std::string text = TextFromUtf8File("x" + odd + "y");
    EXPECT_EQ(text.size(), 2 + 2 * odd.size()) << odd;
    EXPECT_EQ(Utf8FileFromText(text), "x" + odd + "y");
  }
  EXPECT_EQ(Utf8FileFromText("名前"_sj, true),
            "\xEF\xBB\xBF"
            "\xE5\x90\x8D\xE5\x89\x8D");
}

}  // namespace
}  // namespace moruka
