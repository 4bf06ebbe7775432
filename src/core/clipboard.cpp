// The run's clipboard, as its configuration gave it.
#include "core/clipboard.h"

#include "base/sjis_literal.h"
#include "core/errors.h"
#include "core/interp.h"

namespace moruka {

TextClipboard& RequireClipboard(Interp& in) {
  TextClipboard* clipboard = in.Clipboard();
  if (!clipboard) RaisePlain("クリップボードは、この環境では使えません。"_sj);
  return *clipboard;
}

}  // namespace moruka
