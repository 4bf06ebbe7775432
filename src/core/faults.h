// Runtime fault messages (CP932: include only from the core and word families).
#pragma once
#include "base/sjis_literal.h"

namespace moruka {
// Runtime fault messages.
namespace fault {
inline constexpr const char* kRange = "範囲チェックエラー"_sj;
inline constexpr const char* kIntOverflow = "整数のオーバーフロー"_sj;
inline constexpr const char* kIntDivZero = "ゼロによる除算"_sj;
inline constexpr const char* kInvalidOp = "不正な浮動小数点数演算命令"_sj;
inline constexpr const char* kFloatDivZero = "0 による浮動小数点数除算"_sj;
inline constexpr const char* kFloatOverflow = "浮動小数点数のオーバーフロー"_sj;
inline constexpr const char* kFloatUnderflow = "浮動小数点数のアンダーフロー"_sj;
}  // namespace fault
}  // namespace moruka
