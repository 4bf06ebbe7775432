// 言う and 表示: a plain message, and text output on the main window (and
// standard output in the console).
#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/word_api.h"
#include "packaging/security.h"
#include "platform/paths.h"
#include "words/files/file_paths.h"
#include "words/word_families.h"

namespace moruka {

namespace {

void Say(Interp& in, THashNode& word) { ShowPlainMessage(in, Args(in, word).Text(0)); }

// With 表示出力先 set, the text goes to that file as a line, guarded like
// any file write; otherwise to the host. Up to 4096 bytes get their tabs
// expanded; a longer text goes out whole, as it is (the console writes every
// byte; drawing cuts it itself).
void Show(Interp& in, THashNode& word) {
  std::string text = Args(in, word).Text(0);
  THashNode* target = FindWord(in, "表示出力先"_sj);
  if (target && !target->Value.empty()) {
    std::string name = ResolveFilePath(in, target->Value);
    NativeOrFail(name);
    std::string acting, prompt = "\"" + name + "\"へ書き込みます。"_sj;
    if (SecurityRefuses(in, name, prompt, &acting)) return;
    bool forbidden = false;
    auto mayWrite = [&](int fd) { return !(forbidden = SecurityForbidsInPlace(in, fd, prompt)); };
    if (!AppendToFile(acting, text + "\r\n", true, mayWrite) && !forbidden)
      RaiseError("ファイル\"%s\"の、読み込みか書き込みに、失敗しました。"_sj, {name});
    return;
  }
  if (text.size() <= 4096) text = ExpandTabs(text, TabWidth(in));
  HostOf(in).Output(text);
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
