// Menus: メニュー作成, メニュー追加 and メニューパス作成. Every item is an
// object of kind メニュー whose click reports to its click slot; items hang
// under 母艦's menu bar, under another item (its submenu) or in a ポップアップ.
#include "gui/families/menu_words.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "base/sjis.h"
#include "gui/host/main_window.h"
#include "gui/host/text_convert.h"
#include "gui/objects/events.h"
#include "gui/objects/object_kinds.h"
#include "gui/objects/widgets.h"

namespace moruka {

namespace {

// Sentinel parent names that FindParent checks before any object lookup. The first selects 母艦's
// menu bar. The second, like an empty parent, selects the item whose number is kept in
// MenuState::lastTop.
const char* const kMainMenu = "__MainMenu__";
const char* const kLastMenuItem = "__LastMenuItem__";

// The last top-level item made in this run: メニュー追加's default parent.
struct MenuState : FamilyState {
  // Object number of the latest item made directly on the menu bar, and -1 until one is made. Only
  // CreateMenuItem writes it, and only for top-level items.
  int lastTop = -1;
  ~MenuState() override {
    // When the family state is torn down, the menu bar is taken off 母艦, if 母艦 still exists.
    if (TfrmMoru* ship = TfrmMoru::Instance()) ship->RemoveMenuBar();
  }
};

MenuState& Menus(Interp& in) { return State<MenuState>(in); }

// Strips the suffix only when the name is strictly longer than it. "ファイルメニュー" gives "ファイル", but a
// name that is just "メニュー" is returned unchanged, so the caption never ends up empty this way.
std::string WithoutSuffix(const std::string& name, const std::string& suffix) {
  if (name.size() > suffix.size() && EndsWith(name, suffix)) return name.substr(0, name.size() - suffix.size());
  return name;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Where a new item goes: the menu bar, an item's submenu or a popup menu.
struct MenuParent {
  QWidget* menu = nullptr;  // QMenuBar or QMenu
  bool top = false;
};

// Checks run in this order: the menu-bar sentinel, then the last-item sentinel or empty name, then
// a named object. A named parent must have a live control and be a メニュー or ポップアップ. Every failure
// message ends with failSuffix.
MenuParent FindParent(Interp& in, const std::string& parent, const std::string& failSuffix) {
  GuiState& gui = GuiStateOf(in);
  if (parent == kMainMenu) return {MainForm().MenuBar(), true};
  TObjNode* node = nullptr;
  if (parent == kLastMenuItem || parent.empty()) {
    node = gui.ObjectAt(Menus(in).lastTop);
    if (!node || node->Kind != okMenu)
      RaiseError(Fill("オブジェクト\"%s\"は、作成されていません。"_sj, {parent}) + failSuffix);
  } else {
    node = gui.FindObject(parent);
    if (!node || !node->Control)
      RaiseError(Fill("オブジェクト\"%s\"は、作成されていません。"_sj, {parent}) + failSuffix);
    if (node->Kind != okMenu && node->Kind != okPopup)
      RaiseError(Fill("オブジェクト\"%s\"は、\"%s\"ではありません。"_sj, {parent, "メニュー"_sj}) + failSuffix);
  }
  // A popup's control is itself the menu, while a menu item hosts its children in its submenu.
  // Neither counts as top, so neither updates lastTop.
  if (node->Kind == okPopup) return {node->Control.data(), false};
  return {static_cast<MenuItemBox*>(node->Control.data())->Submenu(), false};
}

}  // namespace

TObjNode& CreateMenuItem(Interp& in, const std::string& parent, std::string name, const std::string& failSuffix) {
  GuiState& gui = GuiStateOf(in);
  // Taken before Append, so this is the index the new object receives. The object record, the
  // word's Id and the split name all use it.
  const int number = gui.Length();
  const std::string kMenu = "メニュー"_sj;
  std::string caption = WithoutSuffix(name, kMenu);
  // With parent "ファイルメニュー" and name "ファイル_開くメニュー", the caption first becomes "ファイル_開く", and the
  // prefix "ファイル_" is then cut, leaving "開く". This matches the names that MakeMenuPaths builds.
  if (EndsWith(parent, kMenu)) {
    const std::string prefix = WithoutSuffix(parent, kMenu) + "_";
    if (caption.size() > prefix.size() && StartsWith(caption, prefix)) caption = caption.substr(prefix.size());
  }
  // Each "-" item gets a name built from its object number, so any number of them can exist
  // without a name clash.
  if (caption == "-") name = "split" + IntText(number) + kMenu;
  if (name.empty()) RaiseError(Fill("オブジェクト\"%s\"は、未定義なので、作成できません。"_sj, {name}) + failSuffix);
  // An existing plain variable of the same name is allowed and is replaced by the object word at
  // the end. A reserved word or any other kind of word stops creation.
  if (THashNode* w = FindWord(in, name)) {
    if (w->Reserved) RaiseError(Fill("\"%s\"は、読取専用です。"_sj, {name}) + failSuffix);
    if (w->Kind != kVariable)
      RaiseError(Fill("オブジェクト\"%s\"は、既に存在するので、作成できません。"_sj, {name}) + failSuffix);
  }
  // The parent is resolved after all name checks and before any widget is built, so a failure here
  // leaves nothing half-created.
  const MenuParent where = FindParent(in, parent, failSuffix);
  // Menus use 母艦's font, as the system's menus do.
  auto* item = new MenuItemBox(&MainForm());
  item->setFont(MainWindowFont());
  // Only the menu bar is switched to the item's font, and only when the two differ. Submenus and
  // popups are left as they are.
  if (where.top && where.menu->font() != item->font()) where.menu->setFont(item->font());
  item->SetCaption(Q(caption));
  where.menu->addAction(item->Action());
  auto node = std::make_unique<TObjNode>();
  node->Name = name;
  node->Kind = okMenu;
  node->ObjNo = number;
  node->Control = item;
  TObjNode& n = gui.Append(std::move(node));
  // Events are wired only after Append, so the node is already registered and has its final
  // address.
  WireEvents(GuiStateOf(in), n);
  if (where.top) Menus(in).lastTop = number;
  auto word = std::make_unique<THashNode>(name, kObject);
  word->Id = number;
  word->Tag = ObjectKindNames[okMenu];
  word->Target = CurrentPosition(in);
  SetSono(in, AddGlobalWord(in, std::move(word)));  // a variable of that name is replaced
  return n;
}

namespace {

void MakeTopMenu(Interp& in, THashNode& word) {
  // メニュー作成 always puts the item on 母艦's menu bar, with no failure suffix.
  CreateMenuItem(in, kMainMenu, Unquote(Trim(ObjectNameOf(in, Args(in, word).Raw(0)))), {});
}

void AddMenu(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string name = Unquote(Trim(ObjectNameOf(in, a.Raw(1))));
  // When the parent argument is omitted, the item goes under the last top-level item.
  const std::string parent = a.FirstOmitted() ? std::string(kLastMenuItem) : Unquote(Trim(ObjectNameOf(in, a.Raw(0))));
  CreateMenuItem(in, parent, name, {});
}

// Components of a path line, split at "\" between characters.
std::vector<std::string> PathParts(const std::string& line) {
  // The loop steps a whole character at a time using CharLen. A Shift_JIS trail byte equal to '\'
  // is therefore never taken as a separator. "ファイル\開く" gives {"ファイル", "開く"}, and a leading "\"
  // gives an empty first part.
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < line.size(); i += CharLen(line, i)) {
    if (line[i] == '\\')
      parts.emplace_back();
    else
      parts.back().append(line, i, CharLen(line, i));
  }
  return parts;
}

void MakeMenuPaths(Interp& in, THashNode& word) {
  std::vector<std::string> lines;
  SplitLines(Args(in, word).Text(0), lines);
  const std::string kMenu = "メニュー"_sj;
  for (const std::string& line : lines) {
    // Each line starts again from the menu bar. Parts are joined with "_", so the line "ファイル\開く"
    // names "ファイルメニュー", and then "ファイル_開くメニュー" under it.
    std::string stem, parent = kMainMenu;
    for (const std::string& raw : PathParts(line)) {
      const std::string part = Trim(raw);
      if (part.empty()) continue;
      stem += (stem.empty() ? "" : "_") + part;
      const std::string name = stem + kMenu;
      THashNode* w = FindWord(in, name);
      // An item is made only when no object word with a live object has that name. Lines that
      // share a prefix therefore reuse the items already made as parents.
      if (!w || w->Kind != kObject || !GuiStateOf(in).ObjectAt(w->Id)) CreateMenuItem(in, parent, name, {});
      parent = name;
    }
  }
}

const WordDef kWords[] = {
    {"メニュー作成"_sj, MakeTopMenu},
    {"メニュー追加"_sj, AddMenu},
    {"メニューパス作成"_sj, MakeMenuPaths},
};

}  // namespace

const WordFamily kMenuFamily{"gui menus", kWords, kNoState, kActsOutside, kNeedsWindowSystem};

}  // namespace moruka
