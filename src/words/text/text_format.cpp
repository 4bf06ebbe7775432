// Formats of the text words. A script's format text never reaches the C
// library as it is: we read it, check it, and hand snprintf a format we
// built ourselves with a fixed length modifier for the one value.
#include "words/text/text_format.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "base/sjis.h"
#include "core/dictionary.h"
#include "core/faults.h"
#include "core/word_api.h"

namespace moruka {

namespace {

std::string Printf(const std::string& spec, auto value) {
  int n = std::snprintf(nullptr, 0, spec.c_str(), value);
  if (n < 0) return std::string();
  std::vector<char> buf(static_cast<std::size_t>(n) + 1);
  std::snprintf(buf.data(), buf.size(), spec.c_str(), value);
  return std::string(buf.data(), static_cast<std::size_t>(n));
}

// Inserts "," every three digits into the integral digits of a plain decimal.
std::string Group(const std::string& digits) {
  std::size_t dot = digits.find('.');
  std::string whole = digits.substr(0, dot), frac = dot == std::string::npos ? "" : digits.substr(dot);
  std::string out;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  return out + frac;
}

// |v| rounded half away from zero to `decimals` places, as plain digits.
std::string FixedDigits(Num v, int decimals) {
  Num scale = std::pow(10.0L, decimals);
  Num r = std::round(std::fabs(v) * scale) / scale;
  return Printf("%." + std::to_string(decimals) + "Lf", r);
}

// The value truncated to a 64-bit integer; past that range, the range error.
long long Int64Of(std::string_view value) {
  Num v = std::trunc(CheckedNumber(TextToNumber(value)));
  if (v >= 9223372036854775808.0L || v < -9223372036854775808.0L) RaisePlain(fault::kRange);
  return static_cast<long long>(v);
}

void Pad(std::string& s, int width, bool left, char fill = ' ') {
  if (width > 0 && s.size() < static_cast<std::size_t>(width)) {
    std::string pad(static_cast<std::size_t>(width) - s.size(), fill);
    s = left ? s + pad : pad + s;
  }
}

// One conversion of the value by `conv`, its flags and width already in
// `spec` ("%-8"), appended to `out`.
FormatFault Convert(char conv, const std::string& spec, int width, int precision, bool left, std::string_view value,
                    std::string& out) {
  switch (conv) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X': {
      long long v = Int64Of(value);
      out += Printf(spec + "ll" + conv, v);
      break;
    }
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A': {
      Num v = CheckedNumber(TextToNumber(value));
      out += Printf(spec + "L" + conv, v);
      break;
    }
    case 'm': {
      Num v = CheckedNumber(TextToNumber(value));
      std::string s = FixedDigits(v, precision < 0 ? 0 : precision);
      bool negative = v < 0 && s.find_first_not_of("0.") != std::string::npos;
      s = (negative ? "-\\" : "\\") + Group(s);
      Pad(s, width, left);
      out += s;
      break;
    }
    case 's': {
      std::string s(value);
      if (precision >= 0) s.resize(CharSafeCut(s, static_cast<std::size_t>(precision)));
      Pad(s, width, left);
      out += s;
      break;
    }
    case 'c': {
      long long code = Int64Of(value);
      if (code < 0 || code > 0xFFFF) return FormatFault::Grammar;
      std::string s;
      if (code > 0xFF) s += static_cast<char>(code >> 8);
      s += static_cast<char>(code & 0xFF);
      Pad(s, width, left);
      out += s;
      break;
    }
    case 'n':
    case 'p':
      return FormatFault::Refused;
    default:
      return FormatFault::Grammar;
  }
  return FormatFault::None;
}

}  // namespace

FormatFault FormatValue(std::string_view fmt, std::string_view value, std::string& out) {
  out.clear();
  // The value's kind comes from the whole format text, literal characters
  // included: "f" or "m" makes it a number, else "d" an integer, else a
  // text. A conversion of another kind does not fit it ("%x" of a text).
  enum class Kind { Number, Integer, Text };
  const Kind kind = fmt.find_first_of("fm") != std::string_view::npos ? Kind::Number
                    : fmt.find('d') != std::string_view::npos         ? Kind::Integer
                                                                      : Kind::Text;
  auto fits = [&](char conv) {
    if (std::string_view("diuoxXc").find(conv) != std::string_view::npos) return kind == Kind::Integer;
    if (std::string_view("eEfFgGaAm").find(conv) != std::string_view::npos) return kind == Kind::Number;
    if (conv == 's') return kind == Kind::Text;
    return true;
  };
  bool converted = false;
  for (std::size_t i = 0; i < fmt.size();) {
    if (fmt[i] != '%') {
      std::size_t len = CharLen(fmt, i);
      out.append(fmt.substr(i, len));
      i += len;
      continue;
    }
    ++i;
    if (i < fmt.size() && fmt[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    if (converted) return FormatFault::Grammar;
    converted = true;
    std::string flags;
    while (i < fmt.size() && (fmt[i] == '-' || fmt[i] == '+' || fmt[i] == ' ' || fmt[i] == '0' || fmt[i] == '#')) {
      if (flags.find(fmt[i]) == std::string::npos) flags += fmt[i];
      ++i;
    }
    auto number = [&](int& v) {
      v = -1;
      if (i < fmt.size() && fmt[i] == '*') return false;
      long long n = -1;
      while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
        n = (n < 0 ? 0 : n) * 10 + (fmt[i] - '0');
        if (n > kMaxFormatField) n = kMaxFormatField + 1;
        ++i;
      }
      v = static_cast<int>(n);
      return true;
    };
    int width, precision = -1;
    if (!number(width)) return FormatFault::Grammar;
    if (i < fmt.size() && fmt[i] == '.') {
      ++i;
      if (!number(precision)) return FormatFault::Grammar;
      if (precision < 0) precision = 0;
    }
    if (width > kMaxFormatField || precision > kMaxFormatField) return FormatFault::TooLarge;
    while (i < fmt.size() && (fmt[i] == 'h' || fmt[i] == 'l' || fmt[i] == 'L' || fmt[i] == 'q' || fmt[i] == 'j' ||
                              fmt[i] == 'z' || fmt[i] == 't'))
      ++i;
    if (i >= fmt.size()) return FormatFault::Grammar;
    char conv = fmt[i++];
    if (!fits(conv)) return FormatFault::Grammar;
    std::string spec = "%" + flags + (width >= 0 ? std::to_string(width) : "") +
                       (precision >= 0 ? "." + std::to_string(precision) : "");
    bool left = flags.find('-') != std::string::npos;
    if (FormatFault f = Convert(conv, spec, width, precision, left, value, out); f != FormatFault::None) return f;
  }
  return FormatFault::None;
}

std::string CurrencyText(std::string_view value) {
  Num v = CheckedNumber(TextToNumber(value));
  v = std::round(v * 10000.0L) / 10000.0L;  // held to 4 decimals
  int decimals = FindChar(value, ".") != std::string_view::npos ? 2 : 0;
  std::string digits = FixedDigits(v, decimals);
  bool negative = v < 0 && digits.find_first_not_of("0.") != std::string::npos;
  return (negative ? "-" : "") + Group(digits);
}

}  // namespace moruka
