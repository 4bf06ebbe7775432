// Shared helpers of the file words (see file_paths.h).
#include "words/files/file_paths.h"

#include <sys/stat.h>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/word_api.h"
#include "platform/paths.h"

namespace moruka {

namespace {

// Offset of the extension's dot within the file name part, or npos.
std::size_t ExtensionDot(std::string_view p) {
  // Whole characters are walked so that only a single-byte '.' counts, and the last one wins:
  // "a.tar.gz" gives the offset of ".gz", and ".profile" gives 0.
  std::size_t dot = std::string_view::npos;
  for (std::size_t i = AfterLastSeparator(p, kScriptPathSeparators); i < p.size(); i += CharLen(p, i))
    if (p[i] == '.' && CharLen(p, i) == 1) dot = i;
  return dot;
}

bool IsExistingFile(const std::string& sjis) {
  std::string native;
  return NativePathChecked(sjis, native) && IsFile(native);
}

}  // namespace

// A drive prefix such as "C:" is not caught here; callers test for ':' separately.
bool IsAbsoluteName(std::string_view name) { return !name.empty() && (name[0] == '/' || name[0] == '\\'); }

namespace {
// A folder under the installation's prefix, the parent of the runtime's
// folder; empty when the runtime's path is not known.
std::string InstallFolder(Interp& in, const char* below) {
  // For a runtime at "/usr/bin/moruka": "/usr/bin/" loses its slash, the prefix becomes "/usr/",
  // and the folder is "/usr/share/moruka/"; a runtime at "/moruka" leaves "/" as the prefix.
  std::string folder = FolderPart(ExecutablePath(in), "/");
  if (folder.empty()) return std::string();
  folder.pop_back();
  const std::string prefix = folder.empty() ? std::string("/") : FolderPart(folder, "/");
  return prefix.empty() ? std::string() : prefix + below;
}
}  // namespace

std::string WindowsFolder(Interp& in) { return InstallFolder(in, "share/moruka/"); }
std::string SystemFolder(Interp& in) { return InstallFolder(in, "lib/moruka/"); }

std::string ResolveFilePath(Interp& in, const std::string& name) {
  // Empty, absolute and ':'-bearing names are never searched for.
  if (name.empty() || IsAbsoluteName(name) || FindChar(name, ":") != std::string::npos) return name;
  // Found in the working folder: the name as given already names it.
  if (IsExistingFile(name)) return name;
  // Candidates are tried in this order and the first existing file wins; folders that come out
  // empty are skipped.
  const std::string folders[] = {ProgramFolder(in), FolderPart(ExecutablePath(in)), WindowsFolder(in), SystemFolder(in),
                                 FolderPart(RunningFile(in))};
  for (const std::string& f : folders)
    if (!f.empty() && IsExistingFile(f + name)) return f + name;
  // An unfound name comes back unchanged, so later errors show it as written.
  return name;
}

std::string BaseFolderRule(Interp& in, const std::string& name) {
  // Unlike ResolveFilePath, nothing is checked for existence; relative names always go under the
  // program folder.
  if (IsAbsoluteName(name) || FindChar(name, ":") != std::string::npos) return name;
  return ProgramFolder(in) + name;
}

THashNode* TargetVariable(Interp& in, const std::string& raw) {
  std::string name = Unquote(raw);
  THashNode* v = FindWord(in, name);
  if (!v) return &FindOrCreateVariable(in, name, kTagText);
  // Only variables and objects can take a result; reserved words are refused, except the one Sore
  // returns.
  if ((v->Kind != kVariable && v->Kind != kObject) || (v->Reserved && v != (&Sore(in))))
    RaiseError("\"%s\"は、読取専用です。"_sj, {name});
  return v;
}

std::string NativeOrFail(const std::string& name) {
  std::string native;
  // An empty name fails even when its conversion succeeds.
  if (!NativePathChecked(name, native) || name.empty())
    RaiseError("ファイル\"%s\"の、読み込みか書き込みに、失敗しました。"_sj, {name});
  return native;
}

void ScanPattern(const std::string& patternIn, ScanResult& out) {
  out.files.clear();
  out.folders.clear();
  out.folderIsLink.clear();
  std::string pattern = SlashPath(patternIn);
  // A trailing '/' means every entry of that folder.
  if (!pattern.empty() && pattern.back() == '/') pattern += '*';
  std::size_t cut = pattern.find_last_of('/');
  out.folderPart = cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
  std::string mask = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
  std::string folderNative;
  // An empty mask or a folder part that cannot be converted leaves every list empty.
  if (mask.empty() || !NativePathChecked(out.folderPart, folderNative)) return;
  // With no folder part, the current folder is listed.
  if (folderNative.empty()) folderNative = ".";
  auto take = [&](const std::string& name, bool folder, bool link) {
    if (folder) {
      // Folders whose names start with '.' are skipped (including "." and ".."); such files are
      // kept.
      if (name[0] == '.') return;
      out.folders.push_back(name);
      // folderIsLink stays index-parallel to folders.
      out.folderIsLink.push_back(link);
    } else {
      out.files.push_back(name);
    }
  };
  // A plain name is looked up directly; only a miss scans the folder for
  // the same name in another letter case.
  std::string maskNative;
  if (!HasWildcard(mask) && NativePathChecked(mask, maskNative)) {
    std::string full = folderNative + "/" + maskNative;
    struct stat st;
    // lstat finds a symbolic link itself, even one whose target is gone.
    if (::lstat(full.c_str(), &st) == 0) {
      take(mask, IsFolder(full), S_ISLNK(st.st_mode));
      return;
    }
  }
  std::vector<DirEntry> entries;
  // An unreadable folder gives empty results.
  if (!ListFolder(folderNative, entries)) return;
  for (const DirEntry& e : entries) {
    std::string name = ScriptPath(e.name);
    if (MaskMatch(name, mask)) take(name, e.folder, e.link);
  }
}

std::vector<std::string> SplitPatternList(const std::string& list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= list.size();) {
    if (i == list.size() || list[i] == ';') {
      // An empty piece ends the list: "a;;b" gives only "a", a trailing ';' adds nothing, and ""
      // gives none.
      if (i == start) break;
      out.push_back(list.substr(start, i - start));
      start = i + 1;
      ++i;
    } else {
      // Stepping whole characters means ';' is matched only at a character start.
      i += CharLen(list, i);
    }
  }
  return out;
}

std::string CutExtension(std::string_view path) {
  std::size_t dot = ExtensionDot(path);
  // The dot is included: "a.txt" gives ".txt"; a name without one gives an empty string.
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string ChangeExtension(std::string_view path, std::string_view ext) {
  std::size_t dot = ExtensionDot(path);
  // ext is appended verbatim, so ".csv" turns both "a.txt" and "a" into "a.csv".
  std::string out(path.substr(0, dot == std::string_view::npos ? path.size() : dot));
  out += ext;
  return out;
}

}  // namespace moruka
