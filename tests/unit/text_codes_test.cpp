// Character codes, BASE64 and mail headers, checked against converters and
// encoders we did not write. The tables were printed by
// tests/unit/text_codes_cases.py: code conversions with Python's codecs
// (cp932, euc_jp, iso2022_jp, utf-8), BASE64 with coreutils `base64 -w0`,
// mail headers with Python's email.header (each expected encoded header
// decodes back to its text there). The whole of JIS X 0208 is also
// compared, character by character, with glibc's SHIFT_JIS -> EUC-JP and
// ISO-2022-JP converters, called here through iconv(3).
#include "words/text/text_codes.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include "base/sjis_literal.h"

using namespace moruka;

namespace {

struct CodeCase {
  const char* name;
  const char* sjis;
  const char* euc;
  const char* jis;
  const char* utf8;
};

const CodeCase kCodeCases[] = {
    {"plain", "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\x81\x41\x90\xA2\x8A\x45",
     "\xA4\xB3\xA4\xF3\xA4\xCB\xA4\xC1\xA4\xCF\xA1\xA2\xC0\xA4\xB3\xA6",
     "\x1B\x24\x42\x24\x33\x24\x73\x24\x4B\x24\x41\x24\x4F\x21\x22\x40\x24\x33\x26\x1B\x28\x4A",
     "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\xE3\x80\x81\xE4\xB8\x96\xE7\x95\x8C"},
    {"0x5C second bytes", "\x95\x5C\x8E\xA6\x83\x5C\x83\x74\x83\x67\x5C\x94\x5C",
     "\xC9\xBD\xBC\xA8\xA5\xBD\xA5\xD5\xA5\xC8\x5C\xC7\xBD",
     "\x1B\x24\x42\x49\x3D\x3C\x28\x25\x3D\x25\x55\x25\x48\x1B\x28\x4A\x5C\x1B\x24\x42\x47\x3D\x1B\x28\x4A",
     "\xE8\xA1\xA8\xE7\xA4\xBA\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88\x5C\xE8\x83\xBD"},
    {"wave dash", "\x31\x81\x60\x32", "\x31\xA1\xC1\x32", "\x31\x1B\x24\x42\x21\x41\x1B\x28\x4A\x32",
     "\x31\xEF\xBD\x9E\x32"},
    {"yen", "\x81\x8F\x31\x30\x30\x20\x82\xC6\x20\x5C\x31\x30\x30",
     "\xA1\xEF\x31\x30\x30\x20\xA4\xC8\x20\x5C\x31\x30\x30",
     "\x1B\x24\x42\x21\x6F\x1B\x28\x4A\x31\x30\x30\x20\x1B\x24\x42\x24\x48\x1B\x28\x4A\x20\x5C\x31\x30\x30",
     "\xEF\xBF\xA5\x31\x30\x30\x20\xE3\x81\xA8\x20\x5C\x31\x30\x30"},
    {"NEC special", "\x87\x40\x87\x41\x87\x54\x87\x8A\x87\x5F", "\xAD\xA1\xAD\xA2\xAD\xB5\xAD\xEA\xAD\xC0",
     "\x1B\x24\x42\x2D\x21\x2D\x22\x2D\x35\x2D\x6A\x2D\x40\x1B\x28\x4A",
     "\xE2\x91\xA0\xE2\x91\xA1\xE2\x85\xA0\xE3\x88\xB1\xE3\x8D\x89"},
    {"JIS X 0212 (IBM extension)", "\xFA\x5C", "\x8F\xD4\xE3", "\x1B\x24\x28\x44\x54\x63\x1B\x28\x4A", "\xE7\xBA\x8A"},
    {"line breaks", "\x41\x42\x43\x0D\x0A\x8A\xBF\x8E\x9A\x0D\x0A\x78\x79\x7A",
     "\x41\x42\x43\x0D\x0A\xB4\xC1\xBB\xFA\x0D\x0A\x78\x79\x7A",
     "\x41\x42\x43\x0D\x0A\x1B\x24\x42\x34\x41\x3B\x7A\x1B\x28\x4A\x0D\x0A\x78\x79\x7A",
     "\x41\x42\x43\x0D\x0A\xE6\xBC\xA2\xE5\xAD\x97\x0D\x0A\x78\x79\x7A"},
    {"CP932 symbols", "\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA", "\xA1\xC2\xA1\xDD\xA1\xF1\xA1\xF2\xA2\xCC",
     "\x1B\x24\x42\x21\x42\x21\x5D\x21\x71\x21\x72\x22\x4C\x1B\x28\x4A",
     "\xE2\x88\xA5\xEF\xBC\x8D\xEF\xBF\xA0\xEF\xBF\xA1\xEF\xBF\xA2"},
    {"half-width kana", "\xB1\xB2\xB3\x20\xB6\xDE\xCA\xDF",
     "\x8E\xB1\x8E\xB2\x8E\xB3\x20\x8E\xB6\x8E\xDE\x8E\xCA\x8E\xDF",
     "\x1B\x24\x42\x25\x22\x25\x24\x25\x26\x1B\x28\x4A\x20\x1B\x24\x42\x25\x2C\x25\x51\x1B\x28\x4A",
     "\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3\x20\xEF\xBD\xB6\xEF\xBE\x9E\xEF\xBE\x8A\xEF\xBE\x9F"},
};

TEST(TextCodes, ConversionsMatchReferenceCodecs) {
  for (const auto& c : kCodeCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ConvertCode(c.sjis, CodeName::Sjis, CodeName::Euc), c.euc);
    EXPECT_EQ(ConvertCode(c.sjis, CodeName::Sjis, CodeName::Jis), c.jis);
    EXPECT_EQ(ConvertCode(c.sjis, CodeName::Sjis, CodeName::Utf8), c.utf8);
    EXPECT_EQ(ConvertCode(c.euc, CodeName::Euc, CodeName::Sjis), c.sjis);
    EXPECT_EQ(ConvertCode(c.utf8, CodeName::Utf8, CodeName::Sjis), c.sjis);
    EXPECT_EQ(ConvertCode(c.euc, CodeName::Euc, CodeName::Utf8), c.utf8);
    // JIS output has no half-width katakana: they come back full-width.
    std::string back = ConvertCode(c.jis, CodeName::Jis, CodeName::Sjis);
    if (std::string(c.name) != "half-width kana") {
      EXPECT_EQ(back, c.sjis);
    } else
      EXPECT_EQ(back, "\x83\x41\x83\x43\x83\x45 \x83\x4B\x83\x70");
    EXPECT_EQ(ConvertCode(c.jis, CodeName::Jis, CodeName::Euc), ConvertCode(back, CodeName::Sjis, CodeName::Euc));
  }
  // Double-byte codes within the 94 rows go by the row/cell arithmetic both
  // ways: the NEC-selected IBM extensions (0xED, 0xEE) and NEC row 13's
  // copies of row-2 symbols (≒ 0x8790) keep their own codes.
  EXPECT_EQ(ConvertCode("\xED\x40", CodeName::Sjis, CodeName::Euc), "\xF9\xA1");
  EXPECT_EQ(ConvertCode("\xF9\xA1", CodeName::Euc, CodeName::Sjis), "\xED\x40");
  EXPECT_EQ(ConvertCode("\xEE\xFC", CodeName::Sjis, CodeName::Euc), "\xFC\xFE");
  EXPECT_EQ(ConvertCode("\x87\x90", CodeName::Sjis, CodeName::Euc), "\xAD\xF0");
  EXPECT_EQ(ConvertCode("\xAD\xF0", CodeName::Euc, CodeName::Sjis), "\x87\x90");
  EXPECT_EQ(ConvertCode("\x87\x90", CodeName::Sjis, CodeName::Jis), "\x1B$B-p\x1B(J");
}

std::string Iconv(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string out(in.size() * 4 + 16, '\0');
  char* ip = const_cast<char*>(in.data());
  char* op = out.data();
  std::size_t il = in.size(), ol = out.size();
  std::size_t r = iconv(cd, &ip, &il, &op, &ol);
  EXPECT_NE(r, static_cast<std::size_t>(-1));
  iconv(cd, nullptr, nullptr, &op, &ol);
  iconv_close(cd);
  out.resize(out.size() - ol);
  return out;
}

// Every JIS X 0208 character (rows 1-84 as Shift_JIS sees them), one line each.
std::string AllJisX0208() {
  std::string s;
  for (int row = 1; row <= 84; ++row) {
    for (int cell = 1; cell <= 94; ++cell) {
      unsigned char j1 = 0x20 + row, j2 = 0x20 + cell;
      unsigned char s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
      unsigned char s2 = j2 + ((j1 & 1) ? (j2 < 0x60 ? 0x1F : 0x20) : 0x7E);
      std::string ch{static_cast<char>(s1), static_cast<char>(s2)};
      // Only assigned characters: glibc's Shift_JIS converter knows them.
      iconv_t cd = iconv_open("EUC-JP", "SHIFT_JIS");
      char* ip = ch.data();
      char buf[8];
      char* op = buf;
      std::size_t il = 2, ol = sizeof buf;
      bool ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1);
      iconv_close(cd);
      if (ok) s += ch;
    }
    s += "\r\n";
  }
  return s;
}

// Every double-byte Shift_JIS code (the user area and the IBM extensions
// included) through EUC and JIS and back: it comes back as itself, as the
// same character under its other code (IBM Ⅰ as NEC Ⅰ), or has no form
// there (〓); it never comes back as another character.
TEST(TextCodes, EveryDoubleByteCodeComesBackAsItselfOrIsRefused) {
  const std::string geta = "\x81\xAC";
  int refused = 0;
  for (int s1 = 0x81; s1 <= 0xFC; ++s1) {
    if (s1 >= 0xA0 && s1 < 0xE0) continue;
    for (int s2 = 0x40; s2 <= 0xFC; ++s2) {
      if (s2 == 0x7F) continue;
      const std::string ch{static_cast<char>(s1), static_cast<char>(s2)};
      for (CodeName via : {CodeName::Euc, CodeName::Jis}) {
        const std::string back = ConvertCode(ConvertCode(ch, CodeName::Sjis, via), via, CodeName::Sjis);
        if (back == ch) continue;
        if (back == geta) {
          ++refused;
          continue;
        }
        SCOPED_TRACE(testing::Message() << std::hex << s1 * 256 + s2 << (via == CodeName::Euc ? " EUC" : " JIS"));
        EXPECT_EQ(Iconv("UTF-8", "CP932", back), Iconv("UTF-8", "CP932", ch));
      }
    }
  }
  // The first half of the user area (0xF040-0xF49E) and the unassigned
  // codes after the IBM extensions, both ways.
  EXPECT_EQ(refused, 2 * (940 + 176));
  EXPECT_NE(ConvertCode("\xF2\x40", CodeName::Sjis, CodeName::Euc),
            ConvertCode("\xED\x40", CodeName::Sjis, CodeName::Euc));
  EXPECT_EQ(ConvertCode("\xF5\x40", CodeName::Sjis, CodeName::Euc), "\x8F\xF5\xA1");
}

TEST(TextCodes, WholeJisX0208AgreesWithGlibc) {
  const std::string all = AllJisX0208();
  ASSERT_GT(all.size(), 13000u);  // about 6879 characters
  EXPECT_EQ(ConvertCode(all, CodeName::Sjis, CodeName::Euc), Iconv("EUC-JP", "SHIFT_JIS", all));
  // glibc returns to ASCII with ESC ( B; our runs close with ESC ( J.
  std::string jis = Iconv("ISO-2022-JP", "SHIFT_JIS", all);
  for (std::size_t p = jis.find("\x1B(B"); p != std::string::npos; p = jis.find("\x1B(B", p)) jis[p + 2] = 'J';
  EXPECT_EQ(ConvertCode(all, CodeName::Sjis, CodeName::Jis), jis);
  EXPECT_EQ(ConvertCode(jis, CodeName::Jis, CodeName::Sjis), all);
  EXPECT_EQ(ConvertCode(ConvertCode(all, CodeName::Sjis, CodeName::Utf8), CodeName::Utf8, CodeName::Sjis), all);
}

TEST(TextCodes, DetectsRealSamples) {
  const std::string sjis = "吾輩は猫である。名前はまだ無い。\r\nどこで生れたかとんと見当がつかぬ。"_sj;
  EXPECT_EQ(DetectCode(sjis), JCode::Sjis);
  // EUC-JP kanji and kana alone stay undecided under the rules (their bytes
  // are Shift_JIS ones too); a byte from 0xF0 decides EUC.
  EXPECT_EQ(DetectCode(ConvertCode(sjis, CodeName::Sjis, CodeName::Euc)), JCode::Undecided);
  EXPECT_EQ(DetectCode("\xA4\xA2\xF0\xA1"), JCode::Euc);
  EXPECT_EQ(DetectCode(ConvertCode(sjis, CodeName::Sjis, CodeName::Jis)), JCode::Jis);
  EXPECT_EQ(DetectCode(Iconv("EUC-JP", "SHIFT_JIS", "ソフト開発の表示"_sj)), JCode::Undecided);
  EXPECT_EQ(DetectCode("\x1B$@\x46\x7C\x1B(J"), JCode::OldJis);
  EXPECT_EQ(DetectCode("plain ASCII text"), JCode::None);
  EXPECT_EQ(DetectCode(""), JCode::None);
  EXPECT_EQ(DetectCode(std::string("PK\x03\x04zip", 7)), JCode::Binary);
  EXPECT_EQ(DetectCode("\xB1\xB2\xB3"), JCode::Undecided);  // half-width kana alone could be either
  // Shift_JIS that happens to be valid UTF-8 (凜ア is EA A3 83 41) stays Shift_JIS,
  // and undecided texts come back unchanged: no guess beyond the rules.
  EXPECT_EQ(ConvertDetected("凜ア"_sj, CodeName::Sjis), "凜ア"_sj);
  EXPECT_EQ(ConvertDetected("ｶﾀｶﾅ･ﾃｽﾄ"_sj, CodeName::Sjis), "ｶﾀｶﾅ･ﾃｽﾄ"_sj);
  // Conversions of detected texts.
  const std::string euc = ConvertCode(sjis, CodeName::Sjis, CodeName::Euc);
  EXPECT_EQ(ConvertDetected(euc, CodeName::Sjis), euc);  // undecided: unchanged
  EXPECT_EQ(ConvertDetected(ConvertCode(sjis, CodeName::Sjis, CodeName::Jis), CodeName::Sjis), sjis);
  EXPECT_EQ(ConvertDetected(sjis, CodeName::Sjis), sjis);
  EXPECT_EQ(ConvertDetected("\xB1\xB2\xB3", CodeName::Euc), "\xB1\xB2\xB3");  // undecided stays
  EXPECT_EQ(CodeFromName("euc"), CodeName::Euc);
  EXPECT_EQ(CodeFromName("Jis"), CodeName::Jis);
  EXPECT_EQ(CodeFromName("utf-8"), CodeName::Utf8);
  EXPECT_EQ(CodeFromName("sjis"), CodeName::Sjis);
  EXPECT_EQ(CodeFromName("anything"), CodeName::Sjis);
}

TEST(TextCodes, BadInputNeverBreaks) {
  // A lone lead byte at the end, bytes that are no CP932 characters.
  EXPECT_EQ(ConvertCode("a\x82", CodeName::Sjis, CodeName::Euc), "a?");
  EXPECT_EQ(ConvertCode("\x80\xA0x", CodeName::Sjis, CodeName::Utf8), "??x");
  // An unassigned code still has its row and cell: the arithmetic keeps it.
  EXPECT_EQ(ConvertCode("\x85\x40", CodeName::Sjis, CodeName::Euc), "\xA9\xA1");
  EXPECT_EQ(ConvertCode("\xE3\x81", CodeName::Utf8, CodeName::Sjis), "\x81\xAC");  // a broken character: geta
  EXPECT_EQ(ConvertCode("\xA4", CodeName::Euc, CodeName::Sjis), "?");
  EXPECT_EQ(ConvertCode("\x1B$B\x24", CodeName::Jis, CodeName::Sjis), "$");
  EXPECT_EQ(ConvertCode("\x1B$Bxyz", CodeName::Jis, CodeName::Sjis).size(), 3u);
}

TEST(TextCodes, Base64MatchesCoreutils) {
  struct Case {
    std::string raw;
    const char* encoded;
  };
  const Case cases[] = {
      {std::string("", 0), ""},
      {std::string("a", 1), "YQ=="},
      {std::string("ab", 2), "YWI="},
      {std::string("abc", 3), "YWJj"},
      {std::string("abcd", 4), "YWJjZA=="},
      {std::string("abcde", 5), "YWJjZGU="},
      {std::string(
           "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19"
           "\x1A\x1B\x1C\x1D\x1E\x1F\x20\x21\x22\x23\x24\x25\x26\x27\x28\x29\x2A\x2B\x2C\x2D\x2E\x2F\x30\x31\x32\x33"
           "\x34\x35\x36\x37\x38\x39\x3A\x3B\x3C\x3D\x3E\x3F\x40\x41\x42\x43\x44\x45\x46\x47\x48\x49\x4A\x4B\x4C\x4D"
           "\x4E\x4F\x50\x51\x52\x53\x54\x55\x56\x57\x58\x59\x5A\x5B\x5C\x5D\x5E\x5F\x60\x61\x62\x63\x64\x65\x66\x67"
           "\x68\x69\x6A\x6B\x6C\x6D\x6E\x6F\x70\x71\x72\x73\x74\x75\x76\x77\x78\x79\x7A\x7B\x7C\x7D\x7E\x7F\x80\x81"
           "\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B"
           "\x9C\x9D\x9E\x9F\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF\xB0\xB1\xB2\xB3\xB4\xB5"
           "\xB6\xB7\xB8\xB9\xBA\xBB\xBC\xBD\xBE\xBF\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
           "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9"
           "\xEA\xEB\xEC\xED\xEE\xEF\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF",
           256),
       "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+"
       "P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+"
       "AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/"
       "wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w=="},
      {std::string("\x95\x5C\x8E\xA6\x83\x5C\x83\x74\x83\x67", 10), "lVyOpoNcg3SDZw=="},
      {std::string("\xFF\xFE\x00", 3), "//4A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Encode(c.raw), c.encoded);
    std::string back;
    EXPECT_TRUE(Base64Decode(c.encoded, back)) << c.encoded;
    EXPECT_EQ(back, c.raw);
  }
  std::string out;
  EXPECT_TRUE(Base64Decode("YWJj\r\nZGVm\r\n", out));
  EXPECT_EQ(out, "abcdef");
  const char* bad[] = {"YWJ", "YW=j", "YWJj=", "Y===", "YW Jj", "YWJ*", "YQ==YQ==", "表示"_sj};
  for (const char* b : bad) EXPECT_FALSE(Base64Decode(b, out)) << b;
}

TEST(TextCodes, MailHeadersMatchPython) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case decode[] = {
      {"=?iso-2022-jp?b?GyRCRnxLXDhsJUYlLSU5JUgbKEI=?=", "\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67"},
      {"=?iso-2022-jp?b?GyRCRDkkJDdvTD4kTiVGJTklSCRHJDkhI0Q5JCQ3b0w+JE4lRiU5GyhC?=\n "
       "=?iso-2022-jp?b?GyRCJUgkRyQ5ISNEOSQkN29MPiROJUYlOSVIJEckOSEjRDkkJDdvGyhC?=\n "
       "=?iso-2022-jp?b?GyRCTD4kTiVGJTklSCRHJDkhI0Q5JCQ3b0w+JE4lRiU5JUgkRyQ5GyhC?=\n "
       "=?iso-2022-jp?b?GyRCISNEOSQkN29MPiROJUYlOSVIJEckOSEjGyhC?=",
       "\x92\xB7\x82\xA2\x8C\x8F\x96\xBC\x82\xCC\x83\x65\x83\x58\x83\x67\x82\xC5\x82\xB7\x81\x42\x92\xB7\x82\xA2\x8C"
       "\x8F\x96\xBC\x82\xCC\x83\x65\x83\x58\x83\x67\x82\xC5\x82\xB7\x81\x42\x92\xB7\x82\xA2\x8C\x8F\x96\xBC\x82\xCC"
       "\x83\x65\x83\x58\x83\x67\x82\xC5\x82\xB7\x81\x42\x92\xB7\x82\xA2\x8C\x8F\x96\xBC\x82\xCC\x83\x65\x83\x58\x83"
       "\x67\x82\xC5\x82\xB7\x81\x42\x92\xB7\x82\xA2\x8C\x8F\x96\xBC\x82\xCC\x83\x65\x83\x58\x83\x67\x82\xC5\x82\xB7"
       "\x81\x42\x92\xB7\x82\xA2\x8C\x8F\x96\xBC\x82\xCC\x83\x65\x83\x58\x83\x67\x82\xC5\x82\xB7\x81\x42"},
      {"Re: =?iso-2022-jp?b?GyRCMnE1RBsoQg==?= (info)", "\x52\x65\x3A\x20\x89\xEF\x8B\x63\x20\x28\x69\x6E\x66\x6F\x29"},
      {"=?iso-2022-jp?q?abc?=", "=?iso-2022-jp?q?abc?="},
      {"plain subject", "plain subject"},
  };
  for (const auto& c : decode) {
    std::string out;
    EXPECT_TRUE(MailHeaderDecode(c.in, out)) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
  }
  const Case encode[] = {
      {"\x8C\x8F\x96\xBC\x3A\x20\x83\x65\x83\x58\x83\x67\x20\x61\x62\x63",
       "=?ISO-2022-JP?B?GyRCN29MPhsoSjogGyRCJUYlOSVIGyhK?= abc"},
      {"\x83\x5C\x83\x74\x83\x67\x95\x5C\x8E\xA6\x5C", "=?ISO-2022-JP?B?GyRCJT0lVSVIST08KBsoSlw=?="},
      {"Hello", "Hello"},
      {"\xB6\xC0\xB6\xC5\x20\x68\x61\x6C\x66", "=?ISO-2022-JP?B?GyRCJSslPyUrJUobKEo=?= half"},
      {"\x52\x65\x3A\x20\x89\xEF\x8B\x63\x20\x61\x6E\x64\x20\x91\xC5\x8D\x87\x82\xB9",
       "Re: =?ISO-2022-JP?B?GyRCMnE1RBsoSg==?= and =?ISO-2022-JP?B?GyRCQkc5ZyQ7GyhK?="},
      {"\x8A\xBF\x8E\x9A\x61\x62\x63\x20\x93\xFA\x96\x7B", "=?ISO-2022-JP?B?GyRCNEE7ehsoSmFiYyAbJEJGfEtcGyhK?="},
  };
  for (const auto& c : encode) {
    EXPECT_EQ(MailHeaderEncode(c.in), c.out);
    std::string back;
    EXPECT_TRUE(MailHeaderDecode(c.out, back));
    // Half-width katakana travel full-width.
    if (std::string(c.in).find('\xB6') == std::string::npos) {
      EXPECT_EQ(back, c.in);
    }
  }
  std::string out;
  EXPECT_FALSE(MailHeaderDecode("=?ISO-2022-JP?B?!!!?=", out));
  // The text ends at the first control byte or half-width byte.
  EXPECT_TRUE(
      MailHeaderDecode("abc\x01"
                       "def",
                       out));
  EXPECT_EQ(out, "abc");
  EXPECT_TRUE(MailHeaderDecode("=?ISO-2022-JP?B?GyRCJDMbKEI=", out));  // no "?=": left as written
  EXPECT_EQ(out, "=?ISO-2022-JP?B?GyRCJDMbKEI=");
}

}  // namespace
