// File and folder words: whole files, copying, moving, renaming and
// deleting, folders and the working folder, attributes, dates and sizes,
// listings, existence tests and the cutting of names.
//
// Names are CP932 inside and UTF-8 on disk; contents are bytes, never
// converted. Writing words ask SecurityRefuses first and end silently when it
// refuses; files are replaced through a temporary file and a rename, so a
// failed write leaves the old file as it was.
#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/clipboard.h"
#include "core/objects.h"
#include "core/word_api.h"
#include "packaging/bundle.h"
#include "packaging/security.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "words/files/file_paths.h"
#include "words/files/file_text.h"
#include "words/word_families.h"

namespace moruka {

namespace {

constexpr const auto& kReadWriteFailed = "ファイル\"%s\"の、読み込みか書き込みに、失敗しました。"_sj;
constexpr const auto& kClipboard = "クリップボード"_sj;

// The last four bytes in ASCII lower case (for the ".lnk" test).
std::string AsciiLowerTail(const std::string& s) { return AsciiLower(s.substr(s.size() - 4)); }

void SetInt(Interp& in, long long n) { SetResultNumber(in, static_cast<Num>(n)); }

// Reasons of a failed system call in the runtime's own words.
std::string ReasonText(int err) {
  switch (err) {
    case ENOENT:
      return "指定されたパスが見つかりません。"_sj;
    case ENOTDIR:
      return "フォルダではありません。"_sj;
    case EACCES:
    case EPERM:
      return "アクセスが拒否されました。"_sj;
    default:
      return SjisFromUtf8(strerror(err));
  }
}

// The entries a pattern names (with their folder), files and folders alike.
std::vector<std::string> Matches(const std::string& pattern, bool withFolders) {
  ScanResult r;
  ScanPattern(pattern, r);
  std::vector<std::string> out;
  if (withFolders)
    for (const std::string& f : r.folders) out.push_back(r.folderPart + f);
  for (const std::string& f : r.files) out.push_back(r.folderPart + f);
  return out;
}

// ---- whole files ----

void ReadFile(Interp& in, THashNode& word) {
  Args a(in, word);
  THashNode* target = TargetVariable(in, a.Raw(0));
  std::string bytes;
  if (a.Raw(1) == kClipboard) {
    bytes = RequireClipboard(in).Text();
  } else {
    std::string name = a.Text(1);
    // A name packed in the run's bundle is read from its extracted file.
    std::string packed = PackedFilePath(in, name);
    std::string path = ResolveFilePath(in, packed.empty() ? name : packed);
    std::string native = NativeOrFail(path);
    if (!ReadWholeFile(native, bytes)) RaiseError(kReadWriteFailed, {path});
    bytes = TextFromFile(in, native, std::move(bytes));
  }
  // A GUI part takes the text as its value.
  if (target->Kind == kObject && ObjectsOf(in)) return ObjectsOf(in)->WriteValue(in, *target, bytes);
  target->Tag = kTagText;
  target->Value = std::move(bytes);
}

void WriteFile(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string text = a.Text(0);
  if (a.Raw(1) == kClipboard) return RequireClipboard(in).SetText(text);
  std::string name = a.Text(1);
  NativeOrFail(name);
  std::string acting;
  if (SecurityRefuses(in, name, "\"" + name + "\"へ書き込みます。"_sj, &acting)) return;
  if (!ReplaceFile(acting, BytesForFile(in, acting, text))) RaiseError(kReadWriteFailed, {name});
}

void AppendFile(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string text = a.Text(0);
  if (a.Raw(1) == kClipboard) {
    TextClipboard& c = RequireClipboard(in);
    return c.SetText(c.Text() + text);
  }
  std::string name = ResolveFilePath(in, a.Text(1));
  NativeOrFail(name);
  std::string acting, prompt = "ファイル\""_sj + name + "\"へ文字列を追加します。"_sj;
  if (SecurityRefuses(in, name, prompt, &acting)) return;
  if (KindOf(acting) == EntryKind::None) RaiseError("ファイル\"%s\"が、ありません。"_sj, {name});
  bool forbidden = false;
  auto mayWrite = [&](int fd) { return !(forbidden = SecurityForbidsInPlace(in, fd, prompt)); };
  if (!AppendToFile(acting, BytesToAdd(in, text), false, mayWrite) && !forbidden) RaiseError(kReadWriteFailed, {name});
}

// ---- copying, deleting, renaming, moving ----

// The destination of one source: into a folder it keeps its name.
std::string DestinationFor(const std::string& sourceNative, const std::string& destNative) {
  if (!IsFolder(destNative)) return destNative;
  std::size_t slash = sourceNative.find_last_of('/');
  return destNative + "/" + (slash == std::string::npos ? sourceNative : sourceNative.substr(slash + 1));
}

// What a pattern's matches are where they really lie (a link at the end is
// the link itself): the entries a deletion acts on, as they were checked.
std::vector<std::string> MatchedPlaces(const std::string& pattern) {
  std::vector<std::string> out;
  for (const std::string& s : Matches(pattern, true)) {
    std::string acting = ActingPath(s, false);
    if (!acting.empty()) out.push_back(acting);
  }
  return out;
}

// Those entries with everything inside the folders among them.
std::vector<std::string> TreesOf(const std::vector<std::string>& entries) {
  std::vector<std::string> places;
  for (const std::string& e : entries) ListTreeEntries(e, places);
  return places;
}

// Where each entry of the tree at `from` lands when the tree becomes `to`.
void AddLandingPlaces(const std::string& from, const std::string& to, std::vector<std::string>& places) {
  std::vector<std::string> tree;
  ListTreeEntries(from, tree);
  // Resolved: a folder of the destination that is a link leads elsewhere.
  for (const std::string& e : tree) places.push_back(RealTargetPath(to + e.substr(from.size()), false));
}

// One source and where it goes (resolved native paths).
struct Transfer {
  std::string from, to;
};

// Every source a pattern matches, sent to `dest` (a folder keeps the names).
std::vector<Transfer> TransfersTo(const std::string& source, const std::string& destActing) {
  std::vector<Transfer> out;
  for (const std::string& s : Matches(source, true)) {
    std::string from = ActingPath(s, false);
    if (from.empty()) continue;
    std::string to = DestinationFor(from, destActing);
    if (IsFolder(destActing)) to = RealTargetPath(to, false);
    if (to != from) out.push_back({from, to});
  }
  return out;
}

void CopyFiles(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string dest = Trim(a.Text(1));
  std::string source = Trim(a.Text(0));
  // A name packed in the run's bundle is copied from its extracted file.
  std::string packed = PackedFilePath(in, source);
  source = ResolveFilePath(in, packed.empty() ? source : packed);
  std::string destActing = ActingPath(dest);
  if (destActing.empty()) return;
  std::vector<Transfer> copies = TransfersTo(source, destActing);
  std::vector<std::string> places{destActing};
  for (const Transfer& t : copies) AddLandingPlaces(t.from, t.to, places);
  if (SecurityRefusesPlaces(in, places, false, "\"" + source + "\"を\""_sj + dest + "\"へコピーします。"_sj)) return;
  for (const Transfer& t : copies) CopyTree(t.from, t.to);
}

void DeleteToTrash(Interp& in, THashNode& word) {
  std::string path = BaseFolderRule(in, Trim(Args(in, word).Text(0)));
  std::vector<std::string> entries = MatchedPlaces(path);
  if (SecurityRefusesPlaces(in, TreesOf(entries), HasWildcard(path), "ファイル\""_sj + path + "\"を、削除します。"_sj))
    return;
  for (const std::string& e : entries) MoveToTrash(e);
}

void DeleteAtOnce(Interp& in, THashNode& word) {
  std::string path = BaseFolderRule(in, ResolveFilePath(in, Trim(Args(in, word).Text(0))));
  std::string acting;
  if (SecurityRefuses(in, path, "ファイル\""_sj + path + "\"を、完全に削除します。"_sj, &acting, false)) return;
  if (!acting.empty()) RemoveFile(acting);
}

void RenameFile(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string to = a.Text(1);
  std::string from = a.Text(0);
  std::string fromActing = ActingPath(from, false), toActing = ActingPath(to, false);
  auto fail = [&] { RaiseError(std::string(Fill(kReadWriteFailed, {from})) + "ファイル名の変更"_sj); };
  if (fromActing.empty() || toActing.empty()) fail();
  // Both names, and everything a renamed folder carries along, are judged.
  std::vector<std::string> places;
  ListTreeEntries(fromActing, places);
  AddLandingPlaces(fromActing, toActing, places);
  if (SecurityRefusesPlaces(in, places, false, Fill("ファイル名\"%s\"を、\r\n\"%s\"に、改名します。"_sj, {from, to})))
    return;
  if (!RenameNoReplace(fromActing, toActing)) fail();
}

void MoveFiles(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string dest = Trim(a.Text(1));
  std::string source = Trim(ResolveFilePath(in, Trim(a.Text(0))));
  std::string prompt = "\"" + source + "\"を,\""_sj + dest + "\"へ移動しますか？"_sj;
  std::string destActing = ActingPath(dest);
  if (destActing.empty()) return;
  std::vector<Transfer> moves = TransfersTo(source, destActing);
  // Both ends are guarded: a move takes the source away and may replace a file at the destination.
  std::vector<std::string> places{destActing};
  for (const Transfer& t : moves) {
    ListTreeEntries(t.from, places);
    AddLandingPlaces(t.from, t.to, places);
  }
  if (SecurityRefusesPlaces(in, places, HasWildcard(source), prompt)) return;
  for (const Transfer& t : moves) MoveEntry(t.from, t.to);
}

// A shortcut on Linux is a symbolic link; the ".lnk" naming of the link path
// is kept so that scripts find the link under the name they gave.
void MakeShortcut(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string link = Trim(a.Text(1));
  std::string target = Trim(ResolveFilePath(in, a.Text(0)));
  std::string slashLink = SlashPath(link);
  if (!slashLink.empty() && slashLink.back() == '/') link = slashLink + FileNamePart(target, kScriptPathSeparators);
  if (link.size() < 4 || AsciiLowerTail(link) != ".lnk") link = ChangeExtension(link, ".lnk");
  std::string linkActing;
  if (SecurityRefuses(in, link, "\"" + link + "\"にショートカットを作成します。"_sj, &linkActing, false)) return;
  std::string targetNative;
  if (!NativePathChecked(target, targetNative) || linkActing.empty()) return;
  MakeLink(AbsolutePath(targetNative), linkActing);
}

// ---- folders and the working folder ----

void ChangeFolderTo(const std::string& wordName, const std::string& folder) {
  std::string native;
  int err = ENOENT;
  if (NativePathChecked(folder, native) && !native.empty()) {
    if (::chdir(native.c_str()) == 0) return;
    err = errno;
  }
  RaiseError("\"" + QuoteInMessage(wordName) + "\"で作業フォルダの変更に失敗。理由は、"_sj + ReasonText(err));
}

void ChangeWorkFolder(Interp& in, THashNode& w) {
  Args a(in, w);
  ChangeFolderTo(a.WordName(), Trim(a.Text(0)));
}

std::string WorkFolderText() {
  std::string cwd = ScriptPath(CurrentFolder());
  if (cwd.empty() || cwd.back() != '/') cwd += '/';
  return cwd;
}

// 作業フォルダ (one argument, omitted to ask) and 作業ディレクトリ (no pattern
// item: an extra term, which its assignment gives, changes the folder).
void WorkFolder(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string raw;
  bool change = a.size() == 0 ? TakeExtraTerm(in, raw) : !a.FirstOmitted();
  if (a.size() > 0) raw = a.Raw(0);
  if (change) {
    ChangeFolderTo(a.WordName(), Trim(EvaluateTerm(in, raw)));
    return;
  }
  SetResultText(in, WorkFolderText());
}

void MakeFolder(Interp& in, THashNode& w) {
  Args a(in, w);
  std::string folder = Trim(a.Text(0));
  if (folder.empty())
    RaiseError(Fill("\"%s\"命令の引数に誤りがあります。"_sj, {a.WordName()}) + "引数を指定してください。"_sj);
  std::string acting;
  if (SecurityRefuses(in, folder, "\"" + folder + "\" にフォルダを作成します。"_sj, &acting)) return;
  if (acting.empty() || !MakeFolders(acting)) RaiseError("フォルダ\"%s\"を作成できません。"_sj, {folder});
}

// Deletes what a folder pattern names with everything inside. A path with
// a final separator names the folder itself: it goes whole, dot entries
// included, as a plain folder name does (a listing of its content would
// skip dot folders and leave the folder behind). The folder that merely
// holds a pattern's matches is never removed. Every entry that goes is
// judged first; links inside are removed, not followed.
void DeleteFolder(Interp& in, THashNode& word) {
  std::string path = Trim(Args(in, word).Text(0));
  if (path.empty()) return;
  std::string slash = SlashPath(path);
  std::string named = slash.back() == '/' ? ActingPath(slash) : std::string();
  std::vector<std::string> entries;
  if (named.empty())
    entries = MatchedPlaces(slash);
  else if (named != "/" && IsFolder(named))
    entries.push_back(named);
  std::vector<std::string> places = TreesOf(entries);
  if (SecurityRefusesPlaces(in, places, HasWildcard(slash), "フォルダ\""_sj + path + "\"を、削除します。"_sj)) return;
  for (const std::string& e : entries) RemoveTree(e);
}

// ---- attributes, dates, sizes ----

constexpr int kAttrReadOnly = 1, kAttrHidden = 2, kAttrFolder = 16, kAttrArchive = 32;

int AttributesOf(const std::string& native) {
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) return -1;
  int a = S_ISDIR(st.st_mode) ? kAttrFolder : kAttrArchive;
  if ((st.st_mode & S_IWUSR) == 0) a |= kAttrReadOnly;
  std::size_t slash = native.find_last_of('/');
  std::string base = slash == std::string::npos ? native : native.substr(slash + 1);
  if (!base.empty() && base[0] == '.' && base != "." && base != "..") a |= kAttrHidden;
  return a;
}

void GetAttributes(Interp& in, THashNode& word) {
  std::string path = ResolveFilePath(in, Args(in, word).Text(0));
  std::string native;
  SetInt(in, NativePathChecked(path, native) ? AttributesOf(native) : -1);
}

// Read-only clears every write bit; clearing it gives the owner write
// permission back (group and others as the umask allows). Hidden needs a
// leading "." in the name on Linux and is not changed.
void SetAttributes(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string value = Trim(a.Text(1));
  std::string path = ResolveFilePath(in, a.Text(0));
  int64_t attr;
  if (!ParseIntegerText(value, attr)) return;
  std::string native;
  if (SecurityRefuses(in, path, "\"" + path + "\"のファイル属性変更をしますか？"_sj, &native)) return;
  struct stat st;
  if (native.empty() || ::stat(native.c_str(), &st) != 0) return;
  mode_t mode = st.st_mode & 07777;
  if (attr & kAttrReadOnly) {
    mode &= ~static_cast<mode_t>(0222);
  } else if ((mode & S_IWUSR) == 0) {
    mode_t mask = ::umask(022);
    ::umask(mask);
    mode |= S_IWUSR | (0022 & ~mask & ((mode & 0044) >> 1));
  }
  ChangeMode(native, mode);
}

// The first entry a name (wildcards allowed) matches, for the date and size words.
bool FirstMatchStat(const std::string& name, struct stat& st) {
  std::vector<std::string> found = Matches(name, true);
  for (const std::string& f : found) {
    std::string native;
    if (NativePathChecked(f, native) && ::stat(native.c_str(), &st) == 0) return true;
  }
  return false;
}

void FileDate(Interp& in, THashNode& word) {
  std::string name = Args(in, word).Text(0);
  struct stat st;
  if (!FirstMatchStat(name, st)) RaiseError(kReadWriteFailed, {name});
  struct tm lt;
  time_t t = st.st_mtime;
  ::localtime_r(&t, &lt);
  char buf[40];
  snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour,
           lt.tm_min, lt.tm_sec);
  SetResultText(in, buf);
}

void FileSize(Interp& in, THashNode& word) {
  std::string name = Args(in, word).Text(0);
  struct stat st;
  if (!FirstMatchStat(name, st)) RaiseError(kReadWriteFailed, {name});
  SetResultText(in, IntText(static_cast<long long>(st.st_size)));
}

// ---- listings and tests ----

void ListEntries(Interp& in, THashNode& word, bool folders) {
  std::string list = Args(in, word).Text(0);
  if (list.empty()) return;
  std::vector<std::string> names;
  for (const std::string& pattern : SplitPatternList(list)) {
    ScanResult r;
    ScanPattern(pattern, r);
    const std::vector<std::string>& part = folders ? r.folders : r.files;
    names.insert(names.end(), part.begin(), part.end());
  }
  SetResultText(in, CrLfTerminated(names));
}

void ListFiles(Interp& in, THashNode& word) { ListEntries(in, word, false); }
void ListFolders(Interp& in, THashNode& word) { ListEntries(in, word, true); }

// Walks folder F with mask M: the matches in F, then every subfolder in turn.
// Links to folders are listed but not entered, so a loop of links ends.
void VisitTree(const std::string& folder, const std::string& mask, bool folders, std::vector<std::string>& out,
               int depth) {
  if (depth > 256) return;
  ScanResult r;
  ScanPattern(folder + mask, r);
  for (const std::string& n : folders ? r.folders : r.files) out.push_back(folder + n);
  ScanPattern(folder + "*", r);
  for (std::size_t i = 0; i < r.folders.size(); ++i)
    if (!r.folderIsLink[i]) VisitTree(folder + r.folders[i] + "/", mask, folders, out, depth + 1);
}

void ListTree(Interp& in, THashNode& word, bool folders) {
  std::string list = Trim(Args(in, word).Text(0));
  std::vector<std::string> out;
  for (const std::string& patternIn : SplitPatternList(list)) {
    std::string pattern = SlashPath(patternIn);
    if (!pattern.empty() && pattern.back() == '/') pattern += '*';
    std::size_t cut = pattern.find_last_of('/');
    std::string folder = cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
    std::string mask = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    VisitTree(folder, mask, folders, out, 0);
  }
  SetResultText(in, CrLfTerminated(out));
}

void ListAllFiles(Interp& in, THashNode& word) { ListTree(in, word, false); }
void ListAllFolders(Interp& in, THashNode& word) { ListTree(in, word, true); }

EntryKind KindOfArg(Interp& in, THashNode& word, std::string* shown = nullptr) {
  std::string path = Trim(Args(in, word).Text(0));
  if (shown) *shown = path;
  std::string native;
  if (path.empty() || !NativePathChecked(path, native)) return EntryKind::None;
  return KindOf(native);
}

void IsFolderWord(Interp& in, THashNode& word) { SetInt(in, KindOfArg(in, word) == EntryKind::Folder); }
void IsFileWord(Interp& in, THashNode& word) { SetInt(in, KindOfArg(in, word) == EntryKind::File); }

void ExistsWord(Interp& in, THashNode& word) {
  std::string path;
  EntryKind k = KindOfArg(in, word, &path);
  bool folderAsked = !path.empty() && SlashPath(path).back() == '/';
  SetInt(in, folderAsked ? k == EntryKind::Folder : k == EntryKind::File);
}

// Linux has no drive letters: the kind of the file system a path lies on.
void DriveType(Interp& in, THashNode& word) {
  std::string path = Trim(Args(in, word).Text(0));
  std::string native;
  struct statfs fs;
  if (path.empty() || !NativePathChecked(path, native) || ::statfs(native.c_str(), &fs) != 0) {
    SetResultText(in, "存在しない"_sj);
    return;
  }
  const char* kind = "固定"_sj;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x01021994UL:  // tmpfs
    case 0x858458f6UL:  // ramfs
      kind = "RAMディスク"_sj;
      break;
    case 0x6969UL:      // nfs
    case 0xFF534D42UL:  // cifs
    case 0xFE534D42UL:  // smb2
    case 0x517BUL:      // smb
    case 0x65735546UL:  // fuse (sshfs and the like)
      kind = "リモート"_sj;
      break;
    case 0x9660UL:      // iso9660
    case 0x15013346UL:  // udf
      kind = "CD-ROM";
      break;
    default:
      break;
  }
  SetResultText(in, kind);
}

// ---- names and paths ----

// There are no 8.3 names on Linux: the short name is the absolute path of an
// existing entry, empty for a missing one.
void ShortName(Interp& in, THashNode& word) {
  std::string path = ResolveFilePath(in, Args(in, word).Text(0));
  std::string native;
  if (!NativePathChecked(path, native) || KindOf(native) == EntryKind::None) {
    SetResultText(in, std::string());
    return;
  }
  SetResultText(in, ScriptPath(AbsolutePath(native)));
}

// The absolute path with every existing part written as the file system
// spells it (a part that only matches in another letter case takes the
// spelling found on disk).
void LongName(Interp& in, THashNode& word) {
  std::string path = ResolveFilePath(in, Args(in, word).Text(0));
  std::string native;
  if (!NativePathChecked(path, native)) {
    SetResultText(in, path);
    return;
  }
  std::string abs = AbsolutePath(native);
  std::string out;
  std::size_t i = 1;
  bool exists = true;
  while (i <= abs.size() && abs != "/") {
    std::size_t j = abs.find('/', i);
    if (j == std::string::npos) j = abs.size();
    std::string part = abs.substr(i, j - i);
    std::string folder = out.empty() ? "/" : out;
    if (exists) {
      struct stat st;
      if (::lstat((out + "/" + part).c_str(), &st) != 0) {
        std::vector<DirEntry> entries;
        std::string spelled;
        if (ListFolder(folder, entries))
          for (const DirEntry& e : entries)
            if (MaskMatch(e.name, part)) {
              spelled = e.name;
              break;
            }
        if (spelled.empty())
          exists = false;
        else
          part = spelled;
      }
    }
    out += "/" + part;
    i = j + 1;
  }
  SetResultText(in, ScriptPath(out.empty() ? "/" : out));
}

void CutPathWord(Interp& in, THashNode& word) {
  SetResultText(in, FolderPart(Args(in, word).Text(0), kScriptPathSeparators));
}
void CutExtensionWord(Interp& in, THashNode& word) { SetResultText(in, CutExtension(Args(in, word).Text(0))); }
void CutFileNameWord(Interp& in, THashNode& word) {
  SetResultText(in, FileNamePart(Args(in, word).Text(0), kScriptPathSeparators));
}

void ChangeExtensionWord(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string ext = a.Text(1);
  std::string path = a.Text(0);
  SetResultText(in, ChangeExtension(path, ext));
}

}  // namespace

namespace {
const WordDef kWords[] = {
    {"読む"_sj, ReadFile},
    {"書く"_sj, WriteFile},
    {"追加保存"_sj, AppendFile},
    {"ファイルコピー"_sj, CopyFiles},
    {"ファイル削除"_sj, DeleteToTrash},
    {"ファイル完全削除"_sj, DeleteAtOnce},
    {"ファイル名変更"_sj, RenameFile},
    {"ファイル移動"_sj, MoveFiles},
    {"ショートカット作成"_sj, MakeShortcut},
    {"作業フォルダ変更"_sj, ChangeWorkFolder},
    {"作業フォルダ"_sj, WorkFolder},
    {"フォルダ作成"_sj, MakeFolder},
    {"フォルダ削除"_sj, DeleteFolder},
    {"ファイル属性変更"_sj, SetAttributes},
    {"ファイル属性取得"_sj, GetAttributes},
    {"ファイル日時"_sj, FileDate},
    {"ファイルサイズ"_sj, FileSize},
    {"ファイル列挙"_sj, ListFiles},
    {"フォルダ列挙"_sj, ListFolders},
    {"全ファイル列挙"_sj, ListAllFiles},
    {"全フォルダ列挙"_sj, ListAllFolders},
    {"フォルダか"_sj, IsFolderWord},
    {"ファイルか"_sj, IsFileWord},
    {"存在するか"_sj, ExistsWord},
    {"ドライブ種類判定"_sj, DriveType},
    {"短いファイル名取得"_sj, ShortName},
    {"長いファイル名取得"_sj, LongName},
    {"パスを切り出す"_sj, CutPathWord},
    {"拡張子を切り出す"_sj, CutExtensionWord},
    {"ファイル名を切り出す"_sj, CutFileNameWord},
    {"拡張子変更"_sj, ChangeExtensionWord},
};
}  // namespace

const WordFamily kFileFamily{"files", kWords, kNoState, kActsOutside};

}  // namespace moruka
