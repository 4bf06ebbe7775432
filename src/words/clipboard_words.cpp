// The clipboard words: コピー puts a text on the clipboard, クリップボード取得
// reads it back.
#include "core/clipboard.h"
#include "words/families.h"
#include "words/word_api.h"

namespace moruka {

namespace {

void Copy(Interp& in, THashNode&) { RequireClipboard().SetText(in.GetArgText()); }

void ClipboardText(Interp& in, THashNode&) { SetResultText(in, RequireClipboard().Text()); }

const WordDef kWords[] = {
    {"コピー"_sj, Copy},
    {"クリップボード取得"_sj, ClipboardText},
};

}  // namespace

const WordFamily kClipboardFamily{"clipboard", kWords, kNoState, kActsOutside};

}  // namespace moruka
