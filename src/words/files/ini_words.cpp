// INI file words: the run's open settings file, reading and writing keys of
// its sections.
//
// The file is read and edited as CP932 bytes: a section line holds the name
// in square brackets, the lines below it hold "key=value". Section and key
// names compare without ASCII case. A write changes only the line it concerns
// (or inserts one) and keeps every other byte; new lines end in CR LF. The
// file is rewritten through a temporary file renamed over the original, so a
// failed write leaves it as it was.
#include <memory>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/word_api.h"
#include "packaging/ini_profile.h"
#include "packaging/security.h"
#include "platform/paths.h"
#include "words/files/file_paths.h"
#include "words/files/file_text.h"
#include "words/word_families.h"

namespace moruka {

namespace {

constexpr const auto& kReadWriteFailed = "ファイル\"%s\"の、読み込みか書き込みに、失敗しました。"_sj;
constexpr const auto& kNotOpen = "\"%s\"予めINIファイルを開いておく必要があります。"_sj;

// The run's open INI file: its script path (absolute). Each word resolves
// it again, so a link put in its place later is judged where it leads.
struct OpenIni {
  std::string path;
};
struct IniState : FamilyState {
  std::unique_ptr<OpenIni> ini;
};
std::unique_ptr<OpenIni>& CurrentIni(Interp& in) { return State<IniState>(in).ini; }

// A name found by the file search, else put under the working folder.
std::string IniPath(Interp& in, const std::string& name) {
  std::string path = ResolveFilePath(in, name);
  if (path.empty() || IsAbsoluteName(path) || FindChar(path, ":") != std::string::npos) return path;
  std::string here = ScriptPath(CurrentFolder());
  return (here == "/" ? here : here + "/") + path;
}

// INIファイル開く (?の)
void IniOpen(Interp& in, THashNode& word) {
  std::string path = IniPath(in, Args(in, word).Text(0));
  std::string native = NativeOrFail(path);
  if (!IsFile(native)) {
    std::string acting;
    if (SecurityRefuses(in, path, "設定ファイル\""_sj + path + "\"を作成します。"_sj, &acting)) return;
    // Made under the lock, so a file another process creates meanwhile is kept.
    if (!EditFileLocked(acting, [](std::string&) { return true; })) RaiseError(kReadWriteFailed, {path});
  } else {
    std::string probe;
    if (!ReadWholeFile(native, probe)) RaiseError(kReadWriteFailed, {path});
  }
  CurrentIni(in) = std::make_unique<OpenIni>(OpenIni{path});
}

// INIファイル閉じる
void IniClose(Interp& in, THashNode&) { CurrentIni(in).reset(); }

// INIファイル書く (?を,?の,?へ)
void IniWriteWord(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string key = a.Text(2);
  std::string section = a.Text(1);
  std::string value = a.Text(0);
  OpenIni* ini = CurrentIni(in).get();
  // At high nothing was opened to write to (the open was refused and said so).
  if (!ini && KnownSecurityLevel(in) == kLevelHigh) return;
  if (!ini) RaiseError(kNotOpen, {a.WordName()});
  std::string prompt = Fill("設定ファイル\"%s\"にある[%s]の\"%s\"に値を書き込みます。"_sj, {ini->path, section, key});
  if (SecurityRefusesAtHigh(in, prompt)) return;
  std::string acting;
  if (SecurityRefuses(in, ini->path, prompt, &acting)) return;
  // Read, edit and rename under the file's lock: another process writing
  // other keys at the same time keeps them.
  bool ok = !acting.empty() && EditFileLocked(acting, [&](std::string& bytes) {
    std::string text = TextFromFile(in, acting, std::move(bytes));
    if (!IniWrite(text, section, key, value)) return false;
    bytes = BytesForFile(in, acting, text);
    return true;
  });
  if (!ok)
    RaisePlain("INIファイル書き込みに失敗。ファイル名="_sj + QuoteInMessage(ini->path) + " キー名="_sj +
               QuoteInMessage(key) + " セクション="_sj + QuoteInMessage(section));
}

// INIファイル読む (?に,?の,?を)
void IniReadWord(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string key = a.Text(2);
  std::string section = a.Text(1);
  const std::string& target = a.Raw(0);
  if (KnownSecurityLevel(in) == kLevelHigh) {
    Sore(in).Value.clear();
    return;
  }
  OpenIni* ini = CurrentIni(in).get();
  if (!ini) RaiseError(kNotOpen, {a.WordName()});
  std::string text, value;
  const std::string native = NativePath(ini->path);
  if (!ReadWholeFile(native, text)) text.clear();  // a vanished file reads as empty
  text = TextFromFile(in, native, std::move(text));
  IniRead(text, section, key, value);
  SetVariable(in, TargetVariable(in, target), std::move(value), kTagText);
}

}  // namespace

namespace {
const WordDef kWords[] = {
    {"INIファイル開く"_sj, IniOpen},
    {"INIファイル閉じる"_sj, IniClose},
    {"INIファイル書く"_sj, IniWriteWord},
    {"INIファイル読む"_sj, IniReadWord},
};
}  // namespace

const WordFamily kIniFamily{"ini", kWords, kNoState, kActsOutside};

}  // namespace moruka
