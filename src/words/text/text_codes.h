// Japanese character codes: detection, conversion between Shift_JIS (CP932),
// EUC-JP, ISO-2022-JP and UTF-8, BASE64, and encoded mail headers.
//
// The character mapping is glibc iconv's CP932 <-> EUC-JP-MS (so NEC special
// characters, the IBM extensions and the wave dash survive a round trip);
// the JIS framing is ours: every run of double-byte characters opens with
// ESC $ B (ESC $ ( D for JIS X 0212) and closes with ESC ( J before any
// single-byte character and at the end; half-width katakana become full-width
// in JIS output, in EUC output they keep the single shift 0x8E.
#pragma once
#include <string>
#include <string_view>

#include "base/export.h"

namespace moruka {

enum class JCode { None, Binary, Jis, OldJis, Euc, Sjis, Undecided };

// Detects the code of a text: binary data, the JIS escapes, then the byte
// patterns that tell EUC-JP from Shift_JIS. A text that is valid UTF-8 with
// at least one sequence of three or more bytes is UTF-8; a text still
// undecided at its end that is valid EUC-JP with EUC-JP kana is EUC-JP.
JCode DetectCode(std::string_view s);

enum class CodeName { Sjis, Euc, Jis, Utf8 };

// Converts between named codes. Characters that have no form in the target
// become "〓" (a single byte that does not convert becomes "?").
MORUKA_API std::string ConvertCode(std::string_view s, CodeName from, CodeName to);
// Detects the code and converts to the target; a text of no Japanese code
// (plain ASCII, binary, undecided) or already in the target is unchanged.
MORUKA_API std::string ConvertDetected(std::string_view s, CodeName to);
// The code named by a word's argument: "EUC", "JIS", "UTF-8"/"UTF8"
// (compared after upper-casing); anything else is Shift_JIS.
CodeName CodeFromName(std::string_view name);

MORUKA_API std::string Base64Encode(std::string_view s);
// False on a character outside the alphabet or a malformed end; CR and LF are skipped.
MORUKA_API bool Base64Decode(std::string_view s, std::string& out);

// Words (between blanks) holding non-ASCII characters (double-byte or
// half-width katakana) become "=?ISO-2022-JP?B?...?=" words, consecutive
// ones together with the blanks between them; other words are copied.
std::string MailHeaderEncode(std::string_view s);
// Decodes "=?ISO-2022-JP?B?...?=" words (blanks between two adjacent words
// are dropped), converts the text to Shift_JIS and cuts it at the first
// control or half-width byte. False on a malformed encoded word.
bool MailHeaderDecode(std::string_view s, std::string& out);

}  // namespace moruka
