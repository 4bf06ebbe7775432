// Shift-JIS literals written in UTF-8 sources.
//
// Every source file is UTF-8 and every target is compiled alike (no
// -fexec-charset), so a plain literal "…" is UTF-8 wherever it is compiled
// and Qt takes it as it is. The runtime's own texts are CP932: write them
// "…"_sj. The suffix converts the literal at compile time through the table
// of glibc iconv (the same bytes `iconv -t CP932` gives); a character outside
// CP932 is a compile error. The result is a reference to a constant array,
// so it decays to `const char*` and `sizeof` counts its CP932 bytes.
#pragma once
#include <cstddef>
#include <utility>

namespace moruka::sjis_literal {

struct Pair {
  unsigned short unicode, cp932;
};
inline constexpr Pair kTable[] = {
#include "base/cp932_table.inc"
};
inline constexpr std::size_t kTableSize = sizeof(kTable) / sizeof(kTable[0]);

template <std::size_t N>
struct Utf8Text {
  char bytes[N];
  constexpr Utf8Text(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
};

constexpr unsigned Cp932Code(unsigned cp) {
  if (cp < 0x80) return cp;
  std::size_t lo = 0, hi = kTableSize;
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (kTable[mid].unicode < cp)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < kTableSize && kTable[lo].unicode == cp) return kTable[lo].cp932;
  throw "a character of this literal has no CP932 code";
}

// Writes the CP932 bytes of s to out (when given) and returns their count.
// Bytes that do not form UTF-8 (escapes such as "\x81") pass unchanged.
template <std::size_t N>
constexpr std::size_t Encode(const Utf8Text<N>& s, char* out) {
  std::size_t n = 0;
  auto put = [&](unsigned char b) {
    if (out) out[n] = static_cast<char>(b);
    ++n;
  };
  for (std::size_t i = 0; i + 1 < N;) {
    unsigned char c = static_cast<unsigned char>(s.bytes[i]);
    std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 0;
    bool whole = len > 0 && i + len < N;
    for (std::size_t k = 1; whole && k < len; ++k) whole = (static_cast<unsigned char>(s.bytes[i + k]) & 0xC0) == 0x80;
    if (!whole) {
      put(c);
      ++i;
      continue;
    }
    unsigned cp = len == 1 ? c : len == 2 ? (c & 0x1Fu) : (c & 0x0Fu);
    for (std::size_t k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(s.bytes[i + k]) & 0x3Fu);
    i += len;
    unsigned code = Cp932Code(cp);
    if (code > 0xFF) put(static_cast<unsigned char>(code >> 8));
    put(static_cast<unsigned char>(code & 0xFF));
  }
  return n;
}

template <std::size_t M>
struct Bytes {
  char data[M];
};

template <Utf8Text S>
struct Converted {
  static constexpr std::size_t size = Encode(S, nullptr);
  static constexpr Bytes<size + 1> Make() {
    Bytes<size + 1> r{};
    Encode(S, r.data);
    return r;
  }
  static constexpr Bytes<size + 1> value = Make();
};

}  // namespace moruka::sjis_literal

// "…"_sj: the literal's CP932 bytes, NUL-terminated. The literal arrives as
// a pack of chars (the GNU form both g++ and clang++ take): clang 14 crashes
// printing a class-type template argument in its constant-evaluation notes.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#ifdef __clang__
#pragma clang diagnostic ignored "-Wgnu-string-literal-operator-template"
#endif
namespace moruka::sjis_literal {
// The converted bytes as a plain constant array, which the compiler can see
// through (strlen and comparisons against it fold at compile time).
template <typename Conv, typename Seq>
struct PlainArray;
template <typename Conv, std::size_t... I>
struct PlainArray<Conv, std::index_sequence<I...>> {
  static constexpr char data[sizeof...(I)] = {Conv::value.data[I]...};
};
}  // namespace moruka::sjis_literal

template <typename C, C... Cs>
constexpr const auto& operator""_sj() {
  using namespace moruka::sjis_literal;
  using Conv = Converted<Utf8Text<sizeof...(Cs) + 1>({Cs..., 0})>;
  return PlainArray<Conv, std::make_index_sequence<Conv::size + 1>>::data;
}
#pragma GCC diagnostic pop
