// Width, kana and case mapping of CP932 texts, from our own tables (no
// locale): ASCII and the full-width forms, the space and the ideographic
// space, half-width and full-width katakana (voiced and semi-voiced marks
// combined), hiragana and katakana, and letter case (ASCII, full-width Latin,
// Greek and Cyrillic).
#pragma once
#include <string>
#include <string_view>

#include "base/export.h"

namespace moruka {

// Every character to its half-width form (ガ becomes ｶﾞ; hiragana stay).
MORUKA_API std::string HalfWidthText(std::string_view s);
// Every character to its full-width form (ｶﾞ becomes ガ); "\" becomes "￥".
MORUKA_API std::string FullWidthText(std::string_view s);
// Full-width digits, letters and the common symbols to half-width, and
// half-width katakana and punctuation (0xA1-0xDF) to full-width.
std::string AlnumHalfWidthText(std::string_view s);
// Half-width katakana and punctuation only to full-width, marks combined.
std::string HalfKanaToFullWidth(std::string_view s);
MORUKA_API std::string UpperText(std::string_view s);
std::string LowerText(std::string_view s);
// Only a-z and ａ-ｚ to capitals (the folding of container names).
std::string UpperLatinText(std::string_view s);
std::string HiraganaText(std::string_view s);  // katakana to hiragana
std::string KatakanaText(std::string_view s);  // hiragana to katakana
// The half-width form of the first character of s (empty for an empty text).
std::string HalfWidthOfFirst(std::string_view s);

}  // namespace moruka
