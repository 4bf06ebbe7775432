// Width, kana and case tables, checked against Unicode: our CP932 outputs
// are read back to code points with iconv(3) (glibc's CP932) and must be the
// Unicode correspondences (ASCII and U+FF01-U+FF5E, hiragana and katakana,
// Latin, Greek and Cyrillic case); the half-width katakana table was printed
// by Python's unicodedata.normalize("NFKC", ...) of every half-width
// character and voiced pair.
#include "base/text_kana.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include "base/sjis.h"
#include "base/sjis_literal.h"

using namespace moruka;

namespace {

// The code points of a CP932 text.
std::u32string Points(const std::string& s) {
  // Converts with glibc's CP932 into UTF-32LE; four output bytes per input byte plus eight is room
  // enough, since each CP932 character of one or two bytes becomes one four-byte code point.
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  std::string out(s.size() * 4 + 8, '\0');
  char* ip = const_cast<char*>(s.data());
  char* op = out.data();
  std::size_t il = s.size(), ol = out.size();
  std::size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  EXPECT_NE(r, static_cast<std::size_t>(-1)) << s;
  std::u32string u;
  // out.size() - ol is the number of bytes written; each four-byte unit is read little-endian from
  // its low three bytes, which hold any Unicode code point.
  for (std::size_t i = 0; i + 4 <= out.size() - ol; i += 4)
    u += static_cast<char32_t>(static_cast<unsigned char>(out[i]) | static_cast<unsigned char>(out[i + 1]) << 8 |
                               static_cast<unsigned char>(out[i + 2]) << 16);
  return u;
}

// The CP932 bytes of a code, lead byte first when it needs two: 0x829F gives "\x82\x9F", 0x41
// gives "A".
std::string Code(unsigned c) {
  std::string s;
  if (c > 0xFF) s += static_cast<char>(c >> 8);
  s += static_cast<char>(c & 0xFF);
  return s;
}

TEST(TextKana, AsciiAndFullWidthForms) {
  // Each printable ASCII character must become U+FF01 to U+FF5E, its code plus 0xFEE0 ('!' 0x21
  // gives U+FF01), except the quote, double quote and backslash, whose full-width forms are ’, ”
  // and ￥; HalfWidthText must restore the ASCII byte.
  for (unsigned c = 0x21; c <= 0x7E; ++c) {
    std::string ascii(1, static_cast<char>(c));
    std::string full = FullWidthText(ascii);
    std::u32string p = Points(full);
    ASSERT_EQ(p.size(), 1u) << c;
    if (c == '\'') {
      EXPECT_EQ(p[0], U'\u2019');
    } else if (c == '"')
      EXPECT_EQ(p[0], U'\u201D');
    else if (c == '\\')
      EXPECT_EQ(p[0], U'\uFFE5');  // "\" is written ￥
    else
      EXPECT_EQ(p[0], 0xFEE0 + c) << c;
    EXPECT_EQ(HalfWidthText(full), ascii) << c;
  }
  EXPECT_EQ(FullWidthText(" "), "　"_sj);
  EXPECT_EQ(HalfWidthText("　"_sj), " ");
  // Going back is many-to-one: ＂ and “ both give a double quote, while ‘ gives a backquote.
  EXPECT_EQ(HalfWidthText("＼＂＇“‘"_sj), "\\\"'\"`");
  EXPECT_EQ(FullWidthText("abc 123"), "ａｂｃ　１２３"_sj);
}

TEST(TextKana, HalfWidthKatakanaTable) {
  const struct {
    const char* half;
    const char* full;
  } kana[] = {
      {"｡"_sj, "。"_sj},  {"｢"_sj, "「"_sj},  {"｣"_sj, "」"_sj},  {"､"_sj, "、"_sj},  {"･"_sj, "・"_sj},
      {"ｦ"_sj, "ヲ"_sj},  {"ｧ"_sj, "ァ"_sj},  {"ｨ"_sj, "ィ"_sj},  {"ｩ"_sj, "ゥ"_sj},  {"ｪ"_sj, "ェ"_sj},
      {"ｫ"_sj, "ォ"_sj},  {"ｬ"_sj, "ャ"_sj},  {"ｭ"_sj, "ュ"_sj},  {"ｮ"_sj, "ョ"_sj},  {"ｯ"_sj, "ッ"_sj},
      {"ｰ"_sj, "ー"_sj},  {"ｱ"_sj, "ア"_sj},  {"ｲ"_sj, "イ"_sj},  {"ｳ"_sj, "ウ"_sj},  {"ｴ"_sj, "エ"_sj},
      {"ｵ"_sj, "オ"_sj},  {"ｶ"_sj, "カ"_sj},  {"ｷ"_sj, "キ"_sj},  {"ｸ"_sj, "ク"_sj},  {"ｹ"_sj, "ケ"_sj},
      {"ｺ"_sj, "コ"_sj},  {"ｻ"_sj, "サ"_sj},  {"ｼ"_sj, "シ"_sj},  {"ｽ"_sj, "ス"_sj},  {"ｾ"_sj, "セ"_sj},
      {"ｿ"_sj, "ソ"_sj},  {"ﾀ"_sj, "タ"_sj},  {"ﾁ"_sj, "チ"_sj},  {"ﾂ"_sj, "ツ"_sj},  {"ﾃ"_sj, "テ"_sj},
      {"ﾄ"_sj, "ト"_sj},  {"ﾅ"_sj, "ナ"_sj},  {"ﾆ"_sj, "ニ"_sj},  {"ﾇ"_sj, "ヌ"_sj},  {"ﾈ"_sj, "ネ"_sj},
      {"ﾉ"_sj, "ノ"_sj},  {"ﾊ"_sj, "ハ"_sj},  {"ﾋ"_sj, "ヒ"_sj},  {"ﾌ"_sj, "フ"_sj},  {"ﾍ"_sj, "ヘ"_sj},
      {"ﾎ"_sj, "ホ"_sj},  {"ﾏ"_sj, "マ"_sj},  {"ﾐ"_sj, "ミ"_sj},  {"ﾑ"_sj, "ム"_sj},  {"ﾒ"_sj, "メ"_sj},
      {"ﾓ"_sj, "モ"_sj},  {"ﾔ"_sj, "ヤ"_sj},  {"ﾕ"_sj, "ユ"_sj},  {"ﾖ"_sj, "ヨ"_sj},  {"ﾗ"_sj, "ラ"_sj},
      {"ﾘ"_sj, "リ"_sj},  {"ﾙ"_sj, "ル"_sj},  {"ﾚ"_sj, "レ"_sj},  {"ﾛ"_sj, "ロ"_sj},  {"ﾜ"_sj, "ワ"_sj},
      {"ﾝ"_sj, "ン"_sj},  {"ﾞ"_sj, "゛"_sj},  {"ﾟ"_sj, "゜"_sj},  {"ｶﾞ"_sj, "ガ"_sj}, {"ｷﾞ"_sj, "ギ"_sj},
      {"ｸﾞ"_sj, "グ"_sj}, {"ｹﾞ"_sj, "ゲ"_sj}, {"ｺﾞ"_sj, "ゴ"_sj}, {"ｻﾞ"_sj, "ザ"_sj}, {"ｼﾞ"_sj, "ジ"_sj},
      {"ｽﾞ"_sj, "ズ"_sj}, {"ｾﾞ"_sj, "ゼ"_sj}, {"ｿﾞ"_sj, "ゾ"_sj}, {"ﾀﾞ"_sj, "ダ"_sj}, {"ﾁﾞ"_sj, "ヂ"_sj},
      {"ﾂﾞ"_sj, "ヅ"_sj}, {"ﾃﾞ"_sj, "デ"_sj}, {"ﾄﾞ"_sj, "ド"_sj}, {"ﾊﾞ"_sj, "バ"_sj}, {"ﾋﾞ"_sj, "ビ"_sj},
      {"ﾌﾞ"_sj, "ブ"_sj}, {"ﾍﾞ"_sj, "ベ"_sj}, {"ﾎﾞ"_sj, "ボ"_sj}, {"ｳﾞ"_sj, "ヴ"_sj}, {"ﾊﾟ"_sj, "パ"_sj},
      {"ﾋﾟ"_sj, "ピ"_sj}, {"ﾌﾟ"_sj, "プ"_sj}, {"ﾍﾟ"_sj, "ペ"_sj}, {"ﾎﾟ"_sj, "ポ"_sj},
  };
  // Voiced pairs are two half-width characters that become one full-width character, and
  // HalfWidthText splits them again; AlnumHalfWidthText widens half-width kana as well.
  for (const auto& k : kana) {
    EXPECT_EQ(FullWidthText(k.half), k.full) << k.full;
    EXPECT_EQ(HalfKanaToFullWidth(k.half), k.full) << k.full;
    EXPECT_EQ(AlnumHalfWidthText(k.half), k.full) << k.full;
    EXPECT_EQ(HalfWidthText(k.full), k.half) << k.full;
  }
  // Kana without a half-width form, and hiragana, stay.
  EXPECT_EQ(HalfWidthText("ヮヰヱヵヶあ"_sj), "ヮヰヱヵヶあ"_sj);
  // A mark that cannot combine stays a mark.
  EXPECT_EQ(FullWidthText("ｱﾞﾏﾟ"_sj), "ア゛マ゜"_sj);
}

TEST(TextKana, HiraganaKatakana) {
  // Each code in this range must come back as one character, 0x60 code points higher (U+3041
  // becomes U+30A1), and HiraganaText must undo it.
  for (unsigned c = 0x829F; c <= 0x82F1; ++c) {
    std::string hira = Code(c);
    std::string kata = KatakanaText(hira);
    ASSERT_EQ(Points(kata).size(), 1u);
    EXPECT_EQ(Points(kata)[0], Points(hira)[0] + 0x60) << std::hex << c;
    EXPECT_EQ(HiraganaText(kata), hira);
  }
  EXPECT_EQ(KatakanaText("ゝゞ"_sj), "ヽヾ"_sj);
  EXPECT_EQ(HiraganaText("ヴヵヶｱ"_sj), "ヴヵヶｱ"_sj);  // no hiragana in CP932
  // 表 and ソ end in byte 0x5C; they must be taken as whole characters, and the ASCII backslash
  // after them must stay.
  EXPECT_EQ(KatakanaText("表示ソふと\\"_sj), "表示ソフト\\"_sj);
}

TEST(TextKana, LetterCase) {
  // Every CP932 double-byte letter: its upper and lower forms are the
  // Unicode case pairs (Latin full-width, Greek, Cyrillic).
  int pairs = 0;
  // Scans the double-byte rows holding these alphabets, skipping impossible trail bytes and codes
  // that glibc's CP932 does not convert.
  for (unsigned c = 0x8240; c <= 0x84BE; ++c) {
    unsigned trail = c & 0xFF;
    if (trail < 0x40 || trail == 0x7F || trail > 0xFC) continue;
    std::string ch = Code(c);
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    char* ip = ch.data();
    char buf[8];
    char* op = buf;
    std::size_t il = 2, ol = sizeof buf;
    bool valid = iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!valid) continue;
    char32_t p = Points(ch)[0];
    std::u32string up = Points(UpperText(ch)), lo = Points(LowerText(ch));
    bool latinUpper = p >= 0xFF21 && p <= 0xFF3A, latinLower = p >= 0xFF41 && p <= 0xFF5A;
    bool greekUpper = p >= 0x391 && p <= 0x3A9, greekLower = p >= 0x3B1 && p <= 0x3C9;
    bool cyrUpper = p >= 0x410 && p <= 0x42F, cyrLower = p >= 0x430 && p <= 0x44F;
    if (latinUpper || greekUpper || cyrUpper) {
      // In all three alphabets the lower case lies 0x20 above the upper: U+FF21 to U+FF41, U+0391
      // to U+03B1, U+0410 to U+0430.
      EXPECT_EQ(lo[0], p + 0x20) << std::hex << c;
      EXPECT_EQ(up[0], p);
      ++pairs;
    } else if (latinLower || greekLower || cyrLower) {
      EXPECT_EQ(up[0], p - 0x20) << std::hex << c;
      EXPECT_EQ(lo[0], p);
      ++pairs;
    } else if (p == 0x401 || p == 0x451) {
      EXPECT_EQ(lo[0], 0x451u);
      EXPECT_EQ(up[0], 0x401u);
      ++pairs;
    } else {
      EXPECT_EQ(up[0], p) << std::hex << c;
      EXPECT_EQ(lo[0], p) << std::hex << c;
    }
  }
  // Both members of each pair are counted: 26 Latin, 24 Greek and 33 Cyrillic pairs.
  EXPECT_EQ(pairs, 52 + 48 + 66);
  // ASCII letters change case too; kana, kanji and half-width kana do not.
  EXPECT_EQ(UpperText("abcソ表ｱ"_sj), "ABCソ表ｱ"_sj);
  EXPECT_EQ(LowerText("ABCソ表ｱ"_sj), "abcソ表ｱ"_sj);
}

TEST(TextKana, AlnumHalfWidthList) {
  // Full-width letters narrow to ASCII while half-width kana widen, in one call.
  EXPECT_EQ(AlnumHalfWidthText("ＡＢＣｱｲｳ"_sj), "ABCアイウ"_sj);
  EXPECT_EQ(AlnumHalfWidthText("０９ａｚＡＺ！”＃＄％＆’（）＝－￥［］｛｝＿／＞＜，．＠‘　"_sj),
            "09azAZ!\"#$%&'()=-\\[]{}_/><,.@` ");
  // Not in the list: kept.
  EXPECT_EQ(AlnumHalfWidthText("＋：；？＾～「」あ表ソ"_sj), "＋：；？＾～「」あ表ソ"_sj);
  // HalfWidthText narrows the symbols that AlnumHalfWidthText keeps.
  EXPECT_EQ(HalfWidthText("＋：；？＾～"_sj), "+:;?^~");
}

TEST(TextKana, FirstCharacter) {
  // Only the first character is converted and returned: "Ａbc" gives "A", and ガ gives its two
  // half-width characters.
  EXPECT_EQ(HalfWidthOfFirst("Ａbc"_sj), "A");
  EXPECT_EQ(HalfWidthOfFirst("ガ"_sj), "ｶﾞ"_sj);
  EXPECT_EQ(HalfWidthOfFirst(""), "");
  EXPECT_EQ(HalfWidthOfFirst("\x83"), "\x83");  // a lone lead byte
}

}  // namespace
