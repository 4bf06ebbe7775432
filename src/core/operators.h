// The evaluator's operands and operators, shared by the expression reader
// and the compiled plans (core/plan.cpp), so both compute alike.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace moruka {

using Num = long double;

// An operand: its text and its number, each changed only by the operators
// that work on it (so 1+2&3 is the text "13"), and which of them it is.
struct TStrNum {
  std::string text;
  Num number = 0;
  bool isNumber = false;
};

// Operator levels, loosest first.
enum OperatorLevel : uint8_t { kLevelLogic, kLevelComparison, kLevelAdditive, kLevelMultiplicative };

enum class BinaryOp : uint8_t {
  kMul,
  kDiv,
  kMod,
  kPow,
  kAdd,
  kSub,
  kConcat,
  kEqual,
  kNotEqual,
  kLess,
  kGreater,
  kGreaterEqual,
  kLessEqual,
  kTextEqual,
  kNumberEqual,
  kAnd,
  kOr,
};

// Characters that join into a two-character operator token (<=, &&, ||).
inline bool IsPairChar(unsigned char c) { return c == '&' || c == '<' || c == '=' || c == '>' || c == '|'; }

// The operator a token names at a level; false when it is none there.
bool OperatorAt(std::string_view token, OperatorLevel level, BinaryOp& op);
// l = l op r, as the evaluator computes it (arithmetic faults raise).
void ApplyOperator(BinaryOp op, TStrNum& l, const TStrNum& r);
// A term's text with "-" put in front, or its leading "-" taken off.
std::string Negate(const std::string& s);

}  // namespace moruka
