// The colour and font notations, with QFontInfo proving the face drawn with.
#include <gtest/gtest.h>

#include <QFontInfo>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "gui/host/text_output.h"
#include "gui/objects/notation.h"
#include "words/script/kept_shown_text.h"

namespace moruka {
namespace {

TEST(ColourNotation, HexDecimalDollarAndOthers) {
  struct Case {
    const char* text;
    unsigned value;
  } cases[] = {
      {"#FF0000", 255}, {"#ff0000", 255}, {"#00FF00", 0x00FF00}, {"#0000FF", 0xFF0000}, {"255", 255},    {"$FF", 255},
      {"abc", 0},       {"#FFF", 0},      {"#GG0000", 0},        {"-1", 0xFFFFFF},      {"16777217", 1}, {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ColourValue(c.text), c.value) << c.text;
  EXPECT_EQ(ToQColor(255), QColor(255, 0, 0));
  EXPECT_EQ(FromQColor(QColor(1, 2, 3)), 1u + 2u * 256 + 3u * 65536);
}

TEST(FontNotation, FaceStyleAndSize) {
  FontSpec s = ParseFontSpec("ＭＳ 明朝｜太字 斜体｜20"_sj);
  EXPECT_EQ(s.face, "ＭＳ 明朝"_sj);
  EXPECT_EQ(s.family, QStringLiteral("IPAMincho"));
  EXPECT_TRUE(s.bold);
  EXPECT_TRUE(s.italic);
  EXPECT_FALSE(s.underline);
  EXPECT_EQ(s.size, 20);

  FontSpec half = ParseFontSpec("ＭＳ ゴシック|下線|１２"_sj);  // a half-width bar and full-width digits
  EXPECT_EQ(half.family, QStringLiteral("IPAGothic"));
  EXPECT_TRUE(half.underline);
  EXPECT_EQ(half.size, 12);

  FontSpec unknown = ParseFontSpec("どこにもない書体"_sj);
  EXPECT_EQ(unknown.face, "ＭＳ ゴシック"_sj);
  EXPECT_EQ(unknown.size, 0);

  FontSpec alone = ParseFontSpec("ＭＳ Ｐゴシック"_sj);
  EXPECT_EQ(alone.family, QStringLiteral("IPAPGothic"));
  EXPECT_FALSE(alone.bold);
}

TEST(FontNotation, TheInstalledFaceIsTheOneUsed) {
  struct Case {
    const char* face;
    const char* family;
  } cases[] = {
      {"ＭＳ ゴシック"_sj, "IPAGothic"}, {"ＭＳ Ｐゴシック"_sj, "IPAPGothic"}, {"ＭＳ 明朝"_sj, "IPAMincho"},
      {"ＭＳ Ｐ明朝"_sj, "IPAPMincho"},  {"メイリオ"_sj, "IPAPGothic"},
  };
  for (const Case& c : cases) {
    QFont f = MakeFont(ParseFontSpec(c.face), 9);
    EXPECT_EQ(QFontInfo(f).family(), QString::fromLatin1(c.family)) << c.family;
    EXPECT_EQ(f.pixelSize(), 12);  // 9 pt at 96 dpi
  }
}

}  // namespace
}  // namespace moruka

namespace moruka {
namespace {

// What 表示 keeps before a window counts the lines the window then draws.
TEST(ShownLines, TheKeptCountIsTheDrawnCount) {
  const std::string kanji = "漢"_sj;
  const std::string cases[] = {
      "",
      "a",
      "a\n",
      "a\r\nb",
      "\r",
      "\r\r\n",
      "a\n\n",
      "\n\na",
      "a\rb\nc\r\n",
      // A line break past the 4,096 bytes 表示 draws is not counted, nor a
      // double-byte character that would cross the limit.
      std::string(4095, 'x') + kanji + "\nb",
      std::string(4094, 'x') + "\r\n" + "b",
      std::string(4095, 'x') + "\r\nb",
  };
  const std::size_t expected[] = {0, 1, 1, 2, 1, 2, 2, 3, 3, 1, 1, 1};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string& t = cases[i];
    EXPECT_EQ(ShownLineCount(t), expected[i]) << "case " << i;
    EXPECT_EQ(ShownLineCount(t), static_cast<std::size_t>(TextLines(t.substr(0, CharSafeCut(t, kShownBytes))).size()))
        << "case " << i;
  }
}

}  // namespace
}  // namespace moruka
