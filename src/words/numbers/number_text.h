// Helpers shared by the number, date and table words: integer texts and the
// random generator.
//
// An integer text is an optional sign followed by decimal digits, or
// hexadecimal digits after "$" or "0x" (blanks around it are ignored);
// anything else is not one, and the words then use their stated default.
//
// The random generator is the linear congruence seed' = seed * 134775813 + 1
// (mod 2^32), one per run (part of the run's state, so a new run never draws
// the sequence an earlier one seeded). An integer
// below n is the high half of seed' * n; a real number is seed' / 2^32. The
// first seed comes from the clock; 乱数初期化 sets it.
#pragma once
#include <cstdint>
#include <string_view>

namespace moruka {

class Interp;

// Reads an integer text. False when the text is not one (or does not fit in 64 bits).
bool ReadIntegerText(std::string_view text, int64_t& out);
// The integer text as a 32-bit value, or def when it is not one or does not fit.
int IntegerTextOr(std::string_view text, int def);

// A number held as a 64-bit float: values beyond its range become infinite
// explicitly (a plain conversion of them would be undefined).
double NumberToDouble(long double v);

void SetRandomSeed(Interp& in, uint32_t seed);
void SeedRandomFromClock(Interp& in);
// An integer from 0 to n - 1; 0 when n is not positive.
int RandomBelow(Interp& in, int n);
// A real number with 0 <= x < 1.
long double RandomReal(Interp& in);

}  // namespace moruka
