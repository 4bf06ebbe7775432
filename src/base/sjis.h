// Shift-JIS (CP932) character helpers.
//
// Every value and program text inside the runtime is CP932 bytes. A byte
// 0x81-0x9F or 0xE0-0xFC begins a double-byte character whose second byte may
// be any value, including 0x5C ("\"), so every scan steps by characters.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/export.h"

namespace moruka {

inline bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

inline bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Length in bytes of the character at s[i]: 2 for a lead byte followed by a
// trail byte, else 1 (a lone lead byte, or one before a control character or
// a sign such as '"' or ',', stands alone so it never swallows that sign).
inline std::size_t CharLen(std::string_view s, std::size_t i) {
  return (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() &&
          IsTrailByte(static_cast<unsigned char>(s[i + 1])))
             ? 2
             : 1;
}

// Code of the double-byte character at s[i] (big-endian), or 0 when it is a single byte.
inline unsigned DoubleCode(std::string_view s, std::size_t i) {
  if (CharLen(s, i) != 2) return 0;
  return (static_cast<unsigned char>(s[i]) << 8) | static_cast<unsigned char>(s[i + 1]);
}

inline bool IsHiraganaCode(unsigned code) { return code >= 0x82A0 && code <= 0x833E; }

// True when s[i] starts a hiragana character.
inline bool IsHiraganaAt(std::string_view s, std::size_t i) { return IsHiraganaCode(DoubleCode(s, i)); }

// True when byte c, followed by `next` (0 past the end), opens a literal:
// a double-quoted or backquoted text, or an "@@" text.
inline bool IsLiteralStart(unsigned char c, unsigned char next) {
  return c == '"' || c == '`' || (c == '@' && next == '@');
}

// The value of a hexadecimal digit, or -1 for any other byte.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One byte in the other ASCII case; any byte but an ASCII letter unchanged.
// For CP932 texts use AsciiUpper/AsciiLower, which skip second bytes.
inline char AsciiUpperByte(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char AsciiLowerByte(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// True when s ends with e. Endings are a few bytes long: compared inline.
inline bool EndsWith(std::string_view s, std::string_view e) {
  if (s.size() < e.size()) return false;
  const char* p = s.data() + (s.size() - e.size());
  for (std::size_t i = 0; i < e.size(); ++i)
    if (p[i] != e[i]) return false;
  return true;
}

// Cuts s to at most n bytes without splitting a double-byte character.
MORUKA_API std::size_t CharSafeCut(std::string_view s, std::size_t n);

// Trims white space and control characters (bytes <= 0x20) at both ends.
MORUKA_API std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// Splits at CR LF, CR or LF; a final line break adds no empty element.
MORUKA_API void SplitLines(std::string_view s, std::vector<std::string>& out);
// The lines joined back, each followed by CR LF (the runtime's list form).
std::string CrLfTerminated(const std::vector<std::string>& lines);

// One character to its half-width replacement (the preparation table), or itself.
std::string_view ToHalfWidthChar(std::string_view ch);
// Every double-byte character through the table; single bytes A2/A3 become '"'.
MORUKA_API std::string ToHalfWidthText(std::string_view s);

// Removes the hiragana that follow a non-hiragana double-byte character.
MORUKA_API std::string StripOkurigana(std::string_view name);
void StripOkuriganaInto(std::string_view name, std::string& out);

// Tabs expanded to the next multiple of `width` columns (a byte is a column);
// every kind of line break becomes CR LF.
MORUKA_API std::string ExpandTabs(std::string_view s, int width);

// ASCII letters changed case, character by character: the second byte of a
// double-byte character is never touched (ホ stays ホ).
MORUKA_API std::string AsciiUpper(std::string_view s);
MORUKA_API std::string AsciiLower(std::string_view s);
// Equal but for the case of ASCII letters.
bool SameAsciiNoCase(std::string_view a, std::string_view b);

// The characters that end a folder part. The runtime's own paths (the
// program, the executable, files on disk) use "/" and "\"; the path words
// scripts call also end a drive such as "C:" at ":".
inline constexpr std::string_view kPathSeparators = "/\\";
inline constexpr std::string_view kScriptPathSeparators = "/\\:";

// Byte offset just after the last separator (0 when there is none), found by
// characters, so a second byte 0x5C is never taken for "\".
std::size_t AfterLastSeparator(std::string_view path, std::string_view separators = kPathSeparators);
// The part of a path after its last separator; the folder part up to and
// including it.
MORUKA_API std::string FileNamePart(std::string_view path, std::string_view separators = kPathSeparators);
std::string FolderPart(std::string_view path, std::string_view separators = kPathSeparators);

// A raw term in backquotes (a word's name, or a text kept as written) without
// them; with `orDoubleQuotes`, a term in double quotes too.
MORUKA_API std::string Unquote(std::string_view raw, bool orDoubleQuotes = false);

// Decimal text of an integer.
MORUKA_API std::string IntText(long long v);
// The same digits written into `buf` (24 bytes), for callers that keep a string.
std::string_view IntDigits(long long v, char (&buf)[24]);

// Byte-safe search: position of needle at or after from, stepping by characters.
MORUKA_API std::size_t FindChar(std::string_view s, std::string_view needle, std::size_t from = 0);

}  // namespace moruka
