// The clipboard words: コピー puts a text on the clipboard, クリップボード取得
// reads it back.
#include "core/clipboard.h"
#include "core/word_api.h"
#include "words/word_families.h"

namespace moruka {

namespace {

void Copy(Interp& in, THashNode& word) { RequireClipboard(in).SetText(Args(in, word).Text(0)); }

void ClipboardText(Interp& in, THashNode&) { SetResultText(in, RequireClipboard(in).Text()); }

const WordDef kWords[] = {
    {"コピー"_sj, Copy},
    {"クリップボード取得"_sj, ClipboardText},
};

}  // namespace

const WordFamily kClipboardFamily{"clipboard", kWords, kNoState, kActsOutside};

}  // namespace moruka
