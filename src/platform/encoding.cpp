// CP932 <-> UTF-8 through glibc iconv.
#include "platform/encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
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

// The code point of the valid n-byte UTF-8 sequence at s[i] (n is 2 or 3).
char32_t DecodeUtf8(std::string_view s, std::size_t i, std::size_t n) {
  const auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k])); };
  return n == 2 ? (b(0) & 0x1F) << 6 | (b(1) & 0x3F) : (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
}

// Per-character conversion tables, filled a block at a time at first need
// (a call of iconv per character costs more than reading a file): one per
// thread, as the converters.
//
// UTF-8 -> CP932 for the code points U+0080-U+FFFF: the CP932 form (one or
// two bytes) of a character that converts both ways to itself and does not
// stand for a carried byte, else 0 (carried).
class ToSjisTable {
 public:
  std::uint16_t Get(char32_t cp) {
    std::vector<std::uint16_t>& page = pages_[cp >> 8];
    if (page.empty()) [[unlikely]]
      Fill(page, cp & ~char32_t{0xFF});
    return page[cp & 0xFF];
  }

 private:
  static void Fill(std::vector<std::uint16_t>& page, char32_t first) {
    page.assign(256, 0);
    std::string utf8, sjis;
    for (char32_t cp = first; cp < first + 256; ++cp) {
      if (cp < 0x80 || (cp >= 0xD800 && cp < 0xE000)) continue;
      utf8.clear();
      AppendUtf8(utf8, cp);
      if (!SjisOfNameCharacter(utf8, sjis)) continue;
      page[cp - first] = sjis.size() == 1 ? static_cast<unsigned char>(sjis[0])
                                          : static_cast<std::uint16_t>(static_cast<unsigned char>(sjis[0]) << 8 |
                                                                       static_cast<unsigned char>(sjis[1]));
    }
  }
  std::vector<std::uint16_t> pages_[256];
};

// CP932 -> UTF-8 for one- and two-byte characters: the UTF-8 bytes (at most
// three) and their count in the top byte, or 0 when the code has no
// character.
class ToUtf8Table {
 public:
  std::uint32_t Get(unsigned char lead, unsigned char trail) {
    std::vector<std::uint32_t>& row = rows_[lead];
    if (row.empty()) Fill(row, lead);
    return row[trail];
  }

 private:
  static void Fill(std::vector<std::uint32_t>& row, unsigned char lead) {
    thread_local CodeConverter toUtf8("UTF-8", "CP932");
    row.assign(256, 0);
    const bool single = lead >= 0xA1 && lead <= 0xDF;
    std::string out;
    for (int trail = single ? 0 : 0x40; trail < (single ? 1 : 0x100); ++trail) {
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      if (!toUtf8.Exact(std::string_view(in, single ? 1 : 2), out) || out.empty() || out.size() > 3) continue;
      std::uint32_t packed = static_cast<std::uint32_t>(out.size()) << 24;
      for (std::size_t k = 0; k < out.size(); ++k)
        packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(out[k])) << (8 * k);
      row[trail] = packed;
    }
  }
  std::vector<std::uint32_t> rows_[256];
};

// UTF-8 bytes as the runtime's text: what converts both ways converts,
// every other byte is carried; ASCII control bytes are carried only when
// `carryControls` (names), else kept (file contents).
std::string CarryingSjisFromUtf8(std::string_view in, bool carryControls) {
  thread_local ToSjisTable table;
  // At most two bytes out for each byte in (a carried byte); written through
  // a pointer, as this runs over whole files.
  std::string out(in.size() * 2, '\0');
  char* p = out.data();
  auto carry = [&p](unsigned char byte) {
    std::string two;
    AppendByteCharacter(two, byte);
    *p++ = two[0];
    *p++ = two[1];
  };
  const std::size_t size = in.size();
  for (std::size_t i = 0; i < size;) {
    const unsigned char c = in[i];
    if (c < 0x80) {
      if (carryControls && IsCarriedByte(c)) {
        carry(c);
        ++i;
        continue;
      }
      // A run of plain ASCII in one copy.
      std::size_t end = i + 1;
      while (end < size && static_cast<unsigned char>(in[end]) < 0x80 &&
             !(carryControls && IsCarriedByte(static_cast<unsigned char>(in[end]))))
        ++end;
      std::memcpy(p, in.data() + i, end - i);
      p += end - i;
      i = end;
      continue;
    }
    std::size_t n = Utf8SequenceLength(in, i);
    const std::uint16_t code = n == 2 || n == 3 ? table.Get(DecodeUtf8(in, i, n)) : 0;
    if (code >= 0x100) {
      *p++ = static_cast<char>(code >> 8);
      *p++ = static_cast<char>(code & 0xFF);
    } else if (code != 0) {
      *p++ = static_cast<char>(code);
    } else {
      if (n == 0) n = 1;
      for (std::size_t k = 0; k < n; ++k) carry(static_cast<unsigned char>(in[i + k]));
    }
    i += n;
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
  return out;
}

}  // namespace

std::string SjisFromNativeName(std::string_view native) { return CarryingSjisFromUtf8(native, true); }

std::string NativeNameFromSjis(std::string_view sjis) {
  if (!HasNonAscii(sjis)) return std::string(sjis);
  thread_local ToUtf8Table table;
  // At most three bytes out for each byte in (a one-byte katakana, or a
  // refused byte as U+FFFD), written through a pointer.
  std::string out(sjis.size() * 3, '\0');
  char* p = out.data();
  const std::size_t size = sjis.size();
  for (std::size_t i = 0; i < size;) {
    const unsigned char c = sjis[i];
    if (c < 0x80) {
      std::size_t end = i + 1;
      while (end < size && static_cast<unsigned char>(sjis[end]) < 0x80) ++end;
      std::memcpy(p, sjis.data() + i, end - i);
      p += end - i;
      i = end;
      continue;
    }
    const std::size_t len = CharLen(sjis, i);
    const unsigned char trail = len == 2 ? static_cast<unsigned char>(sjis[i + 1]) : 0;
    if (len == 2) {
      if (int byte = ByteOfCharacter(c, trail); byte >= 0) {
        *p++ = static_cast<char>(byte);
        i += 2;
        continue;
      }
    }
    std::uint32_t packed = table.Get(c, trail);
    if (packed == 0) {
      std::memcpy(p, "\xEF\xBF\xBD", 3);  // as iconv's refusal: this byte alone, then go on
      p += 3;
      ++i;
      continue;
    }
    for (std::uint32_t k = 0; k < packed >> 24; ++k) *p++ = static_cast<char>((packed >> (8 * k)) & 0xFF);
    i += len;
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
  return CarryingSjisFromUtf8(bytes, false);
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
