// The expression evaluator: infix arithmetic, concatenation, comparison and
// logic over operands that carry both a text and a number form.
//
// Recursive descent with one token of look-ahead, straight on the script
// text. Four levels, loosest first: && ||; comparisons; + - &; * / % ^.
// An operator changes only one form of its left operand, so 1+2&3 is the
// text 13. Results leave as text with the tag "e" (number) or "s" (text).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/faults.h"
#include "core/interp.h"
#include "core/operators.h"

namespace moruka {

// ---- numbers ----

Num CheckedNumber(Num v) {
  if (std::isnan(v)) RaisePlain(fault::kInvalidOp);
  if (std::isinf(v)) RaisePlain(fault::kFloatOverflow);
  return v;
}

int ToInt32(Num v) {
  if (std::isnan(v) || v >= 2147483648.0L || v <= -2147483649.0L) RaisePlain(fault::kRange);
  return static_cast<int>(v);
}

int64_t ToInt64(Num v) {
  if (std::isnan(v) || v >= 9223372036854775808.0L || v < -9223372036854775808.0L) RaisePlain(fault::kInvalidOp);
  return static_cast<int64_t>(v);
}

namespace {

// "$" and at most 8 hexadecimal digits, read as a signed 32-bit value.
bool ParseHex(std::string_view s, int32_t& out) {
  if (s.size() < 2 || s.size() > 9 || s[0] != '$') return false;
  uint32_t v = 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    int d = HexDigitValue(s[i]);
    if (d < 0) return false;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  out = static_cast<int32_t>(v);
  return true;
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number prefix: digits, and only after a "." the
// fraction and an optional exponent. With `upperExponent`, a capital "E"
// exponent is also taken after whole digits, so that numbers this runtime
// writes ("1E17") read back as themselves; "1e5" still reads as 1.
std::size_t DecimalPrefix(std::string_view s, std::size_t i, bool upperExponent = false) {
  std::size_t k = i;
  while (k < s.size() && IsDigit(s[k])) ++k;
  bool dot = k < s.size() && s[k] == '.';
  if (dot || (upperExponent && k > i && k < s.size() && s[k] == 'E')) {
    if (dot) ++k;
    while (k < s.size() && IsDigit(s[k])) ++k;
    if (k < s.size() && (s[k] == 'E' || s[k] == 'e')) {
      std::size_t e = k + 1;
      if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
      if (e < s.size() && IsDigit(s[e])) {
        while (e < s.size() && IsDigit(s[e])) ++e;
        k = e;
      }
    }
  }
  return k - i;
}

Num ParseDecimal(std::string_view s) {
  if (s.size() < 20) {
    char buf[32];
    std::memcpy(buf, s.data(), s.size());
    buf[s.size()] = 0;
    return std::strtold(buf, nullptr);
  }
  std::string tmp(s);
  return std::strtold(tmp.c_str(), nullptr);
}

bool NeedsHalfWidth(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return true;
  return false;
}

}  // namespace

// A plain decimal integer of at most 18 digits, optionally signed: the
// common case, read without the general parser.
static bool SmallInteger(std::string_view t, Num& out) {
  std::size_t i = 0;
  bool neg = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    neg = t[0] == '-';
    i = 1;
  }
  if (i >= t.size() || t.size() - i > 18) return false;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    unsigned d = static_cast<unsigned char>(t[i]) - '0';
    if (d > 9) return false;
    v = v * 10 + d;
  }
  out = static_cast<Num>(neg ? -v : v);
  return true;
}

Num TextToNumber(std::string_view text) {
  Num quick;
  if (SmallInteger(text, quick)) return quick;
  std::string_view t = text;
  while (!t.empty() && static_cast<unsigned char>(t.front()) <= 0x20) t.remove_prefix(1);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= 0x20) t.remove_suffix(1);
  if (t.empty()) return 0;
  std::string work;
  if (NeedsHalfWidth(text.substr(0, 254)) || t.find(',') != std::string_view::npos) {
    work = ToHalfWidthText(text.substr(0, CharSafeCut(text, 254)));
    std::string noComma;
    for (char c : work)
      if (c != ',') noComma += c;
    work = Trim(noComma);
    t = work;
  } else if (text.size() > 254) {
    work = Trim(text.substr(0, 254));
    t = work;
  }
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  if (t.empty()) return 0;
  if (t[0] == '$') {
    int32_t v;
    return ParseHex(t, v) ? static_cast<Num>(v) : 0;
  }
  std::size_t i = 0;
  bool neg = false;
  if (t[0] == '+' || t[0] == '-') {
    neg = t[0] == '-';
    i = 1;
  }
  std::size_t len = DecimalPrefix(t, i, true);
  if (len == 0 || (len == 1 && t[i] == '.')) return 0;
  Num v = ParseDecimal(t.substr(i, len));
  return neg ? -v : v;
}

std::string FormatNumber(Num v) {
  if (v == 0) return "0";
  if (v == std::floor(v) && std::fabs(v) < 1e15L) return IntText(static_cast<long long>(v));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15LG", v);
  // "1E+15" -> "1E15", "1E-05" -> "1E-5".
  std::string s = buf;
  std::size_t e = s.find('E');
  if (e == std::string::npos) return s;
  std::string mant = s.substr(0, e), exp = s.substr(e + 1);
  bool neg = !exp.empty() && exp[0] == '-';
  if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) exp.erase(0, 1);
  while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
  return mant + "E" + (neg ? "-" : "") + exp;
}

bool ParseIntegerText(std::string_view text, int64_t& out) {
  std::string_view t = text;
  if (t.empty()) return false;
  if (t[0] == '$') {
    int32_t v;
    if (!ParseHex(t, v)) return false;
    out = v;
    return true;
  }
  std::size_t i = 0;
  bool neg = false;
  if (t[0] == '+' || t[0] == '-') {
    neg = t[0] == '-';
    i = 1;
  }
  if (i >= t.size() || t.size() - i > 18) return false;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (!IsDigit(t[i])) return false;
    v = v * 10 + (t[i] - '0');
  }
  out = neg ? -v : v;
  return true;
}

// ---- number literals in script text ----

std::string Interp::ReadNumberLiteral(Pos& cur, bool& ok) {
  const std::string& t = *cur.text;
  std::size_t k = cur.off;
  std::string sign;
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) {
    if (t[k] == '-') sign = "-";
    ++k;
  }
  ok = true;
  if (k < t.size() && t[k] == '$') {
    std::size_t e = k + 1;
    while (e < t.size() && HexDigitValue(t[e]) >= 0) ++e;
    int32_t v = 0;
    if (!ParseHex(std::string_view(t).substr(k, e - k), v)) v = 0;
    cur.off = e;
    int64_t r = sign.empty() ? v : -static_cast<int64_t>(v);
    return IntText(r);
  }
  std::size_t len = DecimalPrefix(t, k);
  if (len == 0 || (len == 1 && t[k] == '.') || !IsDigit(t[k])) {
    ok = false;
    return std::string();
  }
  // "1." is the literal 1 followed by "."
  if (t[k + len - 1] == '.') --len;
  cur.off = k + len;
  return sign + t.substr(k, len);
}

// ---- the evaluator ----

namespace {

enum class Tok { Text, Number, Start, Op };

struct Evaluator {
  Interp& in;
  Pos& cur;
  std::string token;
  Tok kind = Tok::Start;

  void Next() {
    Tok prev = kind;
    in.SkipGaps(cur);
    unsigned char c = cur.ch();
    if (!cur.atEnd() && c == '(') {
      token = in.EvaluateExpressionOn(in.ReadParenGroupText(cur));
      kind = in.LastKind == kTagNumber ? Tok::Number : Tok::Text;
      return;
    }
    if (!cur.atEnd() && IsOperatorChar(c)) {
      kind = Tok::Op;
      token.assign(1, static_cast<char>(c));
      ++cur.off;
      if (!cur.atEnd() && IsPairChar(c) && IsPairChar(cur.ch())) {
        token += static_cast<char>(cur.ch());
        ++cur.off;
      }
      if (prev == Tok::Start || prev == Tok::Op) {
        if (token == "-") {
          Interp::DepthGuard guard(in);
          token = Negate(in.ReadTerm(cur));
          kind = Tok::Number;
        } else if (token == "+" && (cur.ch() == '$' || IsDigit(cur.ch())) && !cur.atEnd()) {
          token = in.ReadTerm(cur);
          kind = Tok::Number;
        }
      }
      return;
    }
    token = in.ReadTerm(cur);
    kind = in.LastKind == kTagNumber ? Tok::Number : Tok::Text;
  }

  TStrNum Operand() {
    if (kind == Tok::Op) RaiseError("演算子「"_sj + token + "」の位置が不正。"_sj);
    TStrNum v;
    v.text = token;
    v.isNumber = kind == Tok::Number;
    v.number = TextToNumber(token);
    Next();
    return v;
  }

  // One level: operands of the next tighter level joined by this level's operators.
  TStrNum Level(OperatorLevel level) {
    TStrNum l = level == kLevelMultiplicative ? Operand() : Level(static_cast<OperatorLevel>(level + 1));
    BinaryOp op;
    while (kind == Tok::Op && OperatorAt(token, level, op)) {
      Next();
      TStrNum r = level == kLevelMultiplicative ? Operand() : Level(static_cast<OperatorLevel>(level + 1));
      ApplyOperator(op, l, r);
    }
    return l;
  }

  TStrNum Logic() { return Level(kLevelLogic); }
};

}  // namespace

std::string Negate(const std::string& s) { return (!s.empty() && s[0] == '-') ? s.substr(1) : "-" + s; }

bool OperatorAt(std::string_view t, OperatorLevel level, BinaryOp& op) {
  struct Entry {
    const char* token;
    OperatorLevel level;
    BinaryOp op;
  };
  static constexpr Entry kOperators[] = {
      {"*", kLevelMultiplicative, BinaryOp::kMul},
      {"/", kLevelMultiplicative, BinaryOp::kDiv},
      {"%", kLevelMultiplicative, BinaryOp::kMod},
      {"^", kLevelMultiplicative, BinaryOp::kPow},
      {"+", kLevelAdditive, BinaryOp::kAdd},
      {"-", kLevelAdditive, BinaryOp::kSub},
      {"&", kLevelAdditive, BinaryOp::kConcat},
      {"=", kLevelComparison, BinaryOp::kEqual},
      {"<>", kLevelComparison, BinaryOp::kNotEqual},
      {"><", kLevelComparison, BinaryOp::kNotEqual},
      {"<", kLevelComparison, BinaryOp::kLess},
      {">", kLevelComparison, BinaryOp::kGreater},
      {">=", kLevelComparison, BinaryOp::kGreaterEqual},
      {"=>", kLevelComparison, BinaryOp::kGreaterEqual},
      {"<=", kLevelComparison, BinaryOp::kLessEqual},
      {"=<", kLevelComparison, BinaryOp::kLessEqual},
      {"=&", kLevelComparison, BinaryOp::kTextEqual},
      {"==", kLevelComparison, BinaryOp::kNumberEqual},
      {"&&", kLevelLogic, BinaryOp::kAnd},
      {"||", kLevelLogic, BinaryOp::kOr},
  };
  for (const Entry& e : kOperators) {
    if (e.level == level && t == e.token) {
      op = e.op;
      return true;
    }
  }
  return false;
}

void ApplyOperator(BinaryOp op, TStrNum& l, const TStrNum& r) {
  auto truth = [&l](bool b) {
    l.number = b ? 1 : 0;
    l.isNumber = true;
  };
  // Comparisons: by number when the right operand is one, else by text.
  auto order = [&] {
    if (r.isNumber) return l.number < r.number ? -1 : (l.number > r.number ? 1 : 0);
    int c = l.text.compare(r.text);
    return c < 0 ? -1 : (c == 0 ? 0 : 1);
  };
  switch (op) {
    case BinaryOp::kMul:
      l.number = CheckedNumber(l.number * r.number);
      break;
    case BinaryOp::kDiv:
      l.number = r.number == 0 ? 0 : CheckedNumber(l.number / r.number);
      break;
    case BinaryOp::kMod:
      if (r.number == 0) {
        l.number = 0;
      } else {
        int64_t a = ToInt64(std::trunc(l.number)), b = ToInt64(std::trunc(r.number));
        if (b == 0) RaisePlain(fault::kInvalidOp);
        l.number = (b == -1) ? 0 : static_cast<Num>(a % b);
      }
      break;
    case BinaryOp::kPow:
      if (r.number == 0)
        l.number = 1;
      else if (l.number == 0 && r.number < 0)
        RaisePlain(fault::kInvalidOp);
      else
        l.number = CheckedNumber(std::pow(l.number, r.number));
      break;
    case BinaryOp::kAdd:
      l.number = CheckedNumber(l.number + r.number);
      break;
    case BinaryOp::kSub:
      l.number = CheckedNumber(l.number - r.number);
      break;
    case BinaryOp::kConcat:
      l.text += r.text;
      l.isNumber = false;
      return;
    case BinaryOp::kTextEqual:
      return truth(l.text == r.text);
    case BinaryOp::kNumberEqual:
      return truth(l.number == r.number);
    case BinaryOp::kEqual:
      return truth(order() == 0);
    case BinaryOp::kNotEqual:
      return truth(order() != 0);
    case BinaryOp::kLess:
      return truth(order() < 0);
    case BinaryOp::kGreater:
      return truth(order() > 0);
    case BinaryOp::kGreaterEqual:
      return truth(order() >= 0);
    case BinaryOp::kLessEqual:
      return truth(order() <= 0);
    case BinaryOp::kAnd:
      return truth(l.number > 0 && r.number > 0);
    case BinaryOp::kOr:
      return truth(l.number > 0 || r.number > 0);
  }
  l.isNumber = true;
}

namespace {

// Runs one evaluation: the first token is read at the cursor, or given.
void RunEvaluation(Interp& in, Evaluator& ev, std::string& result) {
  TStrNum r = ev.Logic();
  if (ev.kind == Tok::Op) RaisePlain("計算結果が不正"_sj);
  if (r.isNumber) {
    result = FormatNumber(CheckedNumber(r.number));
    in.LastKind = kTagNumber;
  } else {
    result = std::move(r.text);
    in.LastKind = kTagText;
  }
}

// A failure is reported by the innermost expression it happened in; the
// expressions around that one pass the report on unchanged.
[[noreturn]] void WrapExpressionError(const std::string& inner, std::string_view expr) {
  RaiseExpressionError("計算式に誤りがあります。"_sj + EmbeddedMessage(inner) + QuoteInMessage(expr));
}

}  // namespace

void Interp::EvaluateExpression(Pos& cur, std::string& result) {
  std::size_t begin = cur.off;
  DepthGuard guard(*this);
  try {
    Evaluator ev{*this, cur, std::string(), Tok::Start};
    ev.Next();
    RunEvaluation(*this, ev, result);
  } catch (const EMoru& e) {
    if (e.failedExpression) throw;
    WrapExpressionError(e.message(), std::string_view(*cur.text).substr(std::min(begin, cur.size())));
  } catch (const EPlain& e) {
    WrapExpressionError(e.message(), std::string_view(*cur.text).substr(std::min(begin, cur.size())));
  }
}

// A term followed by an operator: the value read so far is the first operand
// and the evaluation goes on at the operator, in the term's own text. This is
// the group "(" value rest ")" without writing it out and reading it again;
// failures are reported as that group would report them.
std::string Interp::ContinueExpression(const std::string& value, const std::string& kind, Pos& cur) {
  DepthGuard guard(*this);
  const std::size_t restBegin = cur.off;
  std::string result;
  try {
    Evaluator ev{*this, cur, std::string(), Tok::Start};
    ev.token = value;
    ev.kind = kind == kTagNumber ? Tok::Number : Tok::Text;
    RunEvaluation(*this, ev, result);
  } catch (const std::exception& e) {
    const std::string* msg = nullptr;
    if (auto* m = dynamic_cast<const EMoru*>(&e))
      msg = m->failedExpression ? nullptr : &m->message();
    else if (auto* p = dynamic_cast<const EPlain*>(&e))
      msg = &p->message();
    if (!msg) throw;
    WrapExpressionError(*msg, (kind == kTagNumber ? value : QuoteValue(value)) +
                                  std::string(std::string_view(*cur.text).substr(restBegin)));
  }
  return result;
}

std::string Interp::EvaluateExpressionText(std::string_view text) {
  Pos cur(MakeText(std::string(text)), 0);
  std::string result;
  EvaluateExpression(cur, result);
  return result;
}

// Deeper groups than this are refused before they are evaluated.
constexpr int kMaxGroupDepth = 2000;

TextPtr Interp::ReadParenGroupText(Pos& cur) {
  SkipGaps(cur);
  return RememberedSlice(
      cur, kSliceGroup, [&] { return ReadParenGroup(cur); }, [](std::size_t, std::size_t) { return true; });
}

std::string Interp::EvaluateExpressionOn(const TextPtr& text) {
  std::string result;
  if (text->rememberCuts && PlannedValue(text, false, result)) return result;
  Pos cur(text, 0);
  EvaluateExpression(cur, result);
  return result;
}

std::string Interp::ReadParenGroup(Pos& cur) {
  SkipGaps(cur);
  const std::string& t = *cur.text;
  std::size_t open = cur.off;
  if (open >= t.size() || t[open] != '(') return std::string();
  int depth = 0;
  bool tooDeep = false;
  Pos scan = cur;
  while (scan.off < t.size()) {
    unsigned char c = scan.ch();
    if (IsLeadByte(c)) {
      scan.off += CharLen(t, scan.off);
    } else if (IsLiteralStart(c, scan.ch(1))) {
      ReadStringLiteral(scan);
    } else {
      if (c == '(') {
        // Groups nest in C++ when they are evaluated: refuse what cannot run,
        // once the scan shows the group closes at all (else it is unmatched).
        if (++depth > kMaxGroupDepth) tooDeep = true;
      } else if (c == ')' && --depth == 0) {
        if (tooDeep) RaiseError("実行が無限ループしている可能性があるので終了します。"_sj);
        cur.off = scan.off + 1;
        return t.substr(open + 1, scan.off - open - 1);
      }
      ++scan.off;
    }
  }
  RaiseError("\")\"が対応していません。"_sj);
}

}  // namespace moruka
