// What 表示 wrote before the window system started.
#include "words/script/kept_shown_text.h"

#include <algorithm>

#include "base/sjis.h"

namespace moruka {

// A style variable that is not defined reads as the empty text, so two runs with no style set
// compare equal as styles.
TextStyleValues CurrentTextStyleValues(Interp& in) {
  auto value = [&](const char* name) {
    THashNode* w = FindWord(in, name);
    return w ? w->Value : std::string();
  };
  return {value("文字書体"_sj), value("文字サイズ"_sj), value("文字色"_sj)};
}

std::size_t ShownLineCount(const std::string& text) {
  // CR and LF never occur inside a double-byte character.
  const std::size_t end = CharSafeCut(text, kShownBytes);
  // An empty text draws no line, and the check also keeps text[end - 1] below in range.
  if (end == 0) return 0;
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\r') {
      ++breaks;
      // CR LF is one break, so the LF is skipped and not counted again.
      if (i + 1 < end && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      ++breaks;
    }
  }
  const bool endsWithBreak = text[end - 1] == '\n' || text[end - 1] == '\r';
  // For example, "a\r\nb\n" has two breaks and ends in one, so it draws 2 lines, and "a\nb" has
  // one break and also draws 2.
  return breaks + 1 - (endsWithBreak ? 1 : 0);
}

void KeepShownText(Interp& in, const std::string& text) {
  KeptShownTexts& kept = KeptShownTextsOf(in);
  TextStyleValues style = CurrentTextStyleValues(in);
  const std::size_t lines = ShownLineCount(text);
  // The bound is checked before adding, so the last kept entry may pass it. Each entry is charged
  // its cut text, its face text and 16 bytes.
  if (kept.keptBytes < KeptShownTexts::kKeptBytes) {
    kept.keptBytes += std::min(text.size(), kShownBytes) + style.face.size() + 16;
    kept.entries.push_back({std::move(style), text.substr(0, CharSafeCut(text, kShownBytes)), lines});
  } else if (!kept.entries.empty() && kept.entries.back().text.empty() && kept.entries.back().style == style) {
    kept.entries.back().lines += lines;
  } else {
    kept.entries.push_back({std::move(style), std::string(), lines});
  }
}

KeptShownTexts& KeptShownTextsOf(Interp& in) { return State<KeptShownTexts>(in); }

}  // namespace moruka
