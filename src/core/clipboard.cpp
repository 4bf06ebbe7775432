// The program's clipboard, set once by the GUI library.
#include "core/clipboard.h"

#include "base/sjis_literal.h"
#include "core/errors.h"

namespace moruka {

namespace {
TextClipboard* g_clipboard = nullptr;
}

void SetClipboard(TextClipboard* clipboard) { g_clipboard = clipboard; }
TextClipboard* Clipboard() { return g_clipboard; }

TextClipboard& RequireClipboard() {
  if (!g_clipboard) RaisePlain("クリップボードは、この環境では使えません。"_sj);
  return *g_clipboard;
}

}  // namespace moruka
