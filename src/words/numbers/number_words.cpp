// Numbers, dates and times: arithmetic on variables, expressions given as
// text, 32-bit integer and bit operations, rounding, mathematical functions,
// random numbers, and the date and time words.
//
// Every floating result passes CheckedNumber (NaN and infinity become the
// arithmetic faults); every conversion to an integer is range-checked first.
#include <time.h>

#include <cmath>
#include <cstdio>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/dictionary.h"
#include "core/faults.h"
#include "core/word_api.h"
#include "words/numbers/date_calc.h"
#include "words/numbers/number_text.h"
#include "words/word_families.h"

namespace moruka {

namespace {

constexpr Num kPi = 3.141592653589793238462643383279502884L;

// Sets それ with an explicit tag.
void SetTagged(Interp& in, std::string value, const std::string& tag) {
  Sore(in).Value = std::move(value);
  Sore(in).Tag = tag;
  // The value, its tag and the interpreter's last kind are set together, so later words see the
  // kind of this result.
  SetLastKind(in, tag);
}

void SetInteger(Interp& in, long long v) { SetTagged(in, IntText(v), kTagNumber); }

// Truncates toward zero before the range-checked conversion: "-3.7" gives -3.
int Int32Of(const std::string& text) { return ToInt32(std::trunc(TextToNumber(text))); }

struct TwoArgs {
  std::string first, second;
};

// The two arguments of a two-item word, the second evaluated first.
TwoArgs ReadTwo(Interp& in, const THashNode& w) {
  Args a(in, w);
  TwoArgs t;
  t.second = a.Text(1);
  t.first = a.Text(0);
  return t;
}

// ---- arithmetic on variables ----

// The first argument of 足す, 引く, 掛ける, 割る: the variable it names, or
// its value when it names no variable.
struct Target {
  THashNode* var = nullptr;
  std::string value;
};

// Without a variable the term is only evaluated. Store then changes nothing but それ.
Target ReadTarget(Interp& in, const std::string& raw) {
  Target t;
  THashNode* v = FindWord(in, raw);
  if (v && v->Kind == kVariable) {
    t.var = v;
    t.value = v->Value;
  } else {
    t.value = EvaluateTerm(in, raw);
  }
  return t;
}

void Store(Interp& in, Target& t, const std::string& value, const std::string& tag) {
  // Only a variable target is written. それ always receives the result.
  if (t.var) {
    t.var->Value = value;
    t.var->Tag = tag;
  }
  SetTagged(in, value, tag);
}

// A whole number written plainly (digits, a leading "-", under 10^15): its
// sum with another such number is exact and prints as digits.
bool PlainWholeNumber(const std::string& text, long long& out) {
  // "-" alone has 0 digits and fails. "007" reads as 7. "+5", "1.0" and "1e3" fail, so such texts
  // take the general path.
  const std::size_t digits = text.size() - (!text.empty() && text[0] == '-');
  if (digits == 0 || digits > 15) return false;
  long long n = 0;
  for (std::size_t i = text.size() - digits; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    n = n * 10 + (text[i] - '0');
  }
  out = text[0] == '-' ? -n : n;
  return true;
}

// A variable holding a whole number plus a whole number stays a whole
// number: no text is made for either (a counter in a loop).
bool AddWhole(Interp& in, THashNode* var, const std::string& amount) {
  long long n, base;
  if (!var || !PlainWholeNumber(amount, n)) return false;
  // An integer already held by the value is used directly, without making or parsing its text.
  if (var->Value.HasInteger())
    base = var->Value.Integer();
  else if (!PlainWholeNumber(var->Value.str(), base))
    return false;
  const long long sum = base + n;
  // The sum must stay under 15 digits, so it is again a plain whole number. 999999999999999 + 1
  // falls back to the general path.
  if (sum <= -1000000000000000LL || sum >= 1000000000000000LL) return false;
  var->Value.SetInteger(sum);
  var->Tag = kTagNumber;
  Sore(in).Value.SetInteger(sum);
  Sore(in).Tag = kTagNumber;
  SetLastKind(in, kTagNumber);
  return true;
}

void Add(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string amount = a.Text(1);
  // The kind recorded after the amount is read decides: a number is added arithmetically, any
  // other kind is joined as text, and the variable takes that kind.
  std::string tag = LastKind(in);
  if (tag == kTagNumber) {
    THashNode* v = FindWord(in, a.Raw(0));
    if (v && v->Kind == kVariable && AddWhole(in, v, amount)) return;
  }
  Target t = ReadTarget(in, a.Raw(0));
  if (tag == kTagNumber)
    Store(in, t, FormatNumber(CheckedNumber(TextToNumber(t.value) + TextToNumber(amount))), kTagNumber);
  else
    Store(in, t, t.value + amount, tag);
}

void Subtract(Interp& in, THashNode& w) {
  Args a(in, w);
  Num amount = a.Number(1);
  Target t = ReadTarget(in, a.Raw(0));
  Store(in, t, FormatNumber(CheckedNumber(TextToNumber(t.value) - amount)), kTagNumber);
}

void Multiply(Interp& in, THashNode& w) {
  Args a(in, w);
  Num amount = a.Number(1);
  Target t = ReadTarget(in, a.Raw(0));
  Store(in, t, FormatNumber(CheckedNumber(TextToNumber(t.value) * amount)), kTagNumber);
}

Num Divide(Num a, Num b) {
  // 0/0 and NaN/0 raise the invalid operation fault; any other x/0 raises float division by zero.
  if (b == 0) RaisePlain(a == 0 || std::isnan(a) ? fault::kInvalidOp : fault::kFloatDivZero);
  return CheckedNumber(a / b);
}

void DivideWord(Interp& in, THashNode& w) {
  Args a(in, w);
  Num divisor = a.Number(1);
  Target t = ReadTarget(in, a.Raw(0));
  Store(in, t, FormatNumber(Divide(TextToNumber(t.value), divisor)), kTagNumber);
}

// ---- expressions and integers ----

void Calculate(Interp& in, THashNode& w) {
  // Full-width characters are converted first. Any std::exception from evaluation gives an empty
  // result instead of a fault.
  std::string text = ToHalfWidthText(Args(in, w).Text(0));
  std::string result;
  try {
    result = EvaluateExpression(in, text);
  } catch (const std::exception&) {
    result.clear();
  }
  SetResultText(in, std::move(result));
}

void Mod(Interp& in, THashNode& w) {
  TwoArgs t = ReadTwo(in, w);
  int a = Int32Of(t.first), b = Int32Of(t.second);
  if (b == 0) RaisePlain(fault::kIntDivZero);
  // C++ % takes the sign of the dividend: -7 MOD 3 gives -1.
  SetInteger(in, b == -1 ? 0 : a % b);  // INT_MIN % -1 would trap
}

void BitAnd(Interp& in, THashNode& w) {
  TwoArgs t = ReadTwo(in, w);
  int a = Int32Of(t.first), b = Int32Of(t.second);
  SetInteger(in, a & b);
}

void BitOr(Interp& in, THashNode& w) {
  TwoArgs t = ReadTwo(in, w);
  int a = Int32Of(t.first), b = Int32Of(t.second);
  SetInteger(in, a | b);
}

void BitXor(Interp& in, THashNode& w) {
  TwoArgs t = ReadTwo(in, w);
  int a = Int32Of(t.first), b = Int32Of(t.second);
  SetInteger(in, a ^ b);
}

// Logical, not bitwise: 0 gives 1, any other value gives 0.
void Not(Interp& in, THashNode& w) { SetInteger(in, Args(in, w).Int(0) == 0 ? 1 : 0); }

void ShiftRight(Interp& in, THashNode& w) {
  TwoArgs t = ReadTwo(in, w);
  int v = Int32Of(t.first), bits = Int32Of(t.second);
  // The shift is done unsigned, so zeros come in from the left: -1 SHR 28 gives 15. bits & 31
  // makes a count of 32 shift by 0.
  SetInteger(in, static_cast<int32_t>(static_cast<uint32_t>(v) >> (bits & 31)));
}

void ShiftLeft(Interp& in, THashNode& w) {
  TwoArgs t = ReadTwo(in, w);
  int v = Int32Of(t.first), bits = Int32Of(t.second);
  // 1 SHL 31 sets the sign bit and gives -2147483648.
  SetInteger(in, static_cast<int32_t>(static_cast<uint32_t>(v) << (bits & 31)));
}

void Hex(Interp& in, THashNode& w) {
  int v = Args(in, w).Int(0);
  char buf[16];
  // Formats the unsigned 32-bit pattern: 10 gives "0A", -1 gives "FFFFFFFF".
  std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(static_cast<uint32_t>(v)));
  SetTagged(in, buf, kTagNumber);
}

void Truncate(Interp& in, THashNode& w) { SetInteger(in, ToInt64(std::trunc(Args(in, w).Number(0)))); }

// nearbyint in the default rounding mode sends halves to even: 2.5 gives 2, 3.5 gives 4.
void Round(Interp& in, THashNode& w) { SetInteger(in, ToInt64(std::nearbyint(Args(in, w).Number(0)))); }

// x cut to n decimal places by the rounding function f. Powers of ten are
// exact up to 10^27, so a negative n divides by 10^-n rather than
// multiplying by an inexact 10^n (1250 to -2 places is 12.5 hundreds).
Num AtPlaces(Num x, int n, Num (*f)(Num)) {
  // A NaN or infinite x raises before any scaling.
  CheckedNumber(x);
  Num p = std::pow(10.0L, static_cast<Num>(n < 0 ? -static_cast<long long>(n) : n));
  if (n >= 0) {
    if (std::isinf(p)) return x;  // far below the last digit x has
    // 1.2345 to 2 places: p = 100, y = 123.45, truncated to 123, giving 1.23.
    Num y = x * p;
    // An x so large that scaling overflows has no digits at that place anyway, so it is returned
    // as is.
    if (std::isinf(y)) return x;
    return CheckedNumber(f(y) / p);
  }
  if (std::isinf(p)) return 0;  // far above x's first digit
  // 1250 to -2 places: 12.5 rounds to 12 (half to even), giving 1200.
  return CheckedNumber(f(x / p) * p);
}

Num TruncNum(Num v) { return std::trunc(v); }
Num RoundNum(Num v) { return std::nearbyint(v); }

void TruncatePlaces(Interp& in, THashNode& w) {
  TwoArgs t = ReadTwo(in, w);
  Num x = TextToNumber(t.first);
  int n = Int32Of(t.second);
  SetResultNumber(in, AtPlaces(x, n, TruncNum));
}

void RoundPlaces(Interp& in, THashNode& w) {
  TwoArgs t = ReadTwo(in, w);
  Num x = TextToNumber(t.first);
  int n = Int32Of(t.second);
  SetResultNumber(in, AtPlaces(x, n, RoundNum));
}

void Abs(Interp& in, THashNode& w) { SetResultNumber(in, std::fabs(Args(in, w).Number(0))); }

// The checked value is converted with a 32-bit range check, so a result beyond int raises.
void Ceil(Interp& in, THashNode& w) { SetInteger(in, ToInt32(std::ceil(CheckedNumber(Args(in, w).Number(0))))); }

void Floor(Interp& in, THashNode& w) { SetInteger(in, ToInt32(std::floor(CheckedNumber(Args(in, w).Number(0))))); }

void Frac(Interp& in, THashNode& w) {
  std::string t = ToHalfWidthText(Args(in, w).Text(0));
  std::size_t dot = t.find('.');
  // Works on the text, not the number: "3.14" gives "0.14", and a text with no '.' gives the empty
  // text.
  SetTagged(in, dot == std::string::npos ? std::string() : "0" + t.substr(dot), kTagNumber);
}

// Logarithms: a negative argument is an invalid operation, 0 a division by zero.
Num CheckedLog(
    Num x, Num (*f)(Num) = [](Num v) { return std::log(v); }) {
  // NaN is treated as an invalid operation, the same as a negative argument.
  if (x < 0 || std::isnan(x)) RaisePlain(fault::kInvalidOp);
  if (x == 0) RaisePlain(fault::kFloatDivZero);
  return f(x);
}

void Exp(Interp& in, THashNode& w) { SetResultNumber(in, std::exp(Args(in, w).Number(0))); }
void Ln(Interp& in, THashNode& w) { SetResultNumber(in, CheckedLog(Args(in, w).Number(0))); }
void Log2(Interp& in, THashNode& w) {
  SetResultNumber(in, CheckedLog(Args(in, w).Number(0), [](Num v) { return std::log2(v); }));
}
void Log10(Interp& in, THashNode& w) {
  SetResultNumber(in, CheckedLog(Args(in, w).Number(0), [](Num v) { return std::log10(v); }));
}

void Log(Interp& in, THashNode& w) {
  TwoArgs t = ReadTwo(in, w);
  Num base = TextToNumber(t.first), x = TextToNumber(t.second);
  // ln x / ln base. A base of 1 makes the divisor 0: LOG(1, 1) is 0/0, an invalid operation, and
  // LOG(1, 5) is a float division by zero.
  SetResultNumber(in, Divide(CheckedLog(x), CheckedLog(base)));
}

void Sqrt(Interp& in, THashNode& w) {
  Num x = Args(in, w).Number(0);
  if (x < 0) RaisePlain(fault::kInvalidOp);
  SetResultNumber(in, std::sqrt(x));
}

void Power(Interp& in, THashNode& w) {
  TwoArgs t = ReadTwo(in, w);
  Num l = TextToNumber(t.first), r = TextToNumber(t.second);
  // Any number to the power 0 gives 1, including 0 POWER 0.
  if (r == 0) {
    SetResultNumber(in, 1);
    return;
  }
  // 0 to a negative power raises instead of giving infinity.
  if (l == 0 && r < 0) RaisePlain(fault::kInvalidOp);
  SetResultNumber(in, std::pow(l, r));
}

void Hypot(Interp& in, THashNode& w) {
  TwoArgs t = ReadTwo(in, w);
  Num x = TextToNumber(t.first), y = TextToNumber(t.second);
  SetResultNumber(in, std::hypot(x, y));
}

void Sin(Interp& in, THashNode& w) { SetResultNumber(in, std::sin(CheckedNumber(Args(in, w).Number(0)))); }
void Cos(Interp& in, THashNode& w) { SetResultNumber(in, std::cos(CheckedNumber(Args(in, w).Number(0)))); }
void Tan(Interp& in, THashNode& w) { SetResultNumber(in, std::tan(CheckedNumber(Args(in, w).Number(0)))); }
void ArcSin(Interp& in, THashNode& w) { SetResultNumber(in, std::asin(Args(in, w).Number(0))); }
void ArcCos(Interp& in, THashNode& w) { SetResultNumber(in, std::acos(Args(in, w).Number(0))); }
void ArcTan(Interp& in, THashNode& w) { SetResultNumber(in, std::atan(Args(in, w).Number(0))); }

void CycleToRad(Interp& in, THashNode& w) { SetResultNumber(in, Args(in, w).Number(0) * 2 * kPi); }
void DegToRad(Interp& in, THashNode& w) { SetResultNumber(in, Args(in, w).Number(0) * kPi / 180); }
void GradToRad(Interp& in, THashNode& w) { SetResultNumber(in, Args(in, w).Number(0) * kPi / 200); }
void RadToCycle(Interp& in, THashNode& w) { SetResultNumber(in, Args(in, w).Number(0) / (2 * kPi)); }
void RadToDeg(Interp& in, THashNode& w) { SetResultNumber(in, Args(in, w).Number(0) * 180 / kPi); }
void RadToGrad(Interp& in, THashNode& w) { SetResultNumber(in, Args(in, w).Number(0) * 200 / kPi); }

// ---- random numbers ----

void Random(Interp& in, THashNode& w) { SetInteger(in, RandomBelow(in, IntegerTextOr(Args(in, w).Text(0), 100))); }

void Rnd(Interp& in, THashNode&) { SetResultNumber(in, RandomReal(in)); }

void Randomize(Interp& in, THashNode& w) {
  // Only -1 reseeds from the clock. Other negatives become their 32-bit pattern: -2 gives
  // 4294967294.
  int seed = Args(in, w).Int(0);
  if (seed == -1)
    SeedRandomFromClock(in);
  else
    SetRandomSeed(in, static_cast<uint32_t>(seed));
}

// ---- dates and times ----

void Now(Interp& in, THashNode&) { SetResultText(in, FormatTime(NowLocal())); }

void Today(Interp& in, THashNode&) { SetResultText(in, FormatDate(NowLocal())); }

// A text shown inside a message: long ones are cut.
std::string Shown(const std::string& text) {
  if (text.size() <= 256) return text;
  // CharSafeCut keeps a two-byte character from being split at byte 256.
  return text.substr(0, CharSafeCut(text, 256)) + "...";
}

TDateTime WeekdayArg(Interp& in, const THashNode& w) {
  std::string text = Args(in, w).Text(0);
  TDateTime t;
  if (!ParseDateTime(text, t)) RaiseError("\"%s\"命令の引数に誤りがあります。：年月日の取得に失敗"_sj, {Shown(text)});
  return t;
}

void Weekday(Interp& in, THashNode& w) {
  static const char* kNames[] = {"日"_sj, "月"_sj, "火"_sj, "水"_sj, "木"_sj, "金"_sj, "土"_sj};
  // WeekdayNumber is 1..7, so the index is 0..6, from 日 (Sunday) to 土 (Saturday).
  SetResultText(in, kNames[WeekdayNumber(WeekdayArg(in, w)) - 1]);
}

void WeekdayNumberWord(Interp& in, THashNode& w) { SetInteger(in, WeekdayNumber(WeekdayArg(in, w))); }

TDateTime DateArg(const std::string& text) {
  TDateTime t;
  if (!ParseDateTime(text, t)) RaiseError("\"%s\"は正しい日時ではありません。"_sj, {Shown(text)});
  return t;
}

void CheckOffset(OffsetResult r) {
  if (r == OffsetResult::Range) RaiseError(fault::kRange);
  if (r == OffsetResult::OutOfCalendar) RaiseError("日付が範囲(0001/01/01～9999/12/31)を超えました。"_sj);
}

void AddDate(Interp& in, THashNode& w) {
  TwoArgs a = ReadTwo(in, w);
  TDateTime t = DateArg(a.first);
  CheckOffset(AddDateOffset(t, a.second));
  SetResult(in, FormatDate(t), kTagText);
}

void AddTime(Interp& in, THashNode& w) {
  TwoArgs a = ReadTwo(in, w);
  TDateTime t = DateArg(a.first);
  CheckOffset(AddTimeOffset(t, a.second));
  SetResult(in, FormatTime(t), kTagText);
}

// The two moments of 日数差 and 秒差: first minus second in milliseconds.
int64_t MomentDifference(Interp& in, const THashNode& w) {
  TwoArgs t = ReadTwo(in, w);
  TDateTime a, b;
  if (!ParseDateTime(t.first, a) || !ParseDateTime(t.second, b)) RaiseError("日時の指定が不正です。"_sj);
  return DiffMs(a, b);
}

// Division truncates toward zero: 36 hours gives 1, and -36 hours gives -1.
void DayDifference(Interp& in, THashNode& w) { SetInteger(in, MomentDifference(in, w) / kMsPerDay); }

void SecondDifference(Interp& in, THashNode& w) {
  // Seconds are rounded half to even, then range-checked into 32 bits, so a difference of more
  // than about 68 years raises.
  SetInteger(in, ToInt32(static_cast<Num>(RoundedSeconds(MomentDifference(in, w)))));
}

void SystemTime(Interp& in, THashNode&) {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Milliseconds of the monotonic clock, wrapping mod 2^32, about every 49.7 days.
  uint32_t ms =
      static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000));
  SetInteger(in, ms);
}

void Wareki(Interp& in, THashNode& w) {
  std::string text = Args(in, w).Text(0);
  TDateTime t;
  if (!ParseDateTime(text, t))
    RaiseError("\"%s\"命令の引数に誤りがあります。日付に変換出来ません。"_sj, {WordName(in, w)});
  SetResultText(in, ToWareki(t));
}

}  // namespace

namespace {
// Some routines have several names, e.g. 整数, INT and TRUNC all map to Truncate.
const WordDef kWords[] = {
    {"足す"_sj, Add},
    {"引く"_sj, Subtract},
    {"掛ける"_sj, Multiply},
    {"割る"_sj, DivideWord},
    {"計算"_sj, Calculate},
    {"MOD"_sj, Mod},
    {"AND"_sj, BitAnd},
    {"OR"_sj, BitOr},
    {"XOR"_sj, BitXor},
    {"NOT"_sj, Not},
    {"SHR"_sj, ShiftRight},
    {"SHL"_sj, ShiftLeft},
    {"HEX"_sj, Hex},
    {"整数"_sj, Truncate},
    {"INT"_sj, Truncate},
    {"TRUNC"_sj, Truncate},
    {"ROUND"_sj, Round},
    {"切り捨て"_sj, TruncatePlaces},
    {"四捨五入"_sj, RoundPlaces},
    {"ABS"_sj, Abs},
    {"CEIL"_sj, Ceil},
    {"FLOOR"_sj, Floor},
    {"FRAC"_sj, Frac},
    {"EXP"_sj, Exp},
    {"LN"_sj, Ln},
    {"LOG2"_sj, Log2},
    {"LOG10"_sj, Log10},
    {"LOG"_sj, Log},
    {"SQRT"_sj, Sqrt},
    {"POWER"_sj, Power},
    {"HYPOT"_sj, Hypot},
    {"サイン"_sj, Sin},
    {"コサイン"_sj, Cos},
    {"タンジェント"_sj, Tan},
    {"ARCSIN"_sj, ArcSin},
    {"ARCCOS"_sj, ArcCos},
    {"ARCTAN"_sj, ArcTan},
    {"サイクルからラジアン"_sj, CycleToRad},
    {"度からラジアン"_sj, DegToRad},
    {"グラードからラジアン"_sj, GradToRad},
    {"ラジアンからサイクル"_sj, RadToCycle},
    {"ラジアンから度"_sj, RadToDeg},
    {"ラジアンからグラード"_sj, RadToGrad},
    {"乱数"_sj, Random},
    {"RND"_sj, Rnd},
    {"乱数初期化"_sj, Randomize},
    {"今"_sj, Now},
    {"今日"_sj, Today},
    {"曜日"_sj, Weekday},
    {"曜日を数値で得る"_sj, WeekdayNumberWord},
    {"日付加算"_sj, AddDate},
    {"時間加算"_sj, AddTime},
    {"日数差"_sj, DayDifference},
    {"秒差"_sj, SecondDifference},
    {"システム時間"_sj, SystemTime},
    {"和暦に変換"_sj, Wareki},
};
}  // namespace

const WordFamily kNumberFamily{"numbers", kWords, kNoState, kComputeOnly};

}  // namespace moruka
