// Runtime fault messages (CP932: include only from the core and word families).
#pragma once

namespace moruka {
// Runtime fault messages.
namespace fault {
inline constexpr const char* kRange = "範囲チェックエラー";
inline constexpr const char* kIntOverflow = "整数のオーバーフロー";
inline constexpr const char* kIntDivZero = "ゼロによる除算";
inline constexpr const char* kInvalidOp = "不正な浮動小数点数演算命令";
inline constexpr const char* kFloatDivZero = "0 による浮動小数点数除算";
inline constexpr const char* kFloatOverflow = "浮動小数点数のオーバーフロー";
inline constexpr const char* kFloatUnderflow = "浮動小数点数のアンダーフロー";
}  // namespace fault
}  // namespace moruka
