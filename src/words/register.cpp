// The vocabulary: the families' word tables joined to the catalogue by name,
// and registration, where every row of the catalogue becomes a word record;
// computed defaults come from the machine; then the object word 母艦. Also
// the endings that the sentence reader knows.
#include <sys/utsname.h>

#include <cstdlib>
#include <set>
#include <string_view>
#include <unordered_map>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "words/catalogue.h"
#include "words/files/file_paths.h"
#include "words/system/machine_info.h"
#include "words/vocabulary.h"
#include "words/word_families.h"

namespace moruka {

// One MachineInfo shared by every caller, built on the first call and kept for the rest of the
// run.
MachineInfo& Machine() {
  static MachineInfo info;
  return info;
}

namespace {

// An empty path becomes "/"; a path that already ends in "/" is returned as it is.
std::string WithSlash(std::string p) {
  if (p.empty() || p.back() != '/') p += '/';
  return p;
}

// An unset variable and one set to an empty text both give the fallback.
std::string Env(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

// Folder variables: the user's XDG folders (user-dirs.dirs), where the
// freedesktop trash keeps trashed items, $TMPDIR, and the installation's
// folders for the Windows and system folders. CP932, ending in "/".
std::string FolderDefault(Interp& in, const std::string& name) {
  // WINDOWS and SYSTEM return their own result untouched; an unknown name returns an empty text,
  // which ComputedDefault passes on as the variable's value.
  const std::string data = XdgDataHome();
  const std::string config = XdgConfigHome();
  std::string path;
  if (name == "デスクトップのパス"_sj)
    path = XdgUserFolder("DESKTOP", "Desktop");
  else if (name == "ゴミ箱のパス"_sj)
    path = data + "/Trash/files";
  else if (name == "マイドキュメントのパス"_sj)
    path = XdgUserFolder("DOCUMENTS", "Documents");
  else if (name == "スタートメニューのパス"_sj)
    path = data + "/applications";
  else if (name == "スタートアップのパス"_sj)
    path = config + "/autostart";
  else if (name == "SENDTOのパス"_sj)
    path = data + "/moruka/sendto";
  else if (name == "WINDOWSのパス"_sj)
    return WindowsFolder(in);
  else if (name == "SYSTEMのパス"_sj)
    return SystemFolder(in);
  else if (name == "TEMPのパス"_sj)
    path = Env("TMPDIR", "/tmp");
  else if (name == "お気に入りのパス"_sj)
    path = data + "/moruka/favorites";
  else
    return std::string();
  // Each other folder gets its trailing slash before ScriptPath; with TMPDIR unset, for example,
  // "/tmp" becomes "/tmp/".
  return ScriptPath(WithSlash(path));
}

// "Linux " and the kernel's release, as uname gives it.
std::string OsName() {
  struct utsname u;
  // If uname fails, the release is left out and the text is just "Linux".
  return uname(&u) == 0 ? "Linux " + std::string(u.release) : std::string("Linux");
}

// Tried in order: the colour names, the screen size, the version and date, OS, and then the folder
// names through FolderDefault.
std::string ComputedDefault(Interp& in, const std::string& name) {
  const MachineInfo& m = Machine();
  static const char* colourNames[] = {"ウィンドウ色"_sj, "ウインドウ色"_sj,   "デスクトップ色"_sj,
                                      "アクティブ色"_sj, "非アクティブ色"_sj, "選択色"_sj};
  // Both spellings, ウィンドウ色 and ウインドウ色, read slot 0, so the six names share five slots of
  // m.colours.
  static const int colourIndex[] = {0, 0, 1, 2, 3, 4};
  for (int i = 0; i < 6; ++i)
    if (name == colourNames[i]) return IntText(m.colours[colourIndex[i]]);
  if (name == "デスクトップの幅"_sj) return IntText(m.screenWidth);
  if (name == "デスクトップの高さ"_sj) return IntText(m.screenHeight);
  if (name == "もるかバージョン"_sj) return kMorukaVersion;
  if (name == "もるか最終更新日"_sj) return kMorukaDate;
  if (name == "OS") return OsName();
  return FolderDefault(in, name);
}

// Splits on ",", trims each item, drops one leading "?" and skips empty items; the set drops
// duplicates. For example, "?を, へ,," adds "を" and "へ".
void PatternEndings(const char* pattern, std::set<std::string>& out) {
  std::string p = pattern;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == ',') {
      std::string item = Trim(std::string_view(p).substr(start, i - start));
      if (!item.empty() && item[0] == '?') item.erase(0, 1);
      if (!item.empty()) out.insert(item);
      start = i + 1;
    }
  }
}

}  // namespace

// The map is built on the first call from Command rows only; its keys view the catalogue's name
// strings. If two rows share a name, emplace keeps the first. An unknown name gives -1.
int CommandIdOf(const char* name) {
  static const std::unordered_map<std::string_view, int> ids = [] {
    std::unordered_map<std::string_view, int> m;
    const CatalogueRow* rows = CatalogueRows();
    for (std::size_t i = 0; i < CatalogueSize(); ++i)
      if (rows[i].kind == WordKind::Command) m.emplace(rows[i].name, rows[i].id);
    return m;
  }();
  auto it = ids.find(name);
  return it == ids.end() ? -1 : it->second;
}

Vocabulary::Vocabulary(std::span<const WordFamily* const> families) { Add(families); }

void Vocabulary::Add(std::span<const WordFamily* const> families) {
  for (const WordFamily* f : families) {
    for (const WordDef& d : f->words) {
      int id = CommandIdOf(d.name);
      if (id < 0) {
        problems_.push_back(std::string(f->name) + ": no catalogue command " + Utf8FromSjis(d.name));
      } else if (routines_[id] && !standIns_[static_cast<std::size_t>(id)]) {
        problems_.push_back(std::string(f->name) + ": id " + std::to_string(id) + " (" + Utf8FromSjis(d.name) +
                            ") already has a routine from " + owner_[id]);
      } else {
        routines_[id] = d.routine;
        windowWords_[static_cast<std::size_t>(id)] = f->needsWindowSystem;
        standIns_[static_cast<std::size_t>(id)] = false;
        owner_[id] = f->name;
      }
    }
  }
}

void Vocabulary::StandInForModuleWords(WordRoutine standIn) {
  const CatalogueRow* rows = CatalogueRows();
  for (std::size_t i = 0; i < CatalogueSize(); ++i) {
    const CatalogueRow& row = rows[i];
    if (row.kind != WordKind::Command || !(row.flags & kInQtModule)) continue;
    const auto id = static_cast<std::size_t>(row.id);
    if (routines_[id]) continue;
    routines_[id] = standIn;
    standIns_[id] = true;
  }
}

void Vocabulary::DropStandIns() {
  for (std::size_t id = 0; id < routines_.size(); ++id)
    if (standIns_[id]) routines_[id] = nullptr;
  standIns_.reset();
}

// One record per catalogue row, then 母艦, then the endings. The endings are sorted last because the
// verb check looks up the command words added by the loop.
void Vocabulary::AddWords(Interp& in) const {
  std::set<std::string> endings;
  const CatalogueRow* rows = CatalogueRows();
  for (std::size_t i = 0; i < CatalogueSize(); ++i) {
    const CatalogueRow& row = rows[i];
    auto r = std::make_unique<THashNode>();
    if (row.kind == WordKind::Command) {
      r->Name = StripOkurigana(row.name);
      r->Kind = kCommand;
      r->Pattern = row.pattern;
      r->Id = row.id;
      r->Reserved = true;
      r->Assignable = row.flags & kAssignable;
      PatternEndings(row.pattern, endings);
    } else {
      r->Name = row.name;
      r->Kind = kVariable;
      // Computed defaults are worked out once, here at registration. Any other variable takes its
      // pattern text as its value.
      r->Value = row.source == DefaultSource::Computed ? ComputedDefault(in, row.name) : std::string(row.pattern);
      r->Tag = row.third;
      r->Id = -1;
      r->Reserved = row.kind == WordKind::ReservedVariable;
    }
    AddGlobalWord(in, std::move(r));
  }
  auto ship = std::make_unique<THashNode>("母艦"_sj, kObject);
  ship->Tag = "メインフォーム"_sj;
  ship->Id = 0;  // object number 0
  ship->Reserved = true;
  AddGlobalWord(in, std::move(ship));
  // An ending that carries a verb of its own (を呼ぶ, へ飛ぶ) would swallow
  // that verb in ordinary sentences such as 先を呼ぶ: the reader leaves it out.
  // It binds only where the sentence goes on after it (時報へ飛ぶ、タイマー設定).
  std::vector<std::string> usable, withVerb;
  for (const std::string& e : endings) {
    bool carriesVerb = false;
    // Starts at the second character and tests every later suffix; for "を呼ぶ" it looks up "呼ぶ" and
    // then "ぶ". Any suffix that is a command marks the ending as carrying a verb.
    for (std::size_t i = CharLen(e, 0); i < e.size(); i += CharLen(e, i)) {
      THashNode* w = FindWordKey(in, std::string_view(e).substr(i));
      if (w && w->Kind == kCommand) carriesVerb = true;
    }
    (carriesVerb ? withVerb : usable).push_back(e);
  }
  SetSentenceEndings(in, usable, withVerb);
}

}  // namespace moruka
