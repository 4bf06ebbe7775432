// 言う and 表示: a plain message, and text output on the main window (and
// standard output in the console).
#include <fstream>

#include "core/interp.h"
#include "core/sjis.h"
#include "core/sjis_literal.h"
#include "platform/encoding.h"
#include "words/families.h"
#include "words/word_api.h"

namespace moruka {

namespace {

void Say(Interp& in, THashNode&) { in.ShowPlainMessage(in.GetArgText()); }

void Show(Interp& in, THashNode&) {
  std::string text = in.GetArgText();
  THashNode* target = in.Words.Find("表示出力先"_sj, false);
  if (target && !target->Value.empty()) {
    std::ofstream f(Utf8FromSjis(target->Value), std::ios::binary | std::ios::app);
    f << text << "\r\n";
    return;
  }
  // Up to 4096 bytes get their tabs expanded; a longer text is cut there as it is.
  if (text.size() <= 4096) text = ExpandTabs(text, in.TabWidth());
  else text.resize(CharSafeCut(text, 4096));
  in.host().Output(text);
}

}  // namespace

namespace {
const WordDef kWords[] = {
    {"表示"_sj, Show},
    {"言う"_sj, Say},
};
}  // namespace

const WordFamily kOutputFamily{"output", kWords, kNoState, kActsOutside};

}  // namespace moruka
