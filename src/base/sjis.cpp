// Shift-JIS helpers: trimming, splitting, the half-width table and okurigana removal.
#include "base/sjis.h"

#include <array>
#include <cstdio>
#include <unordered_map>

namespace moruka {

// Walks whole characters from the start and stops before the first one that would end past n, so
// the result is the largest character boundary not above n. Example: a one-byte character followed
// by a double-byte one with n = 2 gives 1, because the second character would end at 3.
std::size_t CharSafeCut(std::string_view s, std::size_t n) {
  if (n >= s.size()) return s.size();
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t len = CharLen(s, i);
    if (i + len > n) break;
    i += len;
  }
  return i;
}

// Every byte up to and including the space counts as blank, so tabs, CR, LF and other control
// bytes are trimmed too. A second byte is at least 0x40, so scanning bytes from the right never
// cuts half a character.
static bool IsBlank(unsigned char c) { return c <= 0x20; }

// The right-hand scan stops at b, so an empty or all-blank input gives an empty string.
std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string TrimLeft(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && IsBlank(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  std::size_t e = s.size();
  while (e > 0 && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

// Appends to out without clearing it. A CR directly followed by LF is one break, and every other
// CR or LF is a break of its own. Example: "a\r\n\nb" gives "a", "", "b".
void SplitLines(std::string_view s, std::vector<std::string>& out) {
  std::size_t start = 0, i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '\r' || c == '\n') {
      out.emplace_back(s.substr(start, i - start));
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      i += CharLen(s, i);
    }
  }
  if (start < s.size()) out.emplace_back(s.substr(start));
}

// Reserves the exact total first: each line's bytes plus two for its CR LF. An empty vector gives
// an empty string, but an empty line still adds CR LF.
std::string CrLfTerminated(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const std::string& l : lines) size += l.size() + 2;
  std::string out;
  out.reserve(size);
  for (const std::string& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

namespace {

// The half-width table: double-byte code -> ASCII replacement.
const std::unordered_map<unsigned, std::string_view>& HalfTable() {
  // Built once, on first use. The string_view values point at string literals and at the static
  // digit and letter arrays, so they stay valid for the whole run.
  static const std::unordered_map<unsigned, std::string_view> table = [] {
    std::unordered_map<unsigned, std::string_view> t = {
        {0x8149, "!"},  {0x8168, "\""}, {0x8194, "#"}, {0x8190, "$"},  {0x8193, "%"},  {0x8195, "&"},  {0x8166, "'"},
        {0x81A6, "'"},  {0x8169, "("},  {0x816A, ")"}, {0x8181, "="},  {0x817C, "-"},  {0x814F, "^"},  {0x8160, "~"},
        {0x818F, "\\"}, {0x8162, "|"},  {0x816F, "{"}, {0x8170, "}"},  {0x8197, "@"},  {0x8165, "`"},  {0x8147, ";"},
        {0x8146, ":"},  {0x817B, "+"},  {0x8196, "*"}, {0x815E, "/"},  {0x817E, "*"},  {0x8180, "/"},  {0x8148, "?"},
        {0x8151, "_"},  {0x8183, "<"},  {0x8184, ">"}, {0x8182, "<>"}, {0x8185, "<="}, {0x8186, ">="}, {0x8143, ","},
        {0x8144, "."},  {0x8140, " "},  {0x8141, ","}, {0x8142, ";"},  {0x8175, "\""}, {0x8176, "\""}, {0x8177, "`"},
        {0x8178, "`"},
    };
    static const char* digits = "0123456789";
    // Ten consecutive codes map to the digits in order. For example, 0x8252 is 3 above 0x824F and
    // so gives "3".
    for (unsigned i = 0; i < 10; ++i) t[0x824F + i] = std::string_view(digits + i, 1);
    static const char* lower = "abcdefghijklmnopqrstuvwxyz";
    static const char* upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Small letters start at 0x8281 and capitals at 0x8260, 26 codes each in alphabet order. For
    // example, 0x8262 gives "C".
    for (unsigned i = 0; i < 26; ++i) {
      t[0x8281 + i] = std::string_view(lower + i, 1);
      t[0x8260 + i] = std::string_view(upper + i, 1);
    }
    return t;
  }();
  return table;
}

}  // namespace

// Expects exactly one character as cut by CharLen. Two bytes are looked up as a big-endian code.
// Anything unmatched, including a longer view, comes back as the same view, so the result may
// point into the caller's text.
std::string_view ToHalfWidthChar(std::string_view ch) {
  if (ch.size() == 2) {
    unsigned code = (static_cast<unsigned char>(ch[0]) << 8) | static_cast<unsigned char>(ch[1]);
    auto& t = HalfTable();
    auto it = t.find(code);
    if (it != t.end()) return it->second;
  } else if (ch.size() == 1) {
    unsigned char c = ch[0];
    if (c == 0xA2 || c == 0xA3) return "\"";
  }
  return ch;
}

// The output is never longer than the input, because each replacement is at most two bytes for a
// two-byte character and one byte for a single byte. The reserve therefore covers the whole
// result.
std::string ToHalfWidthText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = CharLen(s, i);
    out += ToHalfWidthChar(s.substr(i, len));
    i += len;
  }
  return out;
}

std::string StripOkurigana(std::string_view name) {
  std::string out;
  StripOkuriganaInto(name, out);
  return out;
}

// Once a double-byte character that is not hiragana has been copied, every later hiragana is
// dropped. Single bytes and later non-hiragana double-byte characters are still kept, and hiragana
// before the first such character stay.
void StripOkuriganaInto(std::string_view name, std::string& out) {
  out.clear();
  bool removing = false;
  for (std::size_t i = 0; i < name.size();) {
    std::size_t len = CharLen(name, i);
    if (len == 2) {
      if (IsHiraganaAt(name, i)) {
        if (!removing) out.append(name.substr(i, 2));
      } else {
        out.append(name.substr(i, 2));
        removing = true;
      }
    } else {
      out += name[i];
    }
    i += len;
  }
  if (out.empty()) out.assign(name);
}

// Columns are bytes counted from the last line break. A tab pads to the next multiple of width:
// with width 4, a tab at column 6 adds 2 spaces, and a tab at column 8 adds a full 4. A width of
// zero or less drops tabs.
std::string ExpandTabs(std::string_view s, int width) {
  std::string out;
  out.reserve(s.size());
  int col = 0;
  for (std::size_t i = 0; i < s.size();) {
    char c = s[i];
    if (c == '\r' || c == '\n') {
      // CR LF, LF CR, a lone CR and a lone LF each become CR LF.
      char other = c == '\r' ? '\n' : '\r';
      i += (i + 1 < s.size() && s[i + 1] == other) ? 2 : 1;
      out.append("\r\n");
      col = 0;
      continue;
    }
    std::size_t len = CharLen(s, i);
    if (c == '\t') {
      int n = width > 0 ? width - col % width : 0;
      out.append(static_cast<std::size_t>(n), ' ');
      col += n;
    } else {
      out.append(s.substr(i, len));
      col += static_cast<int>(len);
    }
    i += len;
  }
  return out;
}

// Writes digits backwards from the end of buf and returns a view of the used tail, valid only
// while buf lives. The magnitude is taken in unsigned arithmetic, so the most negative value works
// too. Zero still gives "0" because the loop body runs once.
std::string_view IntDigits(long long v, char (&buf)[24]) {
  char* p = buf + sizeof buf;
  unsigned long long u = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) *--p = '-';
  return std::string_view(p, static_cast<std::size_t>(buf + sizeof buf - p));
}

std::string IntText(long long v) {
  char buf[24];
  return std::string(IntDigits(v, buf));
}

// Tries only offsets that start a character, so from must be a character boundary. A lead byte
// followed by 0x5C is one character, so searching it for "\\" finds nothing. An empty needle gives
// npos.
std::size_t FindChar(std::string_view s, std::string_view needle, std::size_t from) {
  if (needle.empty()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= s.size(); i += CharLen(s, i)) {
    if (s.compare(i, needle.size(), needle) == 0) return i;
  }
  return std::string_view::npos;
}

// Only the first byte of each character can change. A lead byte is never a letter, so double-byte
// characters pass unchanged, and their second byte is stepped over.
std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); i += CharLen(out, i)) out[i] = AsciiUpperByte(out[i]);
  return out;
}

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); i += CharLen(out, i)) out[i] = AsciiLowerByte(out[i]);
  return out;
}

// Characters are cut from a only; equal sizes keep b's indexes in range. A double-byte character
// must match byte for byte, so its second byte is never case-folded.
bool SameAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size();) {
    std::size_t n = CharLen(a, i);
    if (n == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
    } else if (AsciiLowerByte(a[i]) != AsciiLowerByte(b[i])) {
      return false;
    }
    i += n;
  }
  return true;
}

// Example: "C:\dir\a.txt" with kScriptPathSeparators gives 7, the offset just after the last
// backslash.
std::size_t AfterLastSeparator(std::string_view path, std::string_view separators) {
  std::size_t cut = 0;
  for (std::size_t i = 0; i < path.size(); i += CharLen(path, i))
    if (separators.find(path[i]) != std::string_view::npos) cut = i + 1;
  return cut;
}

// FileNamePart and FolderPart split at the same offset, so joined they give the path back. A path
// without a separator is all file name with an empty folder.
std::string FileNamePart(std::string_view path, std::string_view separators) {
  return std::string(path.substr(AfterLastSeparator(path, separators)));
}

std::string FolderPart(std::string_view path, std::string_view separators) {
  return std::string(path.substr(0, AfterLastSeparator(path, separators)));
}

// Needs at least two bytes with the same quote at both ends; otherwise the input comes back
// unchanged. Only the outer pair is removed, and nothing inside is unescaped.
std::string Unquote(std::string_view raw, bool orDoubleQuotes) {
  if (raw.size() >= 2 && raw.back() == raw.front() && (raw.front() == '`' || (orDoubleQuotes && raw.front() == '"')))
    return std::string(raw.substr(1, raw.size() - 2));
  return std::string(raw);
}

}  // namespace moruka
