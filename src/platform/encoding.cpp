// CP932 <-> UTF-8 through glibc iconv.
#include "platform/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace moruka {

namespace {

// Converts with iconv; an unconvertible input sequence of `bad_in` bytes is
// replaced by `replacement` and the conversion goes on.
std::string Convert(const char* to, const char* from, std::string_view in, std::string_view replacement,
                    std::size_t bad_in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  out.resize(in.size() * 3 + 16);
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  std::size_t used = 0;
  while (src_left > 0) {
    char* dst = out.data() + used;
    std::size_t dst_left = out.size() - used;
    std::size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    used = out.size() - dst_left;
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ or EINVAL: replace the offending bytes and go on.
    out.resize(std::max(out.size(), used + replacement.size() + 16));
    out.replace(used, replacement.size(), replacement);
    used += replacement.size();
    std::size_t skip = std::min(bad_in, src_left);
    src += skip;
    src_left -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(used);
  iconv_close(cd);
  return out;
}

bool HasNonAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return true;
  return false;
}

}  // namespace

std::string Utf8FromSjis(std::string_view sjis) {
  if (!HasNonAscii(sjis)) return std::string(sjis);
  return Convert("UTF-8", "CP932", sjis, "\xEF\xBF\xBD", 1);
}

std::string SjisFromUtf8(std::string_view utf8) {
  if (!HasNonAscii(utf8)) return std::string(utf8);
  // Skip one whole UTF-8 sequence on failure.
  return Convert("CP932", "UTF-8", utf8, "?", 1);
}

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    std::size_t n;
    if (c < 0x80) n = 1;
    else if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3;
    else if (c >= 0xF0 && c <= 0xF4) n = 4;
    else return false;
    if (i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    if (n == 3) {
      unsigned char c1 = s[i + 1];
      if (c == 0xE0 && c1 < 0xA0) return false;
      if (c == 0xED && c1 >= 0xA0) return false;
    } else if (n == 4) {
      unsigned char c1 = s[i + 1];
      if (c == 0xF0 && c1 < 0x90) return false;
      if (c == 0xF4 && c1 >= 0x90) return false;
    }
    i += n;
  }
  return true;
}

std::string ScriptTextFromFile(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    bytes.remove_prefix(3);
    return SjisFromUtf8(bytes);
  }
  if (HasNonAscii(bytes) && IsValidUtf8(bytes)) return SjisFromUtf8(bytes);
  return std::string(bytes);
}

}  // namespace moruka
