// Coordinate texts: points, rectangles and cell positions.
#include "words/numbers/coordinates.h"

#include <cstdlib>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/word_api.h"

namespace moruka {

// NaN (the only value for which v == v fails) gives 0. Values are clamped to ±32767 before the
// cast, so the int conversion always gets a value in range. Fractions truncate toward zero, so
// -2.7 gives -2.
int ClampCoordinate(long double v) {
  if (!(v == v)) return 0;
  if (v > kMaxCoordinate) return kMaxCoordinate;
  if (v < -kMaxCoordinate) return -kMaxCoordinate;
  return static_cast<int>(v);
}

int ClampSize(long double v) {
  // NaN and any negative size give 0, so a size is always 0..32767.
  if (!(v == v) || v < 0) return 0;
  return v > kMaxCoordinate ? kMaxCoordinate : static_cast<int>(v);
}

namespace {

// The inside of "(…)" or of one pair of backquotes; the text itself otherwise.
std::string CoordinateBody(const std::string& raw) {
  std::string t = Trim(raw);
  // Only one pair of backquotes is taken off, and the text inside is trimmed again.
  if (t.size() >= 2 && t.front() == '`' && t.back() == '`') t = Trim(t.substr(1, t.size() - 2));
  if (!t.empty() && t[0] == '(') {
    int depth = 0;
    // Steps by CharLen so that the second byte of a two-byte character is never read as a
    // parenthesis. The first ')' that brings the depth back to 0 ends the body, so "(1,(2))abc"
    // gives "1,(2)" and whatever follows is ignored.
    for (std::size_t i = 0; i < t.size(); i += CharLen(t, i)) {
      if (t[i] == '(')
        ++depth;
      else if (t[i] == ')' && --depth == 0)
        return t.substr(1, i - 1);
    }
    // With no matching ')' the rest after '(' is taken, so "(1,2" reads as "1,2".
    return t.substr(1);
  }
  return t;
}

// Splits at commas outside parentheses and quotes, by characters.
std::vector<std::string> SplitTopLevel(const std::string& s) {
  std::vector<std::string> out;
  int depth = 0;
  char quote = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); i += CharLen(s, i)) {
    char c = s[i];
    // Inside a quote, commas and parentheses are plain characters until the same quote character
    // closes it.
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '`') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  // The last part is always pushed. An empty body therefore gives one empty part, and "1,2," gives
  // a trailing empty part, both of which Numbers rejects.
  out.push_back(s.substr(start));
  return out;
}

bool IsNumberText(const std::string& v) {
  int64_t i = 0;
  char* end = nullptr;
  std::strtold(v.c_str(), &end);
  // Besides an integer text ("$1F"), any text that strtold consumes to its end counts, e.g.
  // "1.5e3". "1.5x" does not count.
  return ParseIntegerText(v, i) || (end != v.c_str() && *end == 0);
}

bool Numbers(Interp& in, const std::string& body, std::vector<long double>& out, bool numbersOnly) {
  for (const std::string& part : SplitTopLevel(body)) {
    if (Trim(part).empty()) return false;
    std::string v = Trim(EvaluateExpression(in, part));
    // An empty value always fails. A non-number value only fails with numbersOnly; otherwise
    // TextToNumber converts it.
    if (v.empty() || (numbersOnly && !IsNumberText(v))) return false;
    out.push_back(TextToNumber(v));
  }
  return true;
}

// A quoted text holding coordinates stands for them.
std::string CoordinateText(Interp& in, const std::string& raw) {
  std::string t = Trim(raw);
  if (!t.empty() && t[0] == '"') return EvaluateTerm(in, t);
  return t;
}

}  // namespace

bool ReadCoordinates(Interp& in, const std::string& text, std::vector<long double>& out, bool numbersOnly) {
  // Evaluation faults of either kind become a plain false, so callers can try another reading.
  try {
    return Numbers(in, CoordinateBody(CoordinateText(in, text)), out, numbersOnly);
  } catch (const EMoru&) {
    return false;
  } catch (const EPlain&) {
    return false;
  }
}

bool ReadPoint(Interp& in, const std::string& text, int& x, int& y) {
  std::vector<long double> v;
  if (!ReadCoordinates(in, text, v) || v.size() != 2) return false;
  x = ClampCoordinate(v[0]);
  y = ClampCoordinate(v[1]);
  return true;
}

std::vector<int> ReadRect(Interp& in, const std::string& text) {
  std::string t = Trim(text);
  // A name of a variable is replaced by its value before parsing, so a variable holding
  // "(0,0,10,10)" works.
  if (THashNode* w = FindWord(in, t); w && w->Kind == kVariable) t = w->Value;
  std::vector<long double> v;
  bool ok = false;
  try {
    ok = Numbers(in, CoordinateBody(CoordinateText(in, t)), v, false);
  } catch (const EMoru&) {
    ok = false;
  }
  if (!ok) RaiseError("座標の指定エラー"_sj);
  if (v.size() > 4) {
    std::string lines;
    for (long double n : v) lines += FormatNumber(n) + "\r\n";
    // Each number is listed on its own line in the message, e.g. five numbers give five
    // CRLF-terminated lines.
    RaiseError("座標の指定エラー。引数が多すぎます。\""_sj + lines + "\"");
  }
  std::vector<int> r(4, 0);
  // Missing entries keep their 0, so "(5,6)" gives {5,6,0,0}.
  for (std::size_t i = 0; i < v.size(); ++i) r[i] = ClampCoordinate(v[i]);
  return r;
}

void ReadPointArgument(Interp& in, const std::string& raw, int& x, int& y) {
  // The second try evaluates the term and reads its value. The error is raised only when both
  // readings fail.
  if (!ReadPoint(in, raw, x, y) && !ReadPoint(in, Trim(EvaluateTerm(in, raw)), x, y)) RaiseError("座標の指定エラー"_sj);
}

}  // namespace moruka
