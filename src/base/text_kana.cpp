// Width, kana and case tables over CP932. Codes are written as numbers
// (first byte x 256 + second) so the tables do not depend on how a source
// literal is converted.
#include "base/text_kana.h"

#include <array>
#include <cstdint>

#include "base/sjis.h"

namespace moruka {

namespace {

// Full-width forms of ASCII 0x21-0x7E. "'" and "\"" take the quotation marks
// ’ and ” (JIS X 0208), "\" takes ￥ as Japanese texts write it.
constexpr std::array<uint16_t, 0x5E> kFullAscii = {
    0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144,
    0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, 0x8257, 0x8258, 0x8146, 0x8147, 0x8183,
    0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269,
    0x826A, 0x826B, 0x826C, 0x826D, 0x826E, 0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277,
    0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151, 0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286,
    0x8287, 0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293, 0x8294,
    0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160,
};

// Full-width forms of the half-width bytes 0xA1-0xDF.
constexpr std::array<uint16_t, 0x3F> kFullKana = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385,
    0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E, 0x8350, 0x8352,
    0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B,
    0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384,
    0x8386, 0x8388, 0x8389, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,
};

// The two mark bytes that may follow a half-width kana byte. FullKanaAt merges such a pair into
// one double-byte code, and HalfTable writes the pair back out.
constexpr unsigned char kVoiced = 0xDE, kSemiVoiced = 0xDF;

// These are the bytes that have a voiced form. HalfTable and FullKanaAt take that form to be the
// code just after the plain one (kFullKana[i] + 1), except for 0xB3, whose voiced form is 0x8394.
bool TakesVoiced(unsigned char b) { return (b >= 0xB6 && b <= 0xC4) || (b >= 0xCA && b <= 0xCE) || b == 0xB3; }
// These are the bytes that have a semi-voiced form, a subset of those in TakesVoiced. The
// semi-voiced form is taken to be two codes after the plain one.
bool TakesSemiVoiced(unsigned char b) { return b >= 0xCA && b <= 0xCE; }

// A half-width replacement of at most two bytes.
struct Half {
  // A len of 0 marks a code with no half-width form, which is how the value-initialised table
  // leaves every entry not set below.
  char bytes[2] = {0, 0};
  uint8_t len = 0;
};

// Double-byte codes 0x8140-0x84FF (symbols, Latin, kana, Greek, Cyrillic)
// to their half-width forms.
constexpr unsigned kHalfBase = 0x8140, kHalfEnd = 0x8500;

// Built once on first use by inverting the full-width tables. An entry's index is its code minus
// kHalfBase, so only codes from 0x8140 up to 0x84FF can be stored, and a later set on the same
// code overwrites an earlier one.
const std::array<Half, kHalfEnd - kHalfBase>& HalfTable() {
  static const auto table = [] {
    std::array<Half, kHalfEnd - kHalfBase> t{};
    auto set1 = [&](unsigned code, unsigned char b) {
      t[code - kHalfBase].bytes[0] = static_cast<char>(b);
      t[code - kHalfBase].len = 1;
    };
    auto set2 = [&](unsigned code, unsigned char b, unsigned char mark) {
      t[code - kHalfBase].bytes[0] = static_cast<char>(b);
      t[code - kHalfBase].bytes[1] = static_cast<char>(mark);
      t[code - kHalfBase].len = 2;
    };
    // Index i stands for byte 0x21 + i, so kFullAscii[0], 0x8149, maps back to "!".
    for (unsigned i = 0; i < kFullAscii.size(); ++i) set1(kFullAscii[i], static_cast<unsigned char>(0x21 + i));
    // 0x8140 pairs with the space that FullWidthText writes. The other three have no place in
    // kFullAscii, so they convert to half width only.
    set1(0x8140, ' ');
    set1(0x815F, '\\');  // ＼
    set1(0x8167, '"');   // “
    set1(0x8165, '`');   // ‘
    // Each plain form maps to its single byte. Its voiced and semi-voiced neighbours map to that
    // byte plus the matching mark, so they become two bytes.
    for (unsigned i = 0; i < kFullKana.size(); ++i) {
      unsigned char b = static_cast<unsigned char>(0xA1 + i);
      set1(kFullKana[i], b);
      if (b == 0xB3)
        set2(0x8394, b, kVoiced);  // ヴ
      else if (TakesVoiced(b))
        set2(kFullKana[i] + 1, b, kVoiced);
      if (TakesSemiVoiced(b)) set2(kFullKana[i] + 2, b, kSemiVoiced);
    }
    return t;
  }();
  return table;
}

// The half-width form of the character at s[i] (len bytes); false when it has none.
bool HalfOf(std::string_view s, std::size_t i, std::size_t len, std::string& out) {
  // Single bytes never have a half-width form here, and the caller copies them as they are.
  if (len != 2) return false;
  unsigned code = DoubleCode(s, i);
  if (code >= kHalfBase && code < kHalfEnd) {
    const Half& h = HalfTable()[code - kHalfBase];
    if (h.len == 0) return false;
    out.append(h.bytes, h.len);
    return true;
  }
  // The full-width quotation marks of the IBM and NEC-selected extensions.
  if (code == 0xFA57 || code == 0xEEFC) {
    out += '"';
    return true;
  }
  if (code == 0xFA56 || code == 0xEEFB) {
    out += '\'';
    return true;
  }
  return false;
}

// Writes the high byte first, matching DoubleCode. Every caller passes a double-byte code.
void PutCode(std::string& out, unsigned code) {
  out += static_cast<char>(code >> 8);
  out += static_cast<char>(code & 0xFF);
}

// Full-width kana for the half-width byte at s[i], combining a following
// voiced or semi-voiced mark; returns the bytes consumed.
std::size_t FullKanaAt(std::string_view s, std::size_t i, std::string& out) {
  // Precondition: s[i] satisfies IsHalfKana, which keeps b - 0xA1 inside kFullKana's 63 entries.
  unsigned char b = s[i];
  unsigned code = kFullKana[b - 0xA1];
  // A following mark is merged only when this byte takes it. Otherwise the mark is left for the
  // caller's next step, which converts it through kFullKana on its own.
  if (i + 1 < s.size()) {
    unsigned char m = s[i + 1];
    if (m == kVoiced && TakesVoiced(b)) {
      PutCode(out, b == 0xB3 ? 0x8394 : code + 1);
      return 2;
    }
    if (m == kSemiVoiced && TakesSemiVoiced(b)) {
      PutCode(out, code + 2);
      return 2;
    }
  }
  PutCode(out, code);
  return 1;
}

bool IsHalfKana(unsigned char b) { return b >= 0xA1 && b <= 0xDF; }

// Cyrillic capitals 0x8440-0x8460 and small letters 0x8470-0x8491 (0x847F unused).
unsigned CyrillicLower(unsigned upper) {
  // The small letters skip 0x847F, so the first 15 capitals map straight to 0x8470 + k and the
  // rest shift one further. Example: 0x8450, with k = 16, gives 0x8481.
  unsigned k = upper - 0x8440;
  return k < 15 ? 0x8470 + k : 0x8480 + (k - 15);
}

// UpperLatin folds only a-z and the full-width small Latin letters; Upper and Lower also cover
// Greek and Cyrillic.
enum class CaseMap { Upper, Lower, UpperLatin };

unsigned MapCase(unsigned code, CaseMap map) {
  if (map == CaseMap::UpperLatin) return (code >= 0x8281 && code <= 0x829A) ? code - 0x21 : code;
  if (map == CaseMap::Upper) {
    // Each full-width small Latin letter sits 0x21 above its capital, so 0x8281 becomes 0x8260.
    if (code >= 0x8281 && code <= 0x829A) return code - 0x21;  // ａ-ｚ
    if (code >= 0x83BF && code <= 0x83D6) return code - 0x20;  // Greek
    // The two Cyrillic ranges undo CyrillicLower: an offset of 0x30 below the 0x847F gap and 0x31
    // above it.
    if (code >= 0x8470 && code <= 0x847E) return code - 0x30;  // Cyrillic а-н
    if (code >= 0x8480 && code <= 0x8491) return code - 0x31;  // Cyrillic о-я
  } else {
    if (code >= 0x8260 && code <= 0x8279) return code + 0x21;
    if (code >= 0x839F && code <= 0x83B6) return code + 0x20;
    if (code >= 0x8440 && code <= 0x8460) return CyrillicLower(code);
  }
  return code;
}

std::string CaseText(std::string_view s, CaseMap map) {
  // Both Upper and UpperLatin raise ASCII bytes, and only Lower lowers them.
  const bool upper = map != CaseMap::Lower;
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = CharLen(s, i);
    if (len == 2) {
      PutCode(out, MapCase(DoubleCode(s, i), map));
    } else {
      out += upper ? AsciiUpperByte(s[i]) : AsciiLowerByte(s[i]);
    }
    i += len;
  }
  return out;
}

// Hiragana ぁ(0x829F)-ん(0x82F1) and katakana ァ(0x8340)-ン(0x8393) in the
// same order; the katakana codes skip 0x837F.
unsigned HiraToKata(unsigned code) {
  // A hiragana code maps by its offset, and from 0x837F up the result moves one further to step
  // over the gap. Example: offset 0x3F gives 0x837F, which becomes 0x8380.
  if (code >= 0x829F && code <= 0x82F1) {
    unsigned k = 0x8340 + (code - 0x829F);
    return k >= 0x837F ? k + 1 : k;
  }
  if (code == 0x8154 || code == 0x8155) return code - 2;  // ゝゞ
  return code;
}

unsigned KataToHira(unsigned code) {
  // The inverse of HiraToKata: codes above the gap step back one before the offset is taken. The
  // last code, 0x8393, lands on 0x82F1, so the two ranges match exactly.
  if (code >= 0x8340 && code <= 0x8393 && code != 0x837F) {
    unsigned k = code > 0x837F ? code - 1 : code;
    return 0x829F + (k - 0x8340);
  }
  if (code == 0x8152 || code == 0x8153) return code + 2;  // ヽヾ
  return code;
}

// Calls f on each double-byte code and copies single bytes unchanged. f must return a double-byte
// code, since PutCode always writes two bytes.
template <class F>
std::string MapDouble(std::string_view s, F f) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = CharLen(s, i);
    if (len == 2)
      PutCode(out, f(DoubleCode(s, i)));
    else
      out += s[i];
    i += len;
  }
  return out;
}

// The full-width characters that 英数半角変換 maps (digits, Latin letters and these symbols).
bool InAlnumList(unsigned code) {
  // Digits, capitals and small letters form three contiguous ranges; the symbols are listed one by
  // one and searched linearly.
  if (code >= 0x824F && code <= 0x8258) return true;
  if (code >= 0x8260 && code <= 0x8279) return true;
  if (code >= 0x8281 && code <= 0x829A) return true;
  static constexpr uint16_t kSymbols[] = {0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A,
                                          0x8181, 0x817C, 0x818F, 0x816D, 0x816E, 0x816F, 0x8170, 0x8151, 0x815E,
                                          0x8184, 0x8183, 0x8143, 0x8144, 0x8197, 0x8165, 0x8140};
  for (uint16_t c : kSymbols)
    if (c == code) return true;
  return false;
}

}  // namespace

// A character with no half-width form, such as a hiragana, is copied as it is.
std::string HalfWidthText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = CharLen(s, i);
    if (!HalfOf(s, i, len, out)) out.append(s.substr(i, len));
    i += len;
  }
  return out;
}

// Reserves twice the input, the most the output can grow to. Double-byte characters pass
// unchanged, and so do control bytes, lone lead bytes and any other byte not handled below.
std::string FullWidthText(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = CharLen(s, i);
    unsigned char b = s[i];
    if (len == 2) {
      out.append(s.substr(i, 2));
    } else if (b == ' ') {
      PutCode(out, 0x8140);
    } else if (b >= 0x21 && b <= 0x7E) {
      PutCode(out, kFullAscii[b - 0x21]);
    } else if (IsHalfKana(b)) {
      // FullKanaAt reports the bytes it took, either one or two, so the shared step at the end of
      // the loop is skipped.
      i += FullKanaAt(s, i, out);
      continue;
    } else {
      out += static_cast<char>(b);
    }
    i += len;
  }
  return out;
}

std::string AlnumHalfWidthText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = CharLen(s, i);
    unsigned char b = s[i];
    // InAlnumList is tested first, so only the listed characters are narrowed. HalfOf appends only
    // when it succeeds, so on false the character is copied unchanged below.
    if (len == 2 && InAlnumList(DoubleCode(s, i)) && HalfOf(s, i, len, out)) {
      i += 2;
      continue;
    }
    // Half-width kana go the other way, to full width, in the same pass.
    if (len == 1 && IsHalfKana(b)) {
      i += FullKanaAt(s, i, out);
      continue;
    }
    out.append(s.substr(i, len));
    i += len;
  }
  return out;
}

std::string HalfKanaToFullWidth(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = CharLen(s, i);
    if (len == 1 && IsHalfKana(static_cast<unsigned char>(s[i]))) {
      i += FullKanaAt(s, i, out);
      continue;
    }
    out.append(s.substr(i, len));
    i += len;
  }
  return out;
}

std::string UpperText(std::string_view s) { return CaseText(s, CaseMap::Upper); }
std::string LowerText(std::string_view s) { return CaseText(s, CaseMap::Lower); }
std::string UpperLatinText(std::string_view s) { return CaseText(s, CaseMap::UpperLatin); }
std::string HiraganaText(std::string_view s) { return MapDouble(s, KataToHira); }
std::string KatakanaText(std::string_view s) { return MapDouble(s, HiraToKata); }

// Only the first character is converted, and the rest of s is ignored. A first character with no
// half-width form comes back unchanged.
std::string HalfWidthOfFirst(std::string_view s) {
  if (s.empty()) return std::string();
  std::size_t len = CharLen(s, 0);
  std::string out;
  if (!HalfOf(s, 0, len, out)) out.assign(s.substr(0, len));
  return out;
}

}  // namespace moruka
