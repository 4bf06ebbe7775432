// Width, kana and case tables, checked against Unicode: our CP932 outputs
// are read back to code points with iconv(3) (glibc's CP932) and must be the
// Unicode correspondences (ASCII and U+FF01-U+FF5E, hiragana and katakana,
// Latin, Greek and Cyrillic case); the half-width katakana table was printed
// by Python's unicodedata.normalize("NFKC", ...) of every half-width
// character and voiced pair.
#include <iconv.h>

#include <gtest/gtest.h>

#include "core/sjis.h"
#include "words/text_kana.h"

using namespace moruka;

namespace {

// The code points of a CP932 text.
std::u32string Points(const std::string& s) {
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  std::string out(s.size() * 4 + 8, '\0');
  char* ip = const_cast<char*>(s.data());
  char* op = out.data();
  std::size_t il = s.size(), ol = out.size();
  std::size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  EXPECT_NE(r, static_cast<std::size_t>(-1)) << s;
  std::u32string u;
  for (std::size_t i = 0; i + 4 <= out.size() - ol; i += 4)
    u += static_cast<char32_t>(static_cast<unsigned char>(out[i]) | static_cast<unsigned char>(out[i + 1]) << 8 |
                               static_cast<unsigned char>(out[i + 2]) << 16);
  return u;
}

std::string Code(unsigned c) {
  std::string s;
  if (c > 0xFF) s += static_cast<char>(c >> 8);
  s += static_cast<char>(c & 0xFF);
  return s;
}

TEST(TextKana, AsciiAndFullWidthForms) {
  for (unsigned c = 0x21; c <= 0x7E; ++c) {
    std::string ascii(1, static_cast<char>(c));
    std::string full = FullWidthText(ascii);
    std::u32string p = Points(full);
    ASSERT_EQ(p.size(), 1u) << c;
    if (c == '\'') EXPECT_EQ(p[0], U'\u2019');
    else if (c == '"') EXPECT_EQ(p[0], U'\u201D');
    else if (c == '\\') EXPECT_EQ(p[0], U'\uFFE5');  // "\" is written ￥
    else EXPECT_EQ(p[0], 0xFEE0 + c) << c;
    EXPECT_EQ(HalfWidthText(full), ascii) << c;
  }
  EXPECT_EQ(FullWidthText(" "), "　");
  EXPECT_EQ(HalfWidthText("　"), " ");
  EXPECT_EQ(HalfWidthText("＼＂＇“‘"), "\\\"'\"`");
  EXPECT_EQ(FullWidthText("abc 123"), "ａｂｃ　１２３");
}

TEST(TextKana, HalfWidthKatakanaTable) {
  const struct {
    const char* half;
    const char* full;
  } kana[] = {
      {"｡", "。"},
      {"｢", "「"},
      {"｣", "」"},
      {"､", "、"},
      {"･", "・"},
      {"ｦ", "ヲ"},
      {"ｧ", "ァ"},
      {"ｨ", "ィ"},
      {"ｩ", "ゥ"},
      {"ｪ", "ェ"},
      {"ｫ", "ォ"},
      {"ｬ", "ャ"},
      {"ｭ", "ュ"},
      {"ｮ", "ョ"},
      {"ｯ", "ッ"},
      {"ｰ", "ー"},
      {"ｱ", "ア"},
      {"ｲ", "イ"},
      {"ｳ", "ウ"},
      {"ｴ", "エ"},
      {"ｵ", "オ"},
      {"ｶ", "カ"},
      {"ｷ", "キ"},
      {"ｸ", "ク"},
      {"ｹ", "ケ"},
      {"ｺ", "コ"},
      {"ｻ", "サ"},
      {"ｼ", "シ"},
      {"ｽ", "ス"},
      {"ｾ", "セ"},
      {"ｿ", "ソ"},
      {"ﾀ", "タ"},
      {"ﾁ", "チ"},
      {"ﾂ", "ツ"},
      {"ﾃ", "テ"},
      {"ﾄ", "ト"},
      {"ﾅ", "ナ"},
      {"ﾆ", "ニ"},
      {"ﾇ", "ヌ"},
      {"ﾈ", "ネ"},
      {"ﾉ", "ノ"},
      {"ﾊ", "ハ"},
      {"ﾋ", "ヒ"},
      {"ﾌ", "フ"},
      {"ﾍ", "ヘ"},
      {"ﾎ", "ホ"},
      {"ﾏ", "マ"},
      {"ﾐ", "ミ"},
      {"ﾑ", "ム"},
      {"ﾒ", "メ"},
      {"ﾓ", "モ"},
      {"ﾔ", "ヤ"},
      {"ﾕ", "ユ"},
      {"ﾖ", "ヨ"},
      {"ﾗ", "ラ"},
      {"ﾘ", "リ"},
      {"ﾙ", "ル"},
      {"ﾚ", "レ"},
      {"ﾛ", "ロ"},
      {"ﾜ", "ワ"},
      {"ﾝ", "ン"},
      {"ﾞ", "゛"},
      {"ﾟ", "゜"},
      {"ｶﾞ", "ガ"},
      {"ｷﾞ", "ギ"},
      {"ｸﾞ", "グ"},
      {"ｹﾞ", "ゲ"},
      {"ｺﾞ", "ゴ"},
      {"ｻﾞ", "ザ"},
      {"ｼﾞ", "ジ"},
      {"ｽﾞ", "ズ"},
      {"ｾﾞ", "ゼ"},
      {"ｿﾞ", "ゾ"},
      {"ﾀﾞ", "ダ"},
      {"ﾁﾞ", "ヂ"},
      {"ﾂﾞ", "ヅ"},
      {"ﾃﾞ", "デ"},
      {"ﾄﾞ", "ド"},
      {"ﾊﾞ", "バ"},
      {"ﾋﾞ", "ビ"},
      {"ﾌﾞ", "ブ"},
      {"ﾍﾞ", "ベ"},
      {"ﾎﾞ", "ボ"},
      {"ｳﾞ", "ヴ"},
      {"ﾊﾟ", "パ"},
      {"ﾋﾟ", "ピ"},
      {"ﾌﾟ", "プ"},
      {"ﾍﾟ", "ペ"},
      {"ﾎﾟ", "ポ"},
  };
  for (const auto& k : kana) {
    EXPECT_EQ(FullWidthText(k.half), k.full) << k.full;
    EXPECT_EQ(HalfKanaToFullWidth(k.half), k.full) << k.full;
    EXPECT_EQ(AlnumHalfWidthText(k.half), k.full) << k.full;
    EXPECT_EQ(HalfWidthText(k.full), k.half) << k.full;
  }
  // Kana without a half-width form, and hiragana, stay.
  EXPECT_EQ(HalfWidthText("ヮヰヱヵヶあ"), "ヮヰヱヵヶあ");
  // A mark that cannot combine stays a mark.
  EXPECT_EQ(FullWidthText("ｱﾞﾏﾟ"), "ア゛マ゜");
}

TEST(TextKana, HiraganaKatakana) {
  for (unsigned c = 0x829F; c <= 0x82F1; ++c) {
    std::string hira = Code(c);
    std::string kata = KatakanaText(hira);
    ASSERT_EQ(Points(kata).size(), 1u);
    EXPECT_EQ(Points(kata)[0], Points(hira)[0] + 0x60) << std::hex << c;
    EXPECT_EQ(HiraganaText(kata), hira);
  }
  EXPECT_EQ(KatakanaText("ゝゞ"), "ヽヾ");
  EXPECT_EQ(HiraganaText("ヴヵヶｱ"), "ヴヵヶｱ");  // no hiragana in CP932
  EXPECT_EQ(KatakanaText("表示ソふと\\"), "表示ソフト\\");
}

TEST(TextKana, LetterCase) {
  // Every CP932 double-byte letter: its upper and lower forms are the
  // Unicode case pairs (Latin full-width, Greek, Cyrillic).
  int pairs = 0;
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
  EXPECT_EQ(pairs, 52 + 48 + 66);
  EXPECT_EQ(UpperText("abcソ表ｱ"), "ABCソ表ｱ");
  EXPECT_EQ(LowerText("ABCソ表ｱ"), "abcソ表ｱ");
}

TEST(TextKana, AlnumHalfWidthList) {
  EXPECT_EQ(AlnumHalfWidthText("ＡＢＣｱｲｳ"), "ABCアイウ");
  EXPECT_EQ(AlnumHalfWidthText("０９ａｚＡＺ！”＃＄％＆’（）＝－￥［］｛｝＿／＞＜，．＠‘　"),
            "09azAZ!\"#$%&'()=-\\[]{}_/><,.@` ");
  // Not in the list: kept.
  EXPECT_EQ(AlnumHalfWidthText("＋：；？＾～「」あ表ソ"), "＋：；？＾～「」あ表ソ");
  EXPECT_EQ(HalfWidthText("＋：；？＾～"), "+:;?^~");
}

TEST(TextKana, FirstCharacter) {
  EXPECT_EQ(HalfWidthOfFirst("Ａbc"), "A");
  EXPECT_EQ(HalfWidthOfFirst("ガ"), "ｶﾞ");
  EXPECT_EQ(HalfWidthOfFirst(""), "");
  EXPECT_EQ(HalfWidthOfFirst("\x83"), "\x83");  // a lone lead byte
}

}  // namespace
