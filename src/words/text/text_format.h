// Number and text formats of the text words: a printf-style format with one
// conversion, read by our own parser, and the currency form.
#pragma once
#include <string>
#include <string_view>

namespace moruka {

enum class FormatFault {
  None,
  Grammar,   // malformed, unknown conversion, more than one conversion, "*"
  Refused,   // conversions that write or expose memory (%n, %p)
  TooLarge,  // width or precision past the cap
};

// Widths and precisions above this are refused as too large.
inline constexpr int kMaxFormatField = 4096;

// Formats value with fmt: "%%" is a percent sign; at most one conversion
// "%[flags][width][.precision][length]letter", the letter choosing how the
// value is read: d i u o x X c (integer), e E f F g G a A (number),
// m (money: "\" and thousands separators, 0 decimals unless a precision is
// given), s (text; the precision never cuts a double-byte character).
FormatFault FormatValue(std::string_view fmt, std::string_view value, std::string& out);

// The number of the text with thousands separators: two decimals when the
// text contains ".", none otherwise; the value is first held to 4 decimals.
std::string CurrencyText(std::string_view value);

}  // namespace moruka
