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
#include "packaging/security.h"
#include "platform/paths.h"
#include "words/files/file_paths.h"
#include "words/files/ini_profile.h"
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

// One line of the file: [begin, end) is its text, [end, next) its line break.
struct Line {
  std::size_t begin, end, next;
};

void CutLines(const std::string& text, std::vector<Line>& lines) {
  std::size_t i = 0, n = text.size();
  while (i < n) {
    std::size_t e = i;
    while (e < n && text[e] != '\r' && text[e] != '\n') ++e;  // CR and LF are never second bytes
    std::size_t next = e;
    if (next < n && text[next] == '\r') ++next;
    if (next < n && text[next] == '\n') ++next;
    lines.push_back({i, e, next});
    i = next;
  }
}

// The section named by a line ("[ name ]"), or false for another line.
bool SectionOf(std::string_view line, std::string& name) {
  std::string t = Trim(line);
  if (t.empty() || t[0] != '[') return false;
  std::size_t close = FindChar(t, "]", 1);
  name = Trim(std::string_view(t).substr(1, (close == std::string::npos ? t.size() : close) - 1));
  return true;
}

// The offset of "=" in a key line, or npos for a comment or another line.
std::size_t KeyLineEquals(std::string_view line) {
  std::string t = TrimLeft(line);
  if (t.empty() || t[0] == ';') return std::string::npos;
  return FindChar(line, "=");
}

// Finds the first section of that name: `header` is its header line, `end`
// the line of the next section (or the line count). False when absent.
bool FindSection(const std::string& text, const std::vector<Line>& lines, std::string_view section, std::size_t& header,
                 std::size_t& end) {
  std::string name;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view l(text.data() + lines[i].begin, lines[i].end - lines[i].begin);
    if (!SectionOf(l, name) || !SameAsciiNoCase(name, Trim(section))) continue;
    header = i;
    end = i + 1;
    while (end < lines.size() &&
           !SectionOf(std::string_view(text.data() + lines[end].begin, lines[end].end - lines[end].begin), name))
      ++end;
    return true;
  }
  return false;
}

// The line index of the key within the section's lines, or npos.
std::size_t FindKey(const std::string& text, const std::vector<Line>& lines, std::size_t from, std::size_t to,
                    std::string_view key, std::size_t& equals) {
  std::string k = Trim(key);
  for (std::size_t i = from; i < to; ++i) {
    std::string_view l(text.data() + lines[i].begin, lines[i].end - lines[i].begin);
    std::size_t eq = KeyLineEquals(l);
    if (eq != std::string::npos && SameAsciiNoCase(Trim(l.substr(0, eq)), k)) {
      equals = eq;
      return i;
    }
  }
  return std::string::npos;
}

}  // namespace

bool IniRead(const std::string& text, std::string_view section, std::string_view key, std::string& value) {
  std::vector<Line> lines;
  CutLines(text, lines);
  std::size_t header, end, eq;
  if (!FindSection(text, lines, section, header, end)) return false;
  std::size_t i = FindKey(text, lines, header + 1, end, key, eq);
  if (i == std::string::npos) return false;
  value = Trim(std::string_view(text.data() + lines[i].begin + eq + 1, lines[i].end - lines[i].begin - eq - 1));
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    value = value.substr(1, value.size() - 2);
  return true;
}

bool IniWrite(std::string& text, std::string_view section, std::string_view key, std::string_view value) {
  std::string sec = Trim(section), k = Trim(key);
  auto hasBreak = [](std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; };
  if (k.empty() || hasBreak(sec) || hasBreak(k) || hasBreak(value) || FindChar(sec, "]") != std::string::npos ||
      FindChar(k, "=") != std::string::npos || k[0] == '[' || k[0] == ';')
    return false;
  std::vector<Line> lines;
  CutLines(text, lines);
  std::size_t header, end, eq;
  if (!FindSection(text, lines, sec, header, end)) {
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
    text.append("[").append(sec).append("]\r\n").append(k).append("=").append(value).append("\r\n");
    return true;
  }
  std::size_t i = FindKey(text, lines, header + 1, end, k, eq);
  if (i != std::string::npos) {
    std::size_t from = lines[i].begin + eq + 1;
    text.replace(from, lines[i].end - from, value);
    return true;
  }
  // After the section's last non-blank line.
  std::size_t last = header;
  for (std::size_t j = header + 1; j < end; ++j)
    if (!Trim(std::string_view(text.data() + lines[j].begin, lines[j].end - lines[j].begin)).empty()) last = j;
  std::string add = k + "=" + std::string(value) + "\r\n";
  if (lines[last].next == lines[last].end) add = "\r\n" + add;  // the last line had no break
  text.insert(lines[last].next, add);
  return true;
}

namespace {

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
  bool ok =
      !acting.empty() && EditFileLocked(acting, [&](std::string& text) { return IniWrite(text, section, key, value); });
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
  if (!ReadWholeFile(NativePath(ini->path), text)) text.clear();  // a vanished file reads as empty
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
