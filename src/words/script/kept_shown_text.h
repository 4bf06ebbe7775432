// 表示 in a console run before the window system starts: the texts are
// kept with the text style they were written in, so that when a window is
// made they are drawn as if they had been drawn at once. Nothing here needs
// the window system; the GUI library draws what is kept.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "base/export.h"
#include "core/dictionary.h"
#include "core/word_api.h"

namespace moruka {

// 表示 draws at most this many bytes of one text.
inline constexpr std::size_t kShownBytes = 4096;

// The variables the text style is made from (文字書体, 文字サイズ, 文字色),
// as texts.
struct TextStyleValues {
  std::string face, size, colour;
  bool operator==(const TextStyleValues&) const = default;
};
MORUKA_API TextStyleValues CurrentTextStyleValues(Interp& in);

// The texts are kept up to a bound; past it only how many lines each style
// wrote (they land far below the first window's picture anyway).
struct KeptShownTexts : FamilyState {
  struct Entry {
    TextStyleValues style;
    std::string text;  // cut to kShownBytes; empty when only counted
    std::size_t lines;
  };
  static constexpr std::size_t kKeptBytes = 256 * 1024;
  std::vector<Entry> entries;
  std::size_t keptBytes = 0;
};

// The lines 表示 draws of `text`: its first kShownBytes bytes split at CR LF,
// CR or LF, where a final line break adds no line and an empty text has none.
std::size_t ShownLineCount(const std::string& text);

void KeepShownText(Interp& in, const std::string& text);
// The run's kept texts, for the Qt module that draws them (a state the
// module shares is reached through its owner: see State<T>).
MORUKA_API KeptShownTexts& KeptShownTextsOf(Interp& in);

}  // namespace moruka
