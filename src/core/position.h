// Positions into program texts.
//
// A position is a shared, immutable text plus an offset. Program texts,
// copied block bodies and texts run by もるかする are shared pointers, so a
// position kept anywhere (the cursor, run-stack entries, label bodies, the
// error handler's resume point) keeps its text alive and can never dangle.
// Texts may hold NUL bytes: the end of a text is its size, never a NUL.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace moruka {

using TextPtr = std::shared_ptr<const std::string>;

inline TextPtr MakeText(std::string s) { return std::make_shared<const std::string>(std::move(s)); }

struct Pos {
  TextPtr text;
  std::size_t off = 0;

  Pos() = default;
  Pos(TextPtr t, std::size_t o) : text(std::move(t)), off(o) {}

  bool none() const { return !text; }
  bool atEnd() const { return off >= text->size(); }
  // Byte at off + k, or 0 past the end.
  unsigned char ch(std::size_t k = 0) const {
    std::size_t i = off + k;
    return i < text->size() ? static_cast<unsigned char>((*text)[i]) : 0;
  }
  std::string_view rest() const { return std::string_view(*text).substr(off); }
  bool startsWith(std::string_view s) const { return rest().substr(0, s.size()) == s; }
  std::size_t size() const { return text->size(); }
  bool operator==(const Pos& o) const { return text == o.text && off == o.off; }
};

}  // namespace moruka
