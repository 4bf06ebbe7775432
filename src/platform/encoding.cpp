// CP932 <-> UTF-8 through glibc iconv.
#include "platform/encoding.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "base/sjis.h"

namespace moruka {

namespace {

std::size_t Utf8SequenceLength(std::string_view s, std::size_t i);

bool HasNonAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return true;
  return false;
}

// At the edges a byte that does not convert is skipped alone.
std::size_t OneByte(std::string_view, std::size_t) { return 1; }

// A UTF-8 sequence that does not convert is skipped whole (one "?" for it).
std::size_t ValidUtf8Span(std::string_view s, std::size_t i) {
  std::size_t n = Utf8SequenceLength(s, i);
  return n > 0 ? n : 1;
}

}  // namespace

std::size_t SjisCharSpan(std::string_view s, std::size_t i) { return CharLen(s, i); }

std::size_t Utf8CharSpan(std::string_view s, std::size_t i) {
  unsigned char b = s[i];
  std::size_t want = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  std::size_t len = 1;
  while (len < want && i + len < s.size() && (static_cast<unsigned char>(s[i + len]) & 0xC0) == 0x80) ++len;
  return len;
}

CodeConverter::CodeConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}

CodeConverter::~CodeConverter() {
  if (cd_ != reinterpret_cast<void*>(-1)) iconv_close(static_cast<iconv_t>(cd_));
}

std::string CodeConverter::Run(std::string_view in, const Unconvertible& how) {
  std::string out;
  if (cd_ == reinterpret_cast<void*>(-1)) {
    for (char c : in) out += (static_cast<unsigned char>(c) < 0x80) ? c : '?';
    return out;
  }
  iconv_t cd = static_cast<iconv_t>(cd_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  out.resize(in.size() * 2 + 16);
  std::size_t used = 0;
  char* inp = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  while (inLeft > 0) {
    char* outp = out.data() + used;
    std::size_t outLeft = out.size() - used;
    std::size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    used = static_cast<std::size_t>(outp - out.data());
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ or EINVAL: substitute the character and go on after it.
    std::size_t at = static_cast<std::size_t>(inp - in.data());
    std::size_t len = std::max<std::size_t>(1, std::min(how.span(in, at), inLeft));
    std::string carried;
    if (how.carry) how.carry(carried, in.substr(at, len));
    std::string_view subst = how.carry ? std::string_view(carried) : len >= 2 ? how.longer : how.oneByte;
    if (out.size() - used < subst.size() + 16) out.resize(out.size() * 2 + subst.size());
    out.replace(used, subst.size(), subst);
    used += subst.size();
    inp += len;
    inLeft -= len;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(used);
  return out;
}

bool CodeConverter::Exact(std::string_view in, std::string& out) {
  if (cd_ == reinterpret_cast<void*>(-1)) return false;
  iconv_t cd = static_cast<iconv_t>(cd_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char buf[16];
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char* dst = buf;
  std::size_t dstLeft = sizeof buf;
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) || srcLeft != 0) return false;
  out.assign(buf, sizeof buf - dstLeft);
  return true;
}

std::string Utf8FromSjis(std::string_view sjis, const Unconvertible& how) {
  thread_local CodeConverter c("UTF-8", "CP932");
  return c.Run(sjis, how);
}

std::string SjisFromUtf8(std::string_view utf8, const Unconvertible& how) {
  thread_local CodeConverter c("CP932", "UTF-8");
  return c.Run(utf8, how);
}

std::string Utf8FromSjis(std::string_view sjis) {
  if (!HasNonAscii(sjis)) return std::string(sjis);
  return Utf8FromSjis(sjis, {OneByte, "\xEF\xBF\xBD", "\xEF\xBF\xBD"});
}

std::string SjisFromUtf8(std::string_view utf8) {
  if (!HasNonAscii(utf8)) return std::string(utf8);
  return SjisFromUtf8(utf8, {ValidUtf8Span, "?", "?"});
}

namespace {

// The length of the valid UTF-8 sequence at s[i], or 0 for a byte that does
// not begin one.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  unsigned char c = s[i];
  std::size_t n;
  if (c < 0x80)
    n = 1;
  else if (c >= 0xC2 && c <= 0xDF)
    n = 2;
  else if (c >= 0xE0 && c <= 0xEF)
    n = 3;
  else if (c >= 0xF0 && c <= 0xF4)
    n = 4;
  else
    return 0;
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  unsigned char c1 = n > 1 ? static_cast<unsigned char>(s[i + 1]) : 0;
  if (n == 3 && ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0))) return 0;
  if (n == 4 && ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90))) return 0;
  return n;
}

// UTF-8 with at most a few stray bytes: one for every four multi-byte
// characters. Shift-JIS text makes a stray byte of nearly every character.
bool MostlyUtf8(std::string_view s) {
  std::size_t good = 0, bad = 0;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = Utf8SequenceLength(s, i);
    if (n == 0) {
      ++bad;
      ++i;
    } else {
      good += n > 1;
      i += n;
    }
  }
  return good > 0 && bad * 4 <= good;
}

std::size_t CountQuestionMarks(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += c == '?';
  return n;
}

}  // namespace

namespace {

// The user-defined area of CP932 counted from F040: 188 characters for each
// lead byte F0, F1, ... (trail bytes 40-7E and 80-FC).
constexpr int kTrailsPerLead = 188;

void AppendByteCharacter(std::string& out, unsigned char byte) {
  int t = byte % kTrailsPerLead;
  out += static_cast<char>(0xF0 + byte / kTrailsPerLead);
  out += static_cast<char>(t < 63 ? 0x40 + t : 0x80 + (t - 63));
}

// A name byte that has no character of its own in a name.
bool IsCarriedByte(unsigned char byte) { return byte >= 0x80 || (byte >= 0x01 && byte < 0x20) || byte == 0x7F; }

// The byte (a carried byte) that the CP932 character lead/trail stands for
// in a name, or -1 for every other character.
int ByteOfCharacter(unsigned char lead, unsigned char trail) {
  if (lead != 0xF0 && lead != 0xF1) return -1;
  if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return -1;
  int k = (lead - 0xF0) * kTrailsPerLead + (trail < 0x80 ? trail - 0x40 : trail - 0x80 + 63);
  return k <= 0xFF && IsCarriedByte(static_cast<unsigned char>(k)) ? k : -1;
}

// The CP932 form of one UTF-8 character when it converts both ways to the
// same character and is not one that stands for a byte.
bool SjisOfNameCharacter(std::string_view utf8, std::string& sjis) {
  // One descriptor per direction and thread: names convert a character at a time.
  thread_local CodeConverter toSjis("CP932", "UTF-8");
  thread_local CodeConverter toUtf8("UTF-8", "CP932");
  std::string back;
  if (!toSjis.Exact(utf8, sjis) || sjis.empty() || !toUtf8.Exact(sjis, back) || back != utf8) return false;
  return !(sjis.size() == 2 && ByteOfCharacter(sjis[0], sjis[1]) >= 0);
}

}  // namespace

namespace {

// True when the eight bytes at p are all ASCII: whole files are converted,
// and their ASCII runs are copied eight bytes at a time.
inline bool EightAscii(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return (w & 0x8080808080808080ull) == 0;
}

// Per-character conversion tables, flat arrays indexed by the code, filled
// a block of 256 at a time at first need (a call of iconv per character
// costs more than reading a file): one per thread, as the converters. An
// entry not yet filled holds kUnknown, so a lookup is one load.
//
// UTF-8 -> CP932 for the code points U+0080-U+FFFF: the CP932 form (one or
// two bytes) of a character that converts both ways to itself and does not
// stand for a carried byte, else 0 (carried).
class ToSjisTable {
 public:
  static constexpr std::uint16_t kUnknown = 0xFFFF;  // no CP932 code starts with FF
  ToSjisTable() : codes_(new std::uint16_t[0x10000]) { std::fill(codes_.get(), codes_.get() + 0x10000, kUnknown); }
  const std::uint16_t* Codes() const { return codes_.get(); }
  // Fills the block of `cp`; returns its entry.
  std::uint16_t Fill(char32_t cp) {
    const char32_t first = cp & ~char32_t{0xFF};
    std::string utf8, sjis;
    for (char32_t c = first; c < first + 256; ++c) {
      codes_[c] = 0;
      if (c < 0x80 || (c >= 0xD800 && c < 0xE000)) continue;
      utf8.clear();
      AppendUtf8(utf8, c);
      if (!SjisOfNameCharacter(utf8, sjis)) continue;
      codes_[c] = sjis.size() == 1 ? static_cast<unsigned char>(sjis[0])
                                   : static_cast<std::uint16_t>(static_cast<unsigned char>(sjis[0]) << 8 |
                                                                static_cast<unsigned char>(sjis[1]));
    }
    return codes_[cp];
  }

 private:
  std::unique_ptr<std::uint16_t[]> codes_;
};

// CP932 -> UTF-8, indexed by the byte and the one after it: the UTF-8 bytes
// (at most three, the first in the low byte), their count in bits 24-25, bit
// 28 set when the character takes both bytes; 0 when the byte has no
// character (it alone is refused). A user-defined character that stands for
// a carried byte gives that byte.
class ToUtf8Table {
 public:
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
  static constexpr std::uint32_t kTwoBytes = 1u << 28;
  ToUtf8Table() : codes_(new std::uint32_t[0x10000]) { std::fill(codes_.get(), codes_.get() + 0x10000, kUnknown); }
  const std::uint32_t* Codes() const { return codes_.get(); }
  // Fills the row of the byte `lead`; returns the entry of lead, next.
  std::uint32_t Fill(unsigned char lead, unsigned char next) {
    thread_local CodeConverter toUtf8("UTF-8", "CP932");
    std::uint32_t* row = codes_.get() + (lead << 8);
    std::fill(row, row + 256, 0);
    std::string out;
    if (lead >= 0xA1 && lead <= 0xDF) {  // one-byte katakana, whatever follows
      if (toUtf8.Exact(std::string_view(reinterpret_cast<const char*>(&lead), 1), out))
        std::fill(row, row + 256, Packed(out));
    } else if (IsLeadByte(lead)) {
      for (int trail = 0x40; trail < 0x100; ++trail) {
        if (!IsTrailByte(static_cast<unsigned char>(trail))) continue;
        if (int byte = ByteOfCharacter(lead, static_cast<unsigned char>(trail)); byte >= 0) {
          row[trail] = kTwoBytes | 1u << 24 | static_cast<std::uint32_t>(byte);
          continue;
        }
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        if (toUtf8.Exact(std::string_view(in, 2), out)) row[trail] = Packed(out) ? kTwoBytes | Packed(out) : 0;
      }
    }
    return row[next];
  }

 private:
  static std::uint32_t Packed(const std::string& utf8) {
    if (utf8.empty() || utf8.size() > 3) return 0;
    std::uint32_t packed = static_cast<std::uint32_t>(utf8.size()) << 24;
    for (std::size_t k = 0; k < utf8.size(); ++k)
      packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[k])) << (8 * k);
    return packed;
  }
  std::unique_ptr<std::uint32_t[]> codes_;
};

// Writes the bytes of a ToUtf8Table entry at p, which has room for four
// there. Returns the count written.
inline std::size_t PutPacked(char* p, std::uint32_t packed) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &packed, 4);
  } else {
    for (int k = 0; k < 3; ++k) p[k] = static_cast<char>((packed >> (8 * k)) & 0xFF);
  }
  return (packed >> 24) & 3;
}

// Converters write through a pointer into a text made with a guess of its
// size, kept kSlack bytes short of its end (no character writes more), and
// grown when the pointer passes that mark; `Grow` gives the new pointer.
constexpr std::size_t kSlack = 16;
char* Grow(std::string& out, char* p, std::size_t more) {
  const std::size_t used = static_cast<std::size_t>(p - out.data());
  out.resize(out.size() + more + kSlack);
  return out.data() + used;
}
const char* Mark(const std::string& out) { return out.data() + out.size() - kSlack; }

// UTF-8 bytes as the runtime's text: what converts both ways converts,
// every other byte is carried; ASCII control bytes are carried only when
// `kCarryControls` (names), else kept (file contents).
template <bool kCarryControls>
std::string CarryingSjisFromUtf8(std::string_view in) {
  thread_local ToSjisTable table;
  const std::uint16_t* codes = table.Codes();
  // Kana and kanji shrink from three bytes to two: the text's size is enough
  // unless much is carried (two bytes for each).
  std::string out(in.size() + kSlack, '\0');
  char* p = out.data();
  const char* mark = Mark(out);
  auto carry = [](char* at, unsigned char byte) {
    std::string two;
    AppendByteCharacter(two, byte);
    at[0] = two[0];
    at[1] = two[1];
  };
  const char* s = in.data();
  const std::size_t size = in.size();
  for (std::size_t i = 0; i < size;) {
    if (p > mark) [[unlikely]] {
      p = Grow(out, p, (size - i) * 2);
      mark = Mark(out);
    }
    const unsigned char c = s[i];
    if (c < 0x80) {
      if (kCarryControls && IsCarriedByte(c)) {
        carry(p, c);
        p += 2;
      } else {
        if (!kCarryControls && i + 8 <= size && EightAscii(s + i)) {
          std::memcpy(p, s + i, 8);
          p += 8;
          i += 8;
          continue;
        }
        *p++ = static_cast<char>(c);
      }
      ++i;
      continue;
    }
    // Two- and three-byte characters (every one CP932 has), read inline.
    std::size_t n = 0;
    char32_t cp = 0;
    if ((c & 0xF0) == 0xE0 && i + 2 < size) {
      const unsigned char c1 = s[i + 1] ^ 0x80, c2 = s[i + 2] ^ 0x80;
      cp = (char32_t{c} & 0x0F) << 12 | char32_t{c1} << 6 | c2;
      if ((c1 | c2) < 0x40 && cp >= 0x800) n = 3;  // surrogates: 0 in the table
    } else if (c >= 0xC2 && c <= 0xDF && i + 1 < size) {
      const unsigned char c1 = s[i + 1] ^ 0x80;
      cp = (char32_t{c} & 0x1F) << 6 | c1;
      if (c1 < 0x40) n = 2;
    }
    std::uint16_t code = n ? codes[cp] : 0;
    if (code == ToSjisTable::kUnknown) [[unlikely]]
      code = table.Fill(cp);
    if (code >= 0x100) {
      p[0] = static_cast<char>(code >> 8);
      p[1] = static_cast<char>(code & 0xFF);
      p += 2;
    } else if (code != 0) {
      *p++ = static_cast<char>(code);
    } else {
      if (n == 0) n = std::max<std::size_t>(1, Utf8SequenceLength(in, i));
      for (std::size_t k = 0; k < n; ++k, p += 2) carry(p, static_cast<unsigned char>(s[i + k]));
    }
    i += n;
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

}  // namespace

std::string SjisFromNativeName(std::string_view native) { return CarryingSjisFromUtf8<true>(native); }

std::string NativeNameFromSjis(std::string_view sjis) {
  if (!HasNonAscii(sjis)) return std::string(sjis);
  thread_local ToUtf8Table table;
  const std::uint32_t* codes = table.Codes();
  // Kana and kanji grow from two bytes to three; a one-byte katakana or a
  // refused byte (U+FFFD) from one to three.
  std::string out(sjis.size() + sjis.size() / 2 + kSlack, '\0');
  char* p = out.data();
  const char* mark = Mark(out);
  const char* s = sjis.data();
  const std::size_t size = sjis.size();
  for (std::size_t i = 0; i < size;) {
    if (p > mark) [[unlikely]] {
      p = Grow(out, p, (size - i) * 3);
      mark = Mark(out);
    }
    const unsigned char c = s[i];
    if (c < 0x80) {
      if (i + 8 <= size && EightAscii(s + i)) {
        std::memcpy(p, s + i, 8);
        p += 8;
        i += 8;
        continue;
      }
      *p++ = static_cast<char>(c);
      ++i;
      continue;
    }
    const unsigned char next = i + 1 < size ? static_cast<unsigned char>(s[i + 1]) : 0;
    std::uint32_t packed = codes[c << 8 | next];
    if (packed == ToUtf8Table::kUnknown) [[unlikely]]
      packed = table.Fill(c, next);
    if (packed == 0) {
      std::memcpy(p, "\xEF\xBF\xBD", 3);  // as iconv's refusal: this byte alone, then go on
      p += 3;
      ++i;
      continue;
    }
    p += PutPacked(p, packed);
    i += packed & ToUtf8Table::kTwoBytes ? 2 : 1;
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

std::string TextFromUtf8File(std::string_view bytes, bool* hadBom) {
  const bool bom = bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF";
  if (hadBom) *hadBom = bom;
  if (bom) bytes.remove_prefix(3);
  return TextFromUtf8(bytes);
}

std::string TextFromUtf8(std::string_view bytes) {
  if (!HasNonAscii(bytes)) return std::string(bytes);
  return CarryingSjisFromUtf8<false>(bytes);
}

std::string Utf8FileFromText(std::string_view text, bool bom) {
  std::string out = bom ? "\xEF\xBB\xBF" : "";
  return out + NativeNameFromSjis(text);
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = Utf8SequenceLength(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string ScriptTextFromFile(std::string_view bytes, int* firstBadLine) {
  if (firstBadLine) *firstBadLine = 0;
  bool bom = bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF";
  if (bom)
    bytes.remove_prefix(3);
  else if (!HasNonAscii(bytes) || !MostlyUtf8(bytes))
    return std::string(bytes);
  // Line by line, so the first line with a byte or character that became "?"
  // can be named.
  std::string out;
  out.reserve(bytes.size());
  int line = 1;
  for (std::size_t start = 0; start < bytes.size(); ++line) {
    std::size_t end = bytes.find('\n', start);
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    std::string_view piece = bytes.substr(start, end - start);
    std::string converted = SjisFromUtf8(piece);
    if (firstBadLine && *firstBadLine == 0 && CountQuestionMarks(converted) != CountQuestionMarks(piece))
      *firstBadLine = line;
    out += converted;
    start = end;
  }
  return out;
}

}  // namespace moruka
