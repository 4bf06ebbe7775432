// What an object holds and which of it is chosen: アイテム, 値, 最大値,
// 最小値, 向き, ソート and 複数選択. A container's アイテム are the objects
// inside it; a grid's are CSV text.
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/csv.h"
#include "core/word_api.h"
#include "gui/host/text_convert.h"
#include "gui/objects/layout.h"
#include "gui/objects/properties.h"
#include "gui/objects/property_table.h"
#include "gui/objects/tree_paths.h"
#include "gui/objects/widgets.h"

namespace moruka {

namespace {

// Each item is converted with S and followed by CR LF, so a non-empty list always ends in CR LF
// and an empty list gives an empty string.
std::string JoinItems(const QStringList& items) {
  std::string out;
  for (const QString& s : items) out += S(s) + "\r\n";
  return out;
}

// Collects row texts in row order, from 0 to count()-1.
QStringList ListItems(QListWidget* l) {
  QStringList out;
  for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
  return out;
}

// Collects item texts in index order, including items the user cannot see while the popup is
// closed.
QStringList ComboItems(QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  return out;
}

// The names of the objects directly inside a container, each with CR LF.
std::string ContainedNames(Access& a) {
  // Only widgets whose parentWidget() is exactly this client are listed, so an object sitting
  // inside a child panel is not named for the outer container.
  QWidget* inside = ContainerClient(a.node);
  std::string out;
  GuiState& gui = GuiStateOf(a.in);
  // The scan starts at 1, so the object at index 0 is never listed; null entries and objects
  // without a control are skipped.
  for (int n = 1; n < gui.Length(); ++n)
    if (TObjNode* o = gui.ObjectAt(n); o && o->Control && o->Control->parentWidget() == inside) out += o->Name + "\r\n";
  return out;
}

// The value of アイテム depends on the kind. Combos, lists and radio groups give their item texts one
// per line. A grid gives its CSV text. A tree gives one path per line. Every other kind that holds
// items gives the names of the objects inside it.
std::string ReadItems(Access& a) {
  QWidget* w = a.w;
  switch (a.kind) {
    case okCombo:
      return Text(JoinItems(ComboItems(static_cast<QComboBox*>(w))), a.in);
    case okList:
      return Text(JoinItems(ListItems(static_cast<QListWidget*>(w))), a.in);
    case okRadio:
      return Text(JoinItems(static_cast<RadioGroup*>(w)->Items()), a.in);
    case okGrid:
      return Text(GridText(static_cast<QTableWidget*>(w)), a.in);
    case okTree: {
      std::string out;
      // Paths are listed in the order BuildTreeIndex produces them, each followed by CR LF, like
      // the other list kinds.
      for (const QString& path : BuildTreeIndex(static_cast<QTreeWidget*>(w)).paths) out += S(path) + "\r\n";
      return Text(out, a.in);
    }
    default:
      // Of the kinds in kHoldsItems, only form, panel, scroll and tab page reach this branch.
      return Text(ContainedNames(a), a.in);
  }
}

// Every line names an object that moves into the container.
void MoveNamedInto(Access& a, const std::string& v) {
  // Lines are trimmed and blank ones are skipped. Each remaining name is looked up and moved in
  // turn, in line order, rather than all being checked first.
  std::vector<std::string> names;
  SplitLines(v, names);
  for (const std::string& n : names) {
    std::string name = Trim(n);
    if (name.empty()) continue;
    THashNode* word = FindWord(a.in, name);
    // obj stays null when the word is missing, is not an object word, or ObjectAt has nothing at
    // its id. All three cases raise the same error.
    TObjNode* obj = word && word->Kind == kObject ? GuiStateOf(a.in).ObjectAt(word->Id) : nullptr;
    if (!obj) RaiseError("\"%s\"は、オブジェクトではありません。"_sj, {name});
    MoveInto(a.in, *obj, a.node, "アイテム"_sj);
  }
}

// Writing replaces the items of combos, lists, radio groups, grids and trees. For containers it
// only moves the named objects in; objects already inside are not removed.
void WriteItems(Access& a, const std::string& raw) {
  std::string v = AsText(a, raw);
  QWidget* w = a.w;
  switch (a.kind) {
    case okCombo: {
      // Empty lines are no items; the edit text stays.
      auto* c = static_cast<QComboBox*>(w);
      // clear() resets the combo's edit text, so the text is saved first and restored after the
      // new items are added.
      QString keep = c->currentText();
      c->clear();
      // With skipEmpty true, "a", "", "b" give a combo two items.
      c->addItems(Lines(v, true));
      c->setEditText(keep);
      return;
    }
    case okList: {
      auto* l = static_cast<QListWidget*>(w);
      l->clear();
      // Lines(v, false) keeps empty lines, so "a", "", "b" give a list three rows, one of them
      // blank.
      l->addItems(Lines(v, false));
      return;
    }
    case okRadio:
      static_cast<RadioGroup*>(w)->SetItems(Lines(v, false));
      return;
    case okGrid:
      FillGrid(static_cast<QTableWidget*>(w), v);
      return;
    case okTree: {
      auto* t = static_cast<QTreeWidget*>(w);
      t->clear();
      // The tree is emptied first, so the written paths replace the whole tree rather than adding
      // to it.
      AddTreePaths(a.in, t, v);
      return;
    }
    default:
      MoveNamedInto(a, v);
  }
}

// Combo, list and grid report Qt's current index or row, which is -1 when nothing is current.
// Check and menu report 1 or 0. An animation reports its interval.
std::string ReadValue(Access& a) {
  QWidget* w = a.w;
  switch (a.kind) {
    case okBar:
      return Number(static_cast<QAbstractSlider*>(w)->value(), a.in);
    case okCombo:
      return Number(static_cast<QComboBox*>(w)->currentIndex(), a.in);
    case okList:
      return Number(static_cast<QListWidget*>(w)->currentRow(), a.in);
    case okRadio:
      return Number(static_cast<RadioGroup*>(w)->Selected(), a.in);
    case okGrid:
      return Number(static_cast<QTableWidget*>(w)->currentRow(), a.in);
    case okCheck:
      return Number(static_cast<QCheckBox*>(w)->isChecked() ? 1 : 0, a.in);
    case okMenu:
      return Number(static_cast<MenuItemBox*>(w)->Checked() ? 1 : 0, a.in);
    case okAnime:
      return Number(static_cast<AnimeBox*>(w)->interval, a.in);
    default:
      // The only kind in kHoldsValue left for this default is the tab page, which reports the
      // index of its current tab.
      return Number(static_cast<QTabWidget*>(w)->currentIndex(), a.in);
  }
}

// An index selects only within the items; a bar clamps its position.
void SelectIndex(Access& a, int n) {
  QWidget* w = a.w;
  switch (a.kind) {
    case okBar: {
      auto* s = static_cast<QAbstractSlider*>(w);
      if (n >= 0) s->setValue(std::clamp(n, s->minimum(), s->maximum()));
      return;
    }
    case okCombo: {
      auto* c = static_cast<QComboBox*>(w);
      if (n >= 0 && n < c->count()) c->setCurrentIndex(n);
      return;
    }
    case okList: {
      auto* l = static_cast<QListWidget*>(w);
      if (n >= 0 && n < l->count()) {
        l->setCurrentRow(n);
        // The row is also marked as selected. WriteSelText renames the current list item only when
        // it is selected.
        l->item(n)->setSelected(true);
      }
      return;
    }
    case okRadio: {
      auto* r = static_cast<RadioGroup*>(w);
      if (n >= 0 && n < r->Items().size()) r->Select(n);
      return;
    }
    default: {
      // The grid's row 0 is its fixed row.
      auto* g = static_cast<QTableWidget*>(w);
      // This branch is reached only by grids. Index 0 is moved to row 1, so the fixed row never
      // becomes current: with 5 rows, n=0 selects row 1 and n=5 is ignored. The current column is
      // kept, or column 0 is used when there is none.
      if (n >= 0 && n < g->rowCount()) g->setCurrentCell(std::max(n, 1), std::max(g->currentColumn(), 0));
      return;
    }
  }
}

void WriteValue(Access& a, const std::string& raw) {
  // The evaluated text is mirrored before any control changes. Check, menu, animation and tab page
  // are handled here; the other kinds go through SelectIndex.
  std::string v = Evaluated(a, raw);
  Mirror(a, v);
  QWidget* w = a.w;
  switch (a.kind) {
    case okCheck:
      // Any nonzero number checks the box. Text that is not a number counts as 0 and unchecks it.
      static_cast<QCheckBox*>(w)->setChecked(IntOr(v, 0) != 0);
      return;
    case okMenu:
      static_cast<MenuItemBox*>(w)->SetChecked(IntOr(v, 0) != 0);
      return;
    case okAnime:
      // Text that is not a number gives 300, and anything below 1 becomes 1. For example, "0"
      // gives an interval of 1.
      static_cast<AnimeBox*>(w)->interval = std::clamp(IntOr(v, 300), 1, 0x7FFFFFFF);
      return;
    case okTabPage: {
      auto* t = static_cast<QTabWidget*>(w);
      int n = IntOr(v, 0);
      // An index outside the tabs is ignored. Text that is not a number selects tab 0.
      if (n >= 0 && n < t->count()) t->setCurrentIndex(n);
      return;
    }
    default:
      // Text that is not a number gives -1, which SelectIndex ignores, so the selection stays as
      // it was.
      SelectIndex(a, IntOr(v, -1));
  }
}

// This cast is used only by rows restricted to kBar, so the widget is always a slider.
QAbstractSlider* Bar(const Access& a) { return static_cast<QAbstractSlider*>(a.w); }

std::string ReadMax(Access& a) { return Number(Bar(a)->maximum(), a.in); }
std::string ReadMin(Access& a) { return Number(Bar(a)->minimum(), a.in); }

void WriteMax(Access& a, const std::string& raw) {
  std::string v = Evaluated(a, raw);
  Mirror(a, v);
  // Qt's setMaximum raises the minimum if needed to keep the range valid, and moves the current
  // value into the new range.
  Bar(a)->setMaximum(IntOr(v, 0));
}

void WriteMin(Access& a, const std::string& raw) {
  std::string v = Evaluated(a, raw);
  Mirror(a, v);
  // The same Qt rule holds here: the maximum and the value are adjusted to fit the new minimum.
  Bar(a)->setMinimum(IntOr(v, 0));
}

std::string ReadOrientation(Access& a) { return Text(Bar(a)->orientation() == Qt::Vertical ? "縦"_sj : "横"_sj, a.in); }

void WriteOrientation(Access& a, const std::string& raw) {
  // The text is trimmed before comparing, so " 縦 " gives vertical. Any other text, including empty
  // text, gives horizontal.
  Bar(a)->setOrientation(Trim(Evaluated(a, raw)) == "縦"_sj ? Qt::Vertical : Qt::Horizontal);
}

// A combo sorts once; a list keeps sorting; a grid sorts on a header click.
void WriteSort(Access& a, const std::string& raw) {
  int n = IntOr(Evaluated(a, raw), 0);
  if (a.kind == okCombo) {
    if (n) static_cast<QComboBox*>(a.w)->model()->sort(0);
  } else if (a.kind == okList) {
    static_cast<QListWidget*>(a.w)->setSortingEnabled(n != 0);
  } else {
    a.node.GridSort = n != 0;
  }
}

std::string ReadMultiSelect(Access& a) {
  // Only MultiSelection reads as "1"; every other selection mode reads as "0".
  return Text(static_cast<QListWidget*>(a.w)->selectionMode() == QAbstractItemView::MultiSelection ? "1" : "0", a.in);
}

void WriteMultiSelect(Access& a, const std::string& raw) {
  // Only text that equals "1" after trimming turns on multi-select. For example, "01" and "2" both
  // give single selection.
  static_cast<QListWidget*>(a.w)->setSelectionMode(Trim(Evaluated(a, raw)) == "1" ? QAbstractItemView::MultiSelection
                                                                                  : QAbstractItemView::SingleSelection);
}

// The container kinds form, panel, scroll and tab page share the default branches of ReadItems and
// WriteItems.
constexpr Kinds kHoldsItems = KindSet({okCombo, okList, okRadio, okGrid, okForm, okPanel, okScroll, okTabPage, okTree});
// Bar, combo, list, radio and grid go through SelectIndex. Check, menu, animation and tab page are
// handled directly in WriteValue.
constexpr Kinds kHoldsValue = KindSet({okBar, okCombo, okList, okRadio, okGrid, okCheck, okMenu, okAnime, okTabPage});
constexpr Kinds kBar = KindSet({okBar});
constexpr auto A = Outside::kFailA, Zero = Outside::kZero, EvalA = Outside::kEvalFailA, Any = Outside::kCall;

// Each row binds a property name to the kinds that have it and to its reader and writer. A nullptr
// or ReadUndefined marks the direction that is missing. The flag and the two Outside values are
// read by the property-table code.
const PropertySpec kRows[] = {
    {pItems, "アイテム"_sj, kHoldsItems, ReadItems, WriteItems, false, Outside::kEmpty, Outside::kTextFailA},
    {pValue, "値"_sj, kHoldsValue, ReadValue, WriteValue, true, Zero, Outside::kEvalFailB},
    {pMax, "最大値"_sj, kBar, ReadMax, WriteMax, true, Zero, EvalA},
    {pMin, "最小値"_sj, kBar, ReadMin, WriteMin, true, Zero, EvalA},
    {pOrientation, "向き"_sj, kBar, ReadOrientation, WriteOrientation, false, A, A},
    {pSort, "ソート"_sj, KindSet({okCombo, okList, okGrid}), ReadUndefined, WriteSort, false, Any, EvalA},
    {pMultiSelect, "複数選択"_sj, KindSet({okList}), ReadMultiSelect, WriteMultiSelect, false, Outside::kEmpty,
     Outside::kNothing},
};

}  // namespace

// Every row is written, including the fixed row 0. A cell with no item becomes an empty string.
// SetCell takes the column before the row.
std::string GridText(QTableWidget* g) {
  TCsvDb db;
  for (int r = 0; r < g->rowCount(); ++r)
    for (int c = 0; c < g->columnCount(); ++c) {
      QTableWidgetItem* item = g->item(r, c);
      db.SetCell(static_cast<std::size_t>(c), static_cast<std::size_t>(r), item ? S(item->text()) : std::string());
    }
  return db.ToCsv();
}

void FillGrid(QTableWidget* g, const std::string& csv) {
  TCsvDb db;
  db.LoadCsv(csv);
  // The grid always keeps at least one row and one column, even for empty CSV text.
  int cols = static_cast<int>(std::max<std::size_t>(db.Width(), 1));
  // clear() removes the items but keeps the row and column counts, so both counts are set again
  // from the CSV.
  g->clear();
  g->setRowCount(static_cast<int>(std::max<std::size_t>(db.RowCount(), 1)));
  g->setColumnCount(cols);
  // Each row fills only as many cells as that row has in the CSV, so a short row leaves its
  // remaining cells without items.
  for (std::size_t r = 0; r < db.RowCount(); ++r)
    for (std::size_t c = 0; c < db.RowAt(r).size(); ++c)
      g->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(Q(db.Cell(c, r))));
  // The fixed top row looks like a header.
  for (int c = 0; c < cols; ++c) {
    // Row 0 cells that have no item get an empty one, so that the button-coloured background can
    // be set on every column.
    if (!g->item(0, c)) g->setItem(0, c, new QTableWidgetItem());
    g->item(0, c)->setBackground(g->palette().button());
  }
}

// skipEmpty drops only lines that are exactly empty; a line of spaces is kept.
QStringList Lines(const std::string& text, bool skipEmpty) {
  std::vector<std::string> lines;
  SplitLines(text, lines);
  QStringList out;
  for (const std::string& l : lines)
    if (!skipEmpty || !l.empty()) out << Q(l);
  return out;
}

void MoveInto(Interp& in, TObjNode& obj, TObjNode& container, const std::string& wordName) {
  // Only form, panel, scroll and tab page can take objects. wordName is used only in the error
  // text.
  if (!Is(container.Kind, {okForm, okPanel, okScroll, okTabPage}))
    RaiseError(Fill("\"%s\"命令の引数に誤りがあります。"_sj, {wordName}) +
               "パネルとフォームなど以外には乗せられません。"_sj);
  QWidget* inside = ContainerClient(container);
  QWidget* w = obj.Control.data();
  // The move is refused when there is no client or no widget, when the widget is the client
  // itself, or when the widget contains the client (which would make a parent cycle). Forms, menus
  // and popups are always refused.
  if (!inside || !w || w == inside || w->isAncestorOf(inside) || obj.Kind == okForm || obj.Kind == okMenu ||
      obj.Kind == okPopup)
    RaiseError(obj.Name + "を、"_sj + container.Name + "へ、親変更に失敗。"_sj);
  // pos() is relative to the old parent. Moving to the same coordinates keeps the offset, now
  // measured inside the new client.
  const QPoint at = w->pos();
  w->setParent(inside);
  w->move(at);
  // Qt hides a widget when its parent changes, so show() is needed to make it visible again.
  w->show();
  Relayout(inside);
  (void)in;
}

// The span points into the static table, so it stays valid for the life of the program.
std::span<const PropertySpec> ItemProperties() { return kRows; }

}  // namespace moruka
