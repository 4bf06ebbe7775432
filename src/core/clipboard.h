// The system clipboard's text, as the words that read and write it see it.
//
// The GUI library sets the clipboard (Qt's, or one kept in the process
// where the platform has none); a core built alone has none, and the words
// then report that the clipboard cannot be used.
#pragma once
#include <string>

namespace moruka {

class TextClipboard {
 public:
  virtual ~TextClipboard() = default;
  virtual std::string Text() = 0;  // CP932
  virtual void SetText(const std::string& text) = 0;
};

void SetClipboard(TextClipboard* clipboard);
TextClipboard* Clipboard();  // null when the program has none
// The clipboard, or the plain error that this environment has none.
TextClipboard& RequireClipboard();

}  // namespace moruka
