// The question dialogs: 尋ねる, 二択 and 三択, through the host (windows in
// the GUI, a line of standard input in the console).
#include "core/interp.h"
#include "core/sjis_literal.h"
#include "words/families.h"
#include "words/word_api.h"

namespace moruka {

namespace {

const char* kTitle = "もるか"_sj;

// A cancelled dialog: それ becomes a copy of ダイアログキャンセルの値.
void SetCancelValue(Interp& in) {
  THashNode* c = in.Words.Find("ダイアログキャンセルの値"_sj, false);
  in.vSore->Value = c ? c->Value : std::string();
  in.vSore->Tag = c ? c->Tag : std::string("s");
}

void Ask(Interp& in, THashNode&) {
  std::string prompt = in.GetArgText();
  if (in.FirstArgOmitted) prompt = "入力してください。"_sj;
  THashNode* initial = in.Words.Find("ダイアログ初期値"_sj, false);
  std::string answer;
  if (!in.host().AskLine(prompt, initial ? initial->Value : std::string(), answer)) {
    SetCancelValue(in);
    return;
  }
  in.vSore->Value = answer;
  if (!answer.empty()) in.vSore->Tag = (answer[0] == '$' || (answer[0] >= '0' && answer[0] <= '9')) ? "e" : "s";
}

void YesNo(Interp& in, THashNode&) {
  bool yes = in.host().AskYesNo(in.GetArgText(), kTitle);
  in.SetResultNumber(yes ? 1 : 0);
}

void AskThree(Interp& in, THashNode&) {
  YesNoCancel r = in.host().AskYesNoCancel(in.GetArgText(), kTitle);
  in.SetResultNumber(r == YesNoCancel::Yes ? 1 : r == YesNoCancel::No ? 0 : 2);
}

}  // namespace

namespace {
const WordDef kWords[] = {
    {"尋ねる"_sj, Ask},
    {"二択"_sj, YesNo},
    {"三択"_sj, AskThree},
};
}  // namespace

const WordFamily kDialogFamily{"dialogs", kWords, kNoState, kActsOutside};

}  // namespace moruka
