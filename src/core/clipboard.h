// The system clipboard's text, as the words that read and write it see it.
//
// The GUI library serves it (Qt's, or one kept in the process where the
// platform has none) and the application gives it to each interpreter
// (InterpConfig); without one the words report that the clipboard cannot be
// used.
#pragma once
#include <string>

namespace moruka {

class TextClipboard {
 public:
  virtual ~TextClipboard() = default;
  virtual std::string Text() = 0;  // CP932
  virtual void SetText(const std::string& text) = 0;
};

class Interp;

// The run's clipboard, or the plain error that this environment has none.
TextClipboard& RequireClipboard(Interp& in);

}  // namespace moruka
