// Helpers shared by the number, date and table words: integer texts and the
// random generator.
//
// An integer text is an optional sign followed by decimal digits, or
// hexadecimal digits after "$" or "0x" (blanks around it are ignored);
// anything else is not one, and the words then use their stated default.
//
// The random generator is the linear congruence seed' = seed * 134775813 + 1
// (mod 2^32), one per process (the process runs one interpreter). An integer
// below n is the high half of seed' * n; a real number is seed' / 2^32. The
// first seed comes from the clock; 乱数初期化 sets it.
#pragma once
#include <cstdint>
#include <string_view>

namespace moruka {

// Reads an integer text. False when the text is not one (or does not fit in 64 bits).
bool ReadIntegerText(std::string_view text, int64_t& out);
// The integer text as a 32-bit value, or def when it is not one or does not fit.
int IntegerTextOr(std::string_view text, int def);

// A number held as a 64-bit float: values beyond its range become infinite
// explicitly (a plain conversion of them would be undefined).
double NumberToDouble(long double v);

uint32_t RandomSeed();
void SetRandomSeed(uint32_t seed);
void SeedRandomFromClock();
// An integer from 0 to n - 1; 0 when n is not positive.
int RandomBelow(int n);
// A real number with 0 <= x < 1.
long double RandomReal();

}  // namespace moruka
