// Integer texts and the random generator.
#include "words/numbers/number_text.h"

#include <time.h>

#include <cmath>
#include <limits>

#include "base/sjis.h"
#include "core/dictionary.h"
#include "core/word_api.h"

namespace moruka {

namespace {

bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 0x20; }

uint32_t ClockSeed() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // Seconds times 1000 plus milliseconds, wrapping mod 2^32, then XORed with the nanoseconds so
  // that two reads within one millisecond still differ.
  return (static_cast<uint32_t>(ts.tv_sec) * 1000u + static_cast<uint32_t>(ts.tv_nsec / 1000000)) ^
         static_cast<uint32_t>(ts.tv_nsec);
}

// Held as interpreter state through State<Generator>, so each Interp has its own seed. The default
// member initializer draws the first seed from ClockSeed when the state is created.
struct Generator : FamilyState {
  uint32_t seed = ClockSeed();
  uint32_t Next() {
    // uint32_t arithmetic wraps, which gives the mod 2^32 of the congruence without an explicit
    // mask.
    seed = seed * 134775813u + 1u;
    return seed;
  }
};

Generator& Gen(Interp& in) { return State<Generator>(in); }

}  // namespace

bool ReadIntegerText(std::string_view t, int64_t& out) {
  while (!t.empty() && IsBlankByte(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsBlankByte(t.back())) t.remove_suffix(1);
  if (t.empty()) return false;
  bool neg = false;
  if (t[0] == '+' || t[0] == '-') {
    neg = t[0] == '-';
    t.remove_prefix(1);
  }
  int base = 10;
  if (!t.empty() && t[0] == '$') {
    base = 16;
    t.remove_prefix(1);
  } else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  }
  if (t.empty()) return false;
  uint64_t v = 0;
  for (char c : t) {
    int d = HexDigitValue(c);
    if (d < 0 || d >= base) return false;
    // Checks before multiplying, so v never wraps. One more decimal digit past 2^64-1 returns
    // false.
    if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  // "$FFFFFFFF" gives -1 and "-$10" gives -16. "$100000000" (9 digits) stays 4294967296, and
  // "$0FFFFFFFF" also has 9 digits, so it gives 4294967295.
  if (base == 16 && v <= 0xFFFFFFFFull && t.size() <= 8) {
    // Hexadecimal of up to 8 digits is a 32-bit pattern: $FFFFFFFF is -1.
    int64_t s = static_cast<int32_t>(static_cast<uint32_t>(v));
    out = neg ? -s : s;
    return true;
  }
  if (v > static_cast<uint64_t>(INT64_MAX)) return false;
  out = neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  return true;
}

int IntegerTextOr(std::string_view text, int def) {
  int64_t v;
  // "3000000000" is a valid integer text, but it is above INT32_MAX, so def is returned.
  if (!ReadIntegerText(text, v) || v < INT32_MIN || v > INT32_MAX) return def;
  return static_cast<int>(v);
}

double NumberToDouble(long double v) {
  if (std::isnan(v)) return std::numeric_limits<double>::quiet_NaN();
  if (v > static_cast<long double>(std::numeric_limits<double>::max())) return std::numeric_limits<double>::infinity();
  if (v < -static_cast<long double>(std::numeric_limits<double>::max()))
    return -std::numeric_limits<double>::infinity();
  return static_cast<double>(v);
}

void SetRandomSeed(Interp& in, uint32_t seed) { Gen(in).seed = seed; }
void SeedRandomFromClock(Interp& in) { Gen(in).seed = ClockSeed(); }

int RandomBelow(Interp& in, int n) {
  // The seed advances before n is checked, so a call with n <= 0 still uses up one value.
  uint32_t s = Gen(in).Next();
  if (n <= 0) return 0;
  // Scales the 32-bit value into 0..n-1: s = 0x80000000 with n = 10 gives (2^31 * 10) >> 32 = 5.
  return static_cast<int>((static_cast<uint64_t>(s) * static_cast<uint64_t>(n)) >> 32);
}

// The largest value, 0xFFFFFFFF / 2^32, is still below 1.
long double RandomReal(Interp& in) { return static_cast<long double>(Gen(in).Next()) / 4294967296.0L; }

}  // namespace moruka
