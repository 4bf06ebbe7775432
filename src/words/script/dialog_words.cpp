// The dialog words: questions, choices, the memo and the pickers, through the
// host (windows in the GUI, lines of standard input in the console). Each
// leaves its answer in それ; a cancelled dialog leaves ダイアログキャンセルの値
// there. When the run ends while a dialog is open (おわり in a handler run
// meanwhile) the word sets nothing; dialogs of the exit handler, which runs
// after the end, answer as usual.
#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/word_api.h"
#include "words/word_families.h"

namespace moruka {

namespace {

constexpr std::size_t kMaxButtons = 50;

// Sets それ with its tag (LastKind follows, as for every result).
void Answer(Interp& in, std::string value, std::string tag) {
  Sore(in).Value = std::move(value);
  Sore(in).Tag = tag;
  SetLastKind(in, std::move(tag));
}

std::string Variable(Interp& in, const char* name) {
  THashNode* v = FindWord(in, name);
  return v ? v->Value : std::string();
}

// A cancelled dialog: それ becomes a copy of ダイアログキャンセルの値, value
// and tag; `textOnly` copies only its text (tag "s").
void SetCancelValue(Interp& in, bool textOnly = false) {
  THashNode* c = FindWord(in, "ダイアログキャンセルの値"_sj);
  std::string value = c ? c->Value : std::string();
  Answer(in, value, textOnly || !c ? std::string("s") : c->Tag);
}

bool RunEnded(Interp& in) { return StopRequested(in) || CloseRequested(in); }

// Opened with a dialog: tells afterwards whether the run ended meanwhile.
class DialogScope {
 public:
  explicit DialogScope(Interp& in) : in_(in), ended_(RunEnded(in)) {}
  bool EndedMeanwhile() const { return !ended_ && RunEnded(in_); }

 private:
  Interp& in_;
  bool ended_;
};

// Choices of the list dialogs: "｜" and "|" separate them as line breaks do.
std::vector<std::string> SplitChoices(const std::string& text) {
  std::string lines;
  for (std::size_t i = 0; i < text.size(); i += CharLen(text, i)) {
    std::string_view ch(text.data() + i, CharLen(text, i));
    if (ch == "|" || ch == "｜"_sj)
      lines += "\r\n";
    else
      lines += ch;
  }
  std::vector<std::string> out;
  SplitLines(lines, out);
  return out;
}

// The typed text of 尋ねる: tag "e" when it starts with "$" or a digit.
void AnswerTyped(Interp& in, const std::string& answer) {
  if (answer.empty()) {
    Sore(in).Value.clear();
    return;
  }
  bool number = answer[0] == '$' || (answer[0] >= '0' && answer[0] <= '9');
  Answer(in, answer, number ? "e" : "s");
}

void Ask(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string prompt = a.Text(0);
  if (a.FirstOmitted()) prompt = "入力してください。"_sj;
  std::string answer;
  DialogScope scope(in);
  bool ok = HostOf(in).AskLine(prompt, Variable(in, "ダイアログ初期値"_sj), answer);
  if (scope.EndedMeanwhile()) return;
  if (ok)
    AnswerTyped(in, answer);
  else
    SetCancelValue(in);
}

void YesNo(Interp& in, THashNode& word) {
  std::string text = Args(in, word).Text(0);
  DialogScope scope(in);
  bool yes = HostOf(in).AskYesNo(text, "");
  if (scope.EndedMeanwhile()) return;
  SetResultNumber(in, yes ? 1 : 0);
}

void AskThree(Interp& in, THashNode& word) {
  std::string text = Args(in, word).Text(0);
  DialogScope scope(in);
  YesNoCancel r = HostOf(in).AskYesNoCancel(text, "");
  if (scope.EndedMeanwhile()) return;
  SetResultNumber(in, r == YesNoCancel::Yes ? 1 : r == YesNoCancel::No ? 0 : 2);
}

// どれか尋ねる (editable answer) and リストから選択 (read-only).
void ListChoice(Interp& in, THashNode& word, bool editable) {
  Args a(in, word);
  std::string message = a.Text(0);
  std::vector<std::string> choices = SplitChoices(a.Text(1));
  Answer(in, "", "s");
  std::string answer;
  DialogScope scope(in);
  bool ok = HostOf(in).AskList(message, choices, Variable(in, "ダイアログ初期値"_sj), editable, answer);
  if (scope.EndedMeanwhile()) return;
  if (ok)
    Answer(in, answer, "s");
  else
    SetCancelValue(in);
}

void AskAny(Interp& in, THashNode& word) { ListChoice(in, word, true); }
void PickFromList(Interp& in, THashNode& word) { ListChoice(in, word, false); }

void PickButton(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string message = a.Text(0);
  std::string text = Trim(a.Text(1));
  if (text.empty()) {
    DialogScope scope(in);
    ShowPlainMessage(in, message);
    if (!scope.EndedMeanwhile()) Answer(in, "", "s");
    return;
  }
  std::vector<std::string> choices;
  SplitLines(text, choices);
  if (choices.size() > kMaxButtons) choices.resize(kMaxButtons);
  std::string answer;
  DialogScope scope(in);
  bool ok = HostOf(in).AskButtons(message, choices, answer);
  if (scope.EndedMeanwhile()) return;
  if (ok)
    Answer(in, answer, "s");
  else
    SetCancelValue(in, true);
}

void Memo(Interp& in, THashNode& word) {
  std::string text = Args(in, word).Text(0);
  std::string answer;
  DialogScope scope(in);
  bool ok = HostOf(in).EditMemo(text, answer, std::string());
  if (scope.EndedMeanwhile()) return;
  if (ok)
    Answer(in, answer, "s");
  else
    SetCancelValue(in, true);
}

void PickColour(Interp& in, THashNode&) {
  int64_t colour = 0;
  DialogScope scope(in);
  bool ok = HostOf(in).PickColour(colour);
  if (scope.EndedMeanwhile()) return;
  if (ok)
    SetResultNumber(in, static_cast<Num>(colour));
  else
    SetCancelValue(in);
}

// The font as a text: face, then "|" and its styles when any, then
// "|" (twice without styles) and the size when it is positive.
std::string FontSpecText(const FontChoice& f) {
  std::string styles;
  if (f.bold) styles += "太字"_sj;
  if (f.italic) styles += "傾斜"_sj;
  if (f.underline) styles += "下線"_sj;
  std::string spec = f.face;
  if (!styles.empty()) spec += "|" + styles;
  if (f.size > 0) spec += (styles.empty() ? "||" : "|") + std::to_string(f.size);
  return spec;
}

void PickFont(Interp& in, THashNode&) {
  FontChoice font;
  DialogScope scope(in);
  bool ok = HostOf(in).PickFont(font);
  if (scope.EndedMeanwhile()) return;
  if (ok)
    Answer(in, FontSpecText(font), "s");
  else
    SetCancelValue(in);
}

// The file pickers' filter: a text with "|" as it is; otherwise an extension
// (a leading "." dropped) offered beside all files.
std::string FileFilter(const std::string& arg) {
  if (FindChar(arg, "|") != std::string::npos) return arg;
  std::string ext = !arg.empty() && arg[0] == '.' ? arg.substr(1) : arg;
  return ext + " 形式(*."_sj + ext + ")|*." + ext + "|全て(*.*)|*.*"_sj;
}

// The save picker's default extension: the first entry's pattern without a
// leading "*" and then "."; a pattern still holding a wildcard (such as
// "*.*") or a list gives none, since no name could end with it.
std::string DefaultExtension(const std::string& filter) {
  std::size_t bar = FindChar(filter, "|");
  if (bar == std::string::npos) return "";
  std::size_t next = FindChar(filter, "|", bar + 1);
  std::string ext = filter.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
  if (!ext.empty() && ext[0] == '*') ext.erase(0, 1);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  for (const char* bad : {"*", "?", ";"})
    if (FindChar(ext, bad) != std::string::npos) return "";
  return ext;
}

void PickOpenFile(Interp& in, THashNode& word) {
  std::string filter = FileFilter(Args(in, word).Text(0));
  std::vector<std::string> files;
  DialogScope scope(in);
  bool ok = HostOf(in).PickOpenFiles(filter, Variable(in, "ダイアログ初期値"_sj), files);
  if (scope.EndedMeanwhile()) return;
  if (!ok || files.empty()) {
    SetCancelValue(in);
    return;
  }
  std::string lines;
  for (const std::string& f : files) lines += (lines.empty() ? "" : "\r\n") + f;
  Answer(in, Trim(lines), "s");
}

void PickSaveFile(Interp& in, THashNode& word) {
  std::string filter = FileFilter(Args(in, word).Text(0));
  std::string file;
  DialogScope scope(in);
  bool ok = HostOf(in).PickSaveFile(filter, DefaultExtension(filter), Variable(in, "ダイアログ初期値"_sj), file);
  if (scope.EndedMeanwhile()) return;
  if (ok)
    Answer(in, file, "s");
  else
    SetCancelValue(in);
}

void FolderUnder(Interp& in, const std::string& root) {
  std::string folder;
  DialogScope scope(in);
  bool ok = HostOf(in).PickFolder(root, folder);
  if (scope.EndedMeanwhile()) return;
  if (ok)
    Answer(in, folder, "s");
  else
    SetCancelValue(in);
}

void PickFolder(Interp& in, THashNode&) { FolderUnder(in, ""); }
void PickFolderUnder(Interp& in, THashNode& word) { FolderUnder(in, Args(in, word).Text(0)); }

}  // namespace

namespace {
const WordDef kWords[] = {
    {"尋ねる"_sj, Ask},
    {"二択"_sj, YesNo},
    {"三択"_sj, AskThree},
    {"どれか尋ねる"_sj, AskAny},
    {"リストから選択"_sj, PickFromList},
    {"ボタンで選択"_sj, PickButton},
    {"メモ記入"_sj, Memo},
    {"色選択"_sj, PickColour},
    {"フォント選択"_sj, PickFont},
    {"読込ファイル選択"_sj, PickOpenFile},
    {"書込ファイル選択"_sj, PickSaveFile},
    {"フォルダ選択"_sj, PickFolder},
    {"フォルダ拡張選択"_sj, PickFolderUnder},
};
}  // namespace

const WordFamily kDialogFamily{"dialogs", kWords, kNoState, kActsOutside};

}  // namespace moruka
