// An object's text and how it is edited: テキスト, タイトル, 編集,
// スクロールバー, 折り返し and IME. Kinds without a text of their own read
// テキスト and タイトル back from the mirror.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTreeWidget>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/word_api.h"
#include "gui/host/main_window.h"
#include "gui/host/text_convert.h"
#include "gui/objects/notation.h"
#include "gui/objects/properties.h"
#include "gui/objects/property_table.h"
#include "gui/objects/widgets.h"

namespace moruka {

namespace {

// In multi-selection mode the text is every selected item, each followed by CR LF, so a non-empty
// result ends with CR LF. Otherwise it is the current item only when that item is also selected,
// and the empty text when nothing is selected.
std::string ListText(QListWidget* l) {
  if (l->selectionMode() == QAbstractItemView::MultiSelection) {
    std::string out;
    for (int i = 0; i < l->count(); ++i)
      if (l->item(i)->isSelected()) out += S(l->item(i)->text()) + "\r\n";
    return out;
  }
  QListWidgetItem* item = l->currentItem();
  return item && item->isSelected() ? S(item->text()) : std::string();
}

// Each caption is followed by CR LF, the last one included; a tab widget with no tabs gives the
// empty text.
std::string TabCaptions(QTabWidget* t) {
  std::string out;
  for (int i = 0; i < t->count(); ++i) out += S(t->tabText(i)) + "\r\n";
  return out;
}

// Each kind's own caption or contents is read from its widget and tagged as text. The static_casts
// rely on the kind matching the widget class made for it. Because テキスト reads with Outside::kCall,
// every kind comes here, and kinds with no text of their own fall to the default and read the
// mirror.
std::string ReadText(Access& a) {
  QWidget* w = a.w;
  switch (a.kind) {
    case okButton:
      return Text(S(static_cast<QPushButton*>(w)->text()), a.in);
    case okEdit:
      return Text(S(static_cast<QLineEdit*>(w)->text()), a.in);
    case okCombo:
      return Text(S(static_cast<QComboBox*>(w)->currentText()), a.in);
    case okMemo:
    case okTEditor:
      return Text(S(static_cast<QPlainTextEdit*>(w)->toPlainText()), a.in);
    case okForm:
      return Text(S(w->windowTitle()), a.in);
    case okLabel:
      return Text(S(static_cast<QLabel*>(w)->text()), a.in);
    case okCheck:
      return Text(S(static_cast<QCheckBox*>(w)->text()), a.in);
    case okPanel:
      return Text(S(static_cast<PanelBox*>(w)->caption), a.in);
    case okRichEdit:
      return Text(S(static_cast<QTextEdit*>(w)->toPlainText()), a.in);
    case okList:
      return Text(ListText(static_cast<QListWidget*>(w)), a.in);
    // Selected is the checked button's id, -1 when none is checked. value(i) gives an empty string
    // for an index outside the list.
    case okRadio: {
      auto* r = static_cast<RadioGroup*>(w);
      int i = r->Selected();
      return Text(i >= 0 ? S(r->Items().value(i)) : std::string(), a.in);
    }
    case okGrid:
      return Text(GridText(static_cast<QTableWidget*>(w)), a.in);
    case okBrowser:
      // For a browser this is the source URL, not the page contents.
      return Text(S(static_cast<QTextBrowser*>(w)->source().toString()), a.in);
    case okTabPage:
      return Text(TabCaptions(static_cast<QTabWidget*>(w)), a.in);
    case okMenu:
      return Text(S(static_cast<MenuItemBox*>(w)->caption), a.in);
    default:
      return Text(a.word.Value, a.in);
  }
}

// Only a form reads a live value, its window title; every other kind reads the mirror, even one
// whose widget has a caption.
std::string ReadTitle(Access& a) { return Text(a.kind == okForm ? S(a.w->windowTitle()) : a.word.Value, a.in); }

// Existing tabs are renamed in place and a blank page is added for each extra caption. Tabs past
// the caption count are then removed from the end. Example: 3 tabs and captions {a, b} rename tabs
// 0 and 1, then drop tab 2.
void SetTabs(QTabWidget* t, const QStringList& captions) {
  for (int i = 0; i < captions.size(); ++i) {
    if (i < t->count())
      t->setTabText(i, captions[i]);
    else
      t->addTab(new QWidget(), captions[i]);
  }
  while (t->count() > captions.size()) {
    QWidget* page = t->widget(t->count() - 1);
    // removeTab does not delete the page, so the widget is taken first and deleted after removal.
    t->removeTab(t->count() - 1);
    delete page;
  }
}

// Only the selected item's caption is replaced; nothing changes when no item is selected. SetItems
// rebuilds every button with none checked, so Select(i) puts the check back.
void SetRadioText(RadioGroup* r, const std::string& v) {
  int i = r->Selected();
  if (i < 0) return;
  QStringList items = r->Items();
  items[i] = Q(v);
  r->SetItems(items);
  r->Select(i);
}

// テキスト and タイトル write the same.
void WriteText(Access& a, const std::string& raw) {
  std::string v = Evaluated(a, raw);
  Mirror(a, v);
  QWidget* w = a.w;
  switch (a.kind) {
    case okForm:
      w->setWindowTitle(Q(v));
      // When IsShip holds for the node, the main window's app title follows the form title.
      if (IsShip(a.node)) MainForm().SetAppTitle(Q(v));
      return;
    case okList: {
      auto* l = static_cast<QListWidget*>(w);
      // Only a current item that is also selected is renamed; with none, the write only reaches
      // the mirror.
      if (QListWidgetItem* item = l->currentItem(); item && item->isSelected()) item->setText(Q(v));
      return;
    }
    case okRadio:
      SetRadioText(static_cast<RadioGroup*>(w), v);
      return;
    case okGrid:
      FillGrid(static_cast<QTableWidget*>(w), v);
      return;
    case okTabPage:
      // Empty lines are kept, so each becomes a tab with an empty caption.
      SetTabs(static_cast<QTabWidget*>(w), Lines(v, false));
      return;
    case okMenu:
      static_cast<MenuItemBox*>(w)->SetCaption(Q(v));
      return;
    default:
      WriteCaption(a.node, v);
  }
}

// Each branch gives 1 when the widget accepts editing and 0 otherwise. Within this row's kinds,
// the default branch is reached only by the grid.
std::string ReadEdit(Access& a) {
  QWidget* w = a.w;
  switch (a.kind) {
    case okEdit:
      return Number(!static_cast<QLineEdit*>(w)->isReadOnly(), a.in);
    case okMemo:
    case okTEditor:
      return Number(!static_cast<QPlainTextEdit*>(w)->isReadOnly(), a.in);
    case okRichEdit:
      return Number(!static_cast<QTextEdit*>(w)->isReadOnly(), a.in);
    case okTree:
      return Number(static_cast<QTreeWidget*>(w)->editTriggers() != QAbstractItemView::NoEditTriggers, a.in);
    case okCombo:
      return Number(static_cast<QComboBox*>(w)->isEditable(), a.in);
    default:
      return Number(static_cast<QTableWidget*>(w)->editTriggers() != QAbstractItemView::NoEditTriggers, a.in);
  }
}

// IntOr turns a non-number into 0, which makes the widget read-only. Edits, memos and combos
// accept any nonzero value for editing. Trees and grids need at least 1, so -1 enables an edit box
// but not a tree.
void WriteEdit(Access& a, const std::string& raw) {
  std::string v = Evaluated(a, raw);
  int n = IntOr(v, 0);
  QWidget* w = a.w;
  switch (a.kind) {
    case okEdit:
      static_cast<QLineEdit*>(w)->setReadOnly(n == 0);
      break;
    case okMemo:
    case okTEditor:
      static_cast<QPlainTextEdit*>(w)->setReadOnly(n == 0);
      break;
    case okRichEdit:
      static_cast<QTextEdit*>(w)->setReadOnly(n == 0);
      break;
    case okTree:
      static_cast<QTreeWidget*>(w)->setEditTriggers(n < 1 ? QAbstractItemView::NoEditTriggers
                                                          : QAbstractItemView::DoubleClicked |
                                                                QAbstractItemView::EditKeyPressed);
      break;
    case okCombo:
      static_cast<QComboBox*>(w)->setEditable(n != 0);
      break;
    default: {
      auto* g = static_cast<QTableWidget*>(w);
      // A grid with editing off selects whole rows. With editing on it selects single cells and
      // takes every edit trigger.
      g->setEditTriggers(n < 1 ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
      g->setSelectionBehavior(n < 1 ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
      break;
    }
  }
  // The mirror keeps the evaluated text, not the number derived from it.
  Mirror(a, v);
}

// A bar counts as shown unless it is AlwaysOff, so an as-needed bar counts as shown. Both bars
// read 両方, vertical alone 縦, horizontal alone 横, and neither the empty text.
std::string ReadScrollBars(Access& a) {
  auto* area = static_cast<QAbstractScrollArea*>(a.w);
  bool v = area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
  bool h = area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
  return Text(v && h ? "両方"_sj : v ? "縦"_sj : h ? "横"_sj : "", a.in);
}

void WriteScrollBars(Access& a, const std::string& raw) {
  // Any text other than the three names, the empty text included, turns both bars off. A named bar
  // is set always-on rather than as-needed. This row is not mirrored.
  std::string v = Trim(Evaluated(a, raw));
  bool vertical = v == "縦"_sj || v == "両方"_sj, horizontal = v == "横"_sj || v == "両方"_sj;
  auto* area = static_cast<QAbstractScrollArea*>(a.w);
  area->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  area->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

std::string ReadWrap(Access& a) {
  if (a.kind == okRichEdit) return Number(static_cast<QTextEdit*>(a.w)->lineWrapMode() != QTextEdit::NoWrap, a.in);
  // The multirow flag is only a dynamic property; a tab page that never had it written reads 0.
  if (a.kind == okTabPage) return Number(a.w->property("moruka_multirow").toBool(), a.in);
  return Number(static_cast<QPlainTextEdit*>(a.w)->lineWrapMode() != QPlainTextEdit::NoWrap, a.in);
}

// Wrapped lines need no horizontal scroll bar.
void WriteWrap(Access& a, const std::string& raw) {
  int n = IntOr(Evaluated(a, raw), 0);
  if (a.kind == okTabPage) {
    a.w->setProperty("moruka_multirow", n == 1);
  } else if (a.kind == okRichEdit) {
    auto* r = static_cast<QTextEdit*>(a.w);
    r->setLineWrapMode(n >= 1 ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    r->setHorizontalScrollBarPolicy(n >= 1 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
  } else {
    auto* p = static_cast<QPlainTextEdit*>(a.w);
    p->setLineWrapMode(n >= 1 ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    p->setHorizontalScrollBarPolicy(n >= 1 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
  }
}

// Ime holds 0 to 4, as WriteIme keeps it; kinds outside the row read 0 without calling this.
std::string ReadIme(Access& a) { return Number(a.node.Ime, a.in); }

// 1 on, 2 hiragana, 3 full-width katakana, 4 half-width katakana, else off.
void WriteIme(Access& a, const std::string& raw) {
  std::string v = Evaluated(a, raw);
  int n = IntOr(v, 0);
  // Values outside 1–4 store 0, and the input method is enabled for any nonzero mode. The mirror
  // still gets the evaluated text, so writing 7 stores mode 0 but mirrors "7".
  a.node.Ime = (n >= 1 && n <= 4) ? n : 0;
  a.w->setAttribute(Qt::WA_InputMethodEnabled, a.node.Ime != 0);
  Mirror(a, v);
}

constexpr Kinds kTextKinds = KindSet({okButton, okEdit, okCombo, okMemo, okLabel, okCheck, okPanel, okRichEdit,
                                      okTEditor, okForm, okList, okRadio, okGrid, okTabPage, okMenu});
constexpr Kinds kEditable = KindSet({okEdit, okMemo, okTEditor, okRichEdit, okTree, okCombo, okGrid});
constexpr Kinds kWraps = KindSet({okMemo, okTEditor, okRichEdit, okTabPage});
constexpr Kinds kTakesIme = KindSet({okEdit, okCombo, okMemo, okTEditor, okRichEdit});
constexpr auto A = Outside::kFailA, Zero = Outside::kZero, Any = Outside::kCall;

// テキスト and タイトル read every kind (Any), but writing them on other kinds evaluates the value and
// then raises (B). スクロールバー raises (A) both ways without evaluating anything.
const PropertySpec kRows[] = {
    {pText, "テキスト"_sj, kTextKinds, ReadText, WriteText, true, Any, Outside::kEvalFailB},
    {pTitle, "タイトル"_sj, kTextKinds, ReadTitle, WriteText, true, Any, Outside::kEvalFailB},
    {pEdit, "編集"_sj, kEditable, ReadEdit, WriteEdit, true, A, Outside::kEvalFailA},
    {pScrollBars, "スクロールバー"_sj, KindSet({okMemo, okRichEdit}), ReadScrollBars, WriteScrollBars, false, A, A},
    {pWrap, "折り返し"_sj, kWraps, ReadWrap, WriteWrap, false, A, Outside::kEvalFailA},
    {pIme, "IME", kTakesIme, ReadIme, WriteIme, true, Zero, A},
};

}  // namespace

// Sets the caption a kind shows. It does nothing when the node has no control, and kinds without a
// case are left unchanged.
void WriteCaption(TObjNode& node, const std::string& text) {
  QWidget* w = node.Control.data();
  if (!w) return;
  const QString t = Q(text);
  switch (node.Kind) {
    case okButton: {
      auto* b = static_cast<QPushButton*>(w);
      b->setText(t);
      // The caption needs 5 pixels of margin each side: a button exactly
      // as wide as its caption draws the text over its frame.
      int need = QFontMetrics(b->font()).horizontalAdvance(t) + 10;
      // The button only ever grows to fit its caption, never shrinks, and its width is capped at
      // kMaxCoordinate.
      if (b->width() < need) b->resize(std::min(need, kMaxCoordinate), b->height());
      break;
    }
    case okEdit:
      static_cast<QLineEdit*>(w)->setText(t);
      break;
    case okCombo:
      static_cast<QComboBox*>(w)->setEditText(t);
      break;
    case okMemo:
    case okTEditor:
      // setPlainText resets the document together with its cursor and undo history, so an
      // unchanged text is left alone.
      if (static_cast<QPlainTextEdit*>(w)->toPlainText() != t) static_cast<QPlainTextEdit*>(w)->setPlainText(t);
      break;
    case okLabel: {
      auto* l = static_cast<QLabel*>(w);
      l->setText(t);
      // adjustSize refits the label to the new text, growing or shrinking it.
      l->adjustSize();
      break;
    }
    case okCheck:
      static_cast<QCheckBox*>(w)->setText(t);
      break;
    case okPanel:
      // The panel's caption is drawn by its own paintEvent, so update() is needed to show the
      // change.
      static_cast<PanelBox*>(w)->caption = t;
      w->update();
      break;
    case okRichEdit:
      if (static_cast<QTextEdit*>(w)->toPlainText() != t) static_cast<QTextEdit*>(w)->setPlainText(t);
      break;
    case okForm:
      w->setWindowTitle(t);
      break;
    default:
      break;
  }
}

std::span<const PropertySpec> TextProperties() { return kRows; }

}  // namespace moruka
