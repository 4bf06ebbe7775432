// Conversion between the runtime's CP932 texts and UTF-8 at the edges
// (files names, standard streams, the command line, Qt).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "base/export.h"

namespace moruka {

// What a conversion does with a character it cannot convert: the input it
// skips (`span` bytes at i, at least one) and what it writes instead
// (`oneByte` for a one-byte span, `longer` otherwise).
struct Unconvertible {
  std::size_t (*span)(std::string_view s, std::size_t i);
  std::string_view oneByte, longer;
  // When set, writes the stand-in for the skipped bytes itself.
  void (*carry)(std::string& out, std::string_view skipped) = nullptr;
};

// The bytes of the (possibly broken) CP932 or UTF-8 character at s[i].
std::size_t SjisCharSpan(std::string_view s, std::size_t i);
std::size_t Utf8CharSpan(std::string_view s, std::size_t i);

// One iconv conversion between two character codes, opened once. Not for
// sharing between threads: keep one per thread (thread_local) or per use.
class CodeConverter {
 public:
  CodeConverter(const char* to, const char* from);
  ~CodeConverter();
  CodeConverter(const CodeConverter&) = delete;
  CodeConverter& operator=(const CodeConverter&) = delete;
  // The whole input, what does not convert replaced as `how` says. Without
  // the converter only ASCII passes; every other byte becomes "?".
  std::string Run(std::string_view in, const Unconvertible& how);
  // The whole input converted exactly (at most 16 bytes out), or false.
  bool Exact(std::string_view in, std::string& out);

 private:
  void* cd_;
};

// CP932 -> UTF-8. Bytes that do not convert become U+FFFD, never lost silently.
MORUKA_API std::string Utf8FromSjis(std::string_view sjis);
// UTF-8 -> CP932. Characters without a CP932 form become "?".
MORUKA_API std::string SjisFromUtf8(std::string_view utf8);
// The same pair with another treatment of what does not convert.
MORUKA_API std::string Utf8FromSjis(std::string_view sjis, const Unconvertible& how);
MORUKA_API std::string SjisFromUtf8(std::string_view utf8, const Unconvertible& how);
// File names cross between the file system and the runtime here. On disk a
// name is bytes (normally UTF-8); the runtime sees CP932. A character with its
// own CP932 form converts as usual; every other byte (a character outside
// CP932, or bytes that are not UTF-8) becomes one of the user-defined
// characters that stand for the bytes 0x80-0xFF (the byte's index in the
// user-defined area counted from F040: F0C1-F0FC, F140-F17E, F180-F184) and
// comes back as that very byte, so every name found on disk leads back to
// its file. Control bytes (0x01-0x1F, 0x7F) are carried the same way
// (F041-F05F, F0C0), so a name with a line break lists as one line. Other
// user-defined characters convert as usual.
std::string SjisFromNativeName(std::string_view native);
MORUKA_API std::string NativeNameFromSjis(std::string_view sjis);
// Text files in UTF-8 (on request: --files=utf8) cross here. Reading, a
// byte-order mark is dropped (`hadBom` says whether there was one); a
// character with its own CP932 form that comes back as itself converts;
// every other byte is carried as in file names, so that writing the text
// back gives the very bytes read. Control characters (CR, LF, tab) stay as
// they are. Writing undoes it, with a byte-order mark when `bom`.
MORUKA_API std::string TextFromUtf8File(std::string_view bytes, bool* hadBom = nullptr);
// The same for a piece of a file (a line): a mark there is a character.
MORUKA_API std::string TextFromUtf8(std::string_view bytes);
MORUKA_API std::string Utf8FileFromText(std::string_view text, bool bom = false);
// A code point as UTF-8.
MORUKA_API void AppendUtf8(std::string& out, char32_t cp);
// True when the bytes are valid UTF-8.
bool IsValidUtf8(std::string_view s);
// A loaded script file: a UTF-8 file with non-ASCII bytes (BOM dropped) is
// converted to CP932, also when a few of its bytes are not UTF-8 (at most one
// for every four UTF-8 characters); anything else is taken as Shift-JIS as it
// is. Bytes that are not UTF-8 and characters without a CP932 form become
// "?"; `firstBadLine` (when given) receives the first line (from 1) holding
// one, or 0.
std::string ScriptTextFromFile(std::string_view bytes, int* firstBadLine = nullptr);

}  // namespace moruka
