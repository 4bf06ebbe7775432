// Japanese character codes, BASE64 and encoded mail headers.
//
// Every conversion goes through Shift_JIS (CP932): X -> CP932 -> Y. glibc
// iconv maps the characters (CP932, EUC-JP-MS, UTF-8); the ISO-2022-JP
// escapes are read and written here, over EUC-JP bytes.
#include "words/text/text_codes.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/sjis.h"
#include "base/text_kana.h"
#include "platform/encoding.h"

namespace moruka {

namespace {

constexpr char kEsc = 0x1B;

std::size_t EucCharLen(std::string_view s, std::size_t i) {
  unsigned char b = s[i];
  std::size_t len = b == 0x8F ? 3 : (b == 0x8E || b >= 0xA1) ? 2 : 1;
  return std::min(len, s.size() - i);
}

const std::string kGetaSjis = "\x81\xAC";
const std::string kGetaUtf8 = "\xE3\x80\x93";

// Shift_JIS and EUC-JP double-byte codes convert by the standard arithmetic
// through JIS row/cell, so every code (NEC row 13, the NEC-selected IBM
// extensions, the user area) goes both ways as itself: 0xED40 is EUC F9A1.
bool SjisPairToJis(unsigned char s1, unsigned char s2, unsigned char& j1, unsigned char& j2) {
  if (!IsLeadByte(s1) || s2 < 0x40 || s2 == 0x7F || s2 > 0xFC) return false;
  int row = (s1 <= 0x9F ? s1 - 0x71 : s1 - 0xB1) * 2 + 1;
  int cell;
  if (s2 >= 0x9F) {
    ++row;
    cell = s2 - 0x7E;
  } else {
    cell = s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
  }
  if (row < 0x21 || row > 0x7E) return false;
  j1 = static_cast<unsigned char>(row);
  j2 = static_cast<unsigned char>(cell);
  return true;
}

void JisToSjisPair(unsigned char j1, unsigned char j2, std::string& out) {
  unsigned char s1 = static_cast<unsigned char>(((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0));
  unsigned char s2 = static_cast<unsigned char>(j1 & 1 ? j2 + (j2 <= 0x5F ? 0x1F : 0x20) : j2 + 0x7E);
  out += static_cast<char>(s1);
  out += static_cast<char>(s2);
}

const std::string kGetaEuc = "\xA2\xAE";

std::string EucToSjis(std::string_view s);
std::string SjisToUtf8(std::string_view s);

// A code past the 94 rows (the IBM extensions 0xFA-0xFC, the user area) has
// no row/cell: its JIS X 0212 form (0x8F), as the EUC-JP-MS table gives it.
// A row/cell code from that table reads back by the arithmetic, so it is kept
// only where that is the same character (IBM Ⅰ is NEC row 13's Ⅰ); the
// first half of the user area lands on rows 85-94, the image of 0xEB-0xEF,
// and would come back as another character: it has no form in EUC.
std::string BeyondRowsToEuc(std::string_view pair) {
  static CodeConverter beyondRows("EUC-JP-MS", "CP932");
  std::string e = beyondRows.Run(pair, {SjisCharSpan, "?", kGetaEuc});
  if (e.size() == 3 && static_cast<unsigned char>(e[0]) == 0x8F) return e;
  if (e.size() == 2 && e != kGetaEuc && SjisToUtf8(EucToSjis(e)) == SjisToUtf8(pair)) return e;
  return kGetaEuc;
}

std::string SjisToEuc(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    unsigned char j1, j2;
    if (i + 1 < s.size() && SjisPairToJis(b, static_cast<unsigned char>(s[i + 1]), j1, j2)) {
      out += static_cast<char>(j1 | 0x80);
      out += static_cast<char>(j2 | 0x80);
      i += 2;
    } else if (b >= 0xA1 && b <= 0xDF) {  // half-width katakana: single shift
      out += '\x8E';
      out += static_cast<char>(b);
      ++i;
    } else if (IsLeadByte(b) && i + 1 < s.size()) {
      out += BeyondRowsToEuc(s.substr(i, 2));
      i += 2;
    } else {
      out += b >= 0x80 ? '?' : static_cast<char>(b);
      ++i;
    }
  }
  return out;
}

std::string EucToSjis(std::string_view s) {
  static CodeConverter supplementary("CP932", "EUC-JP-MS");  // JIS X 0212 (0x8F) codes only
  std::string out;
  out.reserve(s.size());
  auto at = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0; };
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = at(i);
    if (b >= 0xA1 && b <= 0xFE && at(i + 1) >= 0xA1 && at(i + 1) <= 0xFE) {
      JisToSjisPair(b & 0x7F, at(i + 1) & 0x7F, out);
      i += 2;
    } else if (b == 0x8E && at(i + 1) >= 0xA1 && at(i + 1) <= 0xDF) {
      out += static_cast<char>(at(i + 1));
      i += 2;
    } else if (b == 0x8F && at(i + 1) >= 0xA1 && at(i + 2) >= 0xA1) {
      out += supplementary.Run(s.substr(i, 3), {EucCharLen, "?", kGetaSjis});
      i += 3;
    } else {
      out += b >= 0x80 ? '?' : static_cast<char>(b);
      ++i;
    }
  }
  return out;
}

std::string SjisToUtf8(std::string_view s) { return Utf8FromSjis(s, {SjisCharSpan, "?", kGetaUtf8}); }

std::string Utf8ToSjis(std::string_view s) { return SjisFromUtf8(s, {Utf8CharSpan, "?", kGetaSjis}); }

// EUC-JP bytes written as ISO-2022-JP: JIS X 0208 runs open with ESC $ B,
// JIS X 0212 runs with ESC $ ( D; ESC ( J returns to single bytes before
// any single-byte character and at the end.
std::string EucToJisFrame(std::string_view e) {
  enum Mode { kAscii, k0208, k0212 } mode = kAscii;
  std::string out;
  out.reserve(e.size() + e.size() / 2 + 8);
  auto enter = [&](Mode m) {
    if (mode == m) return;
    if (m == k0208)
      out.append("\x1B$B");
    else if (m == k0212)
      out.append("\x1B$(D");
    else
      out.append("\x1B(J");
    mode = m;
  };
  for (std::size_t i = 0; i < e.size();) {
    unsigned char b = e[i];
    if (b == 0x8F && i + 2 < e.size()) {
      enter(k0212);
      out += static_cast<char>(e[i + 1] & 0x7F);
      out += static_cast<char>(e[i + 2] & 0x7F);
      i += 3;
    } else if (b >= 0xA1 && b <= 0xFE && i + 1 < e.size()) {
      enter(k0208);
      out += static_cast<char>(b & 0x7F);
      out += static_cast<char>(e[i + 1] & 0x7F);
      i += 2;
    } else if (b == 0x8E && i + 1 < e.size()) {
      // Half-width katakana are made full-width before framing; any left is a geta.
      enter(k0208);
      out.append("\x22\x2E");
      i += 2;
    } else {
      enter(kAscii);
      out += static_cast<char>(b < 0x80 ? b : '?');
      ++i;
    }
  }
  enter(kAscii);
  return out;
}

// ISO-2022-JP (and the old JIS escapes, JIS X 0212, ESC ( I and SO/SI
// katakana) read into EUC-JP bytes. A line break returns to single bytes.
std::string JisToEuc(std::string_view s) {
  enum Mode { kAscii, k0208, k0212, kKana } mode = kAscii;
  std::string out;
  out.reserve(s.size());
  auto at = [&](std::size_t i) -> unsigned char { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0; };
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = s[i];
    if (b == kEsc) {
      unsigned char a = at(i + 1), c = at(i + 2), d = at(i + 3);
      if (a == '$' && (c == 'B' || c == '@')) {
        mode = k0208;
        i += 3;
        continue;
      }
      if (a == '$' && c == '(' && (d == 'B' || d == '@')) {
        mode = k0208;
        i += 4;
        continue;
      }
      if (a == '$' && c == '(' && d == 'D') {
        mode = k0212;
        i += 4;
        continue;
      }
      if (a == '(' && (c == 'B' || c == 'J' || c == 'H')) {
        mode = kAscii;
        i += 3;
        continue;
      }
      if (a == '(' && c == 'I') {
        mode = kKana;
        i += 3;
        continue;
      }
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (b == 0x0E) {
      mode = kKana;
      ++i;
      continue;
    }
    if (b == 0x0F) {
      mode = kAscii;
      ++i;
      continue;
    }
    if (b == '\r' || b == '\n') {
      mode = kAscii;
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    unsigned char b2 = at(i + 1);
    bool pair = b >= 0x21 && b <= 0x7E && b2 >= 0x21 && b2 <= 0x7E && i + 1 < s.size();
    if (mode == k0208 && pair) {
      out += static_cast<char>(b | 0x80);
      out += static_cast<char>(b2 | 0x80);
      i += 2;
    } else if (mode == k0212 && pair) {
      out += static_cast<char>(0x8F);
      out += static_cast<char>(b | 0x80);
      out += static_cast<char>(b2 | 0x80);
      i += 2;
    } else if (mode == kKana && b >= 0x21 && b <= 0x5F) {
      out += static_cast<char>(0x8E);
      out += static_cast<char>(b | 0x80);
      ++i;
    } else {
      out += static_cast<char>(b);
      ++i;
    }
  }
  return out;
}

std::string ToSjis(std::string_view s, CodeName from) {
  switch (from) {
    case CodeName::Euc:
      return EucToSjis(s);
    case CodeName::Jis:
      return EucToSjis(JisToEuc(s));
    case CodeName::Utf8:
      return Utf8ToSjis(s);
    case CodeName::Sjis:
      break;
  }
  return std::string(s);
}

std::string FromSjis(std::string_view s, CodeName to) {
  switch (to) {
    case CodeName::Euc:
      return SjisToEuc(s);
    case CodeName::Jis:
      return EucToJisFrame(SjisToEuc(HalfKanaToFullWidth(s)));
    case CodeName::Utf8:
      return SjisToUtf8(s);
    case CodeName::Sjis:
      break;
  }
  return std::string(s);
}

}  // namespace

JCode DetectCode(std::string_view s) {
  const std::size_t n = s.size();
  // Binary data: a control byte below 0x08 or 0xFF among the first 512 bytes
  // (the text's last byte excepted).
  std::size_t head = n == 0 ? 0 : std::min<std::size_t>(512, n - 1);
  for (std::size_t i = 0; i < head; ++i) {
    unsigned char b = s[i];
    if (b < 0x08 || b == 0xFF) return JCode::Binary;
  }
  JCode r = JCode::None;
  auto at = [&](std::size_t i) -> unsigned { return i < n ? static_cast<unsigned char>(s[i]) : 0x100; };
  std::size_t i = 0;
  while (i < n && (r == JCode::None || r == JCode::Undecided)) {
    unsigned b = at(i);
    if (b <= 0x07 || b == 0xFF) {
      r = JCode::Binary;
    } else if (b == 0x1B) {
      if (at(i + 1) == '$' && at(i + 2) == 'B') {
        r = JCode::Jis;
        i += 3;
      } else if (at(i + 1) == '$' && at(i + 2) == '@') {
        r = JCode::OldJis;
        i += 3;
      } else {
        i += 2;
      }
      continue;
    } else if ((b >= 0x81 && b <= 0x8D) || (b >= 0x8F && b <= 0x9F)) {
      r = JCode::Sjis;
    } else if (b == 0x8E) {
      unsigned c = at(++i);
      if ((c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xA0) || (c >= 0xE0 && c <= 0xFC))
        r = JCode::Sjis;
      else if (c >= 0xA1 && c <= 0xDF)
        r = JCode::Undecided;
    } else if (b >= 0xF0 && b <= 0xFE) {
      r = JCode::Euc;
    } else if (b >= 0xE0 && b <= 0xEF) {
      unsigned c = at(++i);
      if ((c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xA0))
        r = JCode::Sjis;
      else if (c >= 0xFD && c <= 0xFE)
        r = JCode::Euc;
      else if (c >= 0xA1 && c <= 0xFC)
        r = JCode::Undecided;
    } else if (b >= 0xA1 && b <= 0xDF) {
      unsigned c = at(++i);
      if (c >= 0xF0 && c <= 0xFE) {
        r = JCode::Euc;
      } else if (c >= 0xA1 && c <= 0xDF) {
        r = JCode::Undecided;
      } else if (c >= 0xE0 && c <= 0xEF) {
        r = JCode::Undecided;
        ++i;
        while (i < n && at(i) >= 0x40 && r == JCode::Undecided) {
          unsigned d = at(i);
          if ((d >= 0x81 && d <= 0x8D) || (d >= 0x8F && d <= 0x9C))
            r = JCode::Sjis;
          else if (d >= 0xFD && d <= 0xFE)
            r = JCode::Euc;
          ++i;
        }
        continue;
      } else if (c < 0xA0) {
        r = JCode::Sjis;
      }
    }
    ++i;
  }
  return r;
}

std::string ConvertCode(std::string_view s, CodeName from, CodeName to) {
  if (from == to) return std::string(s);
  if (from == CodeName::Sjis) return FromSjis(s, to);
  std::string sj = ToSjis(s, from);
  return to == CodeName::Sjis ? sj : FromSjis(sj, to);
}

std::string ConvertDetected(std::string_view s, CodeName to) {
  CodeName from;
  switch (DetectCode(s)) {
    case JCode::Jis:
    case JCode::OldJis:
      from = CodeName::Jis;
      break;
    case JCode::Euc:
      from = CodeName::Euc;
      break;
    case JCode::Sjis:
      from = CodeName::Sjis;
      break;
    default:
      return std::string(s);
  }
  if (from == to) return std::string(s);
  return ConvertCode(s, from, to);
}

CodeName CodeFromName(std::string_view name) {
  std::string u = AsciiUpper(name);
  if (u == "EUC") return CodeName::Euc;
  if (u == "JIS") return CodeName::Jis;
  if (u == "UTF-8" || u == "UTF8") return CodeName::Utf8;
  return CodeName::Sjis;
}

// ---- BASE64 ----

namespace {
constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int B64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string Base64Encode(std::string_view s) {
  std::string out;
  out.reserve((s.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= s.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(s[i]) << 16) | (static_cast<unsigned char>(s[i + 1]) << 8) |
                 static_cast<unsigned char>(s[i + 2]);
    out += kB64[v >> 18];
    out += kB64[(v >> 12) & 63];
    out += kB64[(v >> 6) & 63];
    out += kB64[v & 63];
  }
  std::size_t rest = s.size() - i;
  if (rest > 0) {
    unsigned v = static_cast<unsigned char>(s[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(s[i + 1]) << 8;
    out += kB64[v >> 18];
    out += kB64[(v >> 12) & 63];
    out += rest == 2 ? kB64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

bool Base64Decode(std::string_view s, std::string& out) {
  out.clear();
  out.reserve(s.size() / 4 * 3);
  int quad[4];
  int filled = 0, pad = 0;
  bool ended = false;
  for (unsigned char c : s) {
    if (c == '\r' || c == '\n') continue;
    if (ended) return false;  // data after the padded group
    if (c == '=') {
      if (filled < 2) return false;
      quad[filled++] = 0;
      ++pad;
    } else {
      int v = B64Value(c);
      if (v < 0 || pad > 0) return false;
      quad[filled++] = v;
    }
    if (filled == 4) {
      unsigned v = (quad[0] << 18) | (quad[1] << 12) | (quad[2] << 6) | quad[3];
      out += static_cast<char>(v >> 16);
      if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
      if (pad < 1) out += static_cast<char>(v & 0xFF);
      if (pad > 0) ended = true;
      filled = 0;
    }
  }
  return filled == 0;
}

// ---- mail headers ----

namespace {
bool IsHeaderBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string MailHeaderEncode(std::string_view s) {
  // Words (between blanks) that hold non-ASCII bytes are encoded; a run of
  // such words becomes one encoded word, blanks included, so every encoded
  // word stands apart from plain text and no blank is lost between them.
  struct Word {
    std::size_t begin, end;  // the word, then the blanks after it up to the next word
    bool wide;
  };
  std::vector<Word> words;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t b = i;
    bool wide = false;
    while (i < s.size() && !IsHeaderBlank(s[i])) {
      if (static_cast<unsigned char>(s[i]) >= 0x80) wide = true;
      i += CharLen(s, i);
    }
    words.push_back({b, i, wide});
    while (i < s.size() && IsHeaderBlank(s[i])) ++i;
  }
  std::string out;
  std::size_t copied = 0;
  for (std::size_t k = 0; k < words.size();) {
    if (!words[k].wide) {
      ++k;
      continue;
    }
    std::size_t j = k;
    while (j + 1 < words.size() && words[j + 1].wide) ++j;
    out.append(s.substr(copied, words[k].begin - copied));
    out += "=?ISO-2022-JP?B?";
    out += Base64Encode(FromSjis(s.substr(words[k].begin, words[j].end - words[k].begin), CodeName::Jis));
    out += "?=";
    copied = words[j].end;
    k = j + 1;
  }
  out.append(s.substr(copied));
  return out;
}

namespace {
std::size_t FindNoCase(std::string_view s, std::string_view what, std::size_t from) {
  for (std::size_t i = from; i + what.size() <= s.size(); ++i) {
    std::size_t k = 0;
    for (; k < what.size(); ++k) {
      if (AsciiUpperByte(s[i + k]) != what[k]) break;
    }
    if (k == what.size()) return i;
  }
  return std::string_view::npos;
}

bool AllBlank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}
}  // namespace

bool MailHeaderDecode(std::string_view s, std::string& out) {
  static constexpr std::string_view kMark = "=?ISO-2022-JP?B?";
  std::string text;
  std::size_t pos = 0;
  bool afterWord = false;
  for (;;) {
    std::size_t k = FindNoCase(s, kMark, pos);
    std::size_t end = k == std::string_view::npos ? k : s.find("?=", k + kMark.size());
    if (end == std::string_view::npos) {
      text.append(s.substr(pos));
      break;
    }
    std::string_view between = s.substr(pos, k - pos);
    // Blanks and folding between two encoded words are not part of the text.
    if (!(afterWord && AllBlank(between))) text.append(between);
    std::string bytes;
    if (!Base64Decode(s.substr(k + kMark.size(), end - k - kMark.size()), bytes)) return false;
    text += bytes;
    text += "\x1B(J";
    pos = end + 2;
    afterWord = true;
  }
  std::string sj = ConvertDetected(text, CodeName::Sjis);
  std::size_t cut = 0;
  while (cut < sj.size()) {
    std::size_t len = CharLen(sj, cut);
    unsigned char b = sj[cut];
    if (len == 1 && !(b == '\t' || b == '\n' || b == '\r' || (b >= 0x20 && b <= 0x7E))) break;
    cut += len;
  }
  sj.resize(cut);
  out = std::move(sj);
  return true;
}

}  // namespace moruka
