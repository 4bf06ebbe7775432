// The property reader and writer of GUI objects.
//
// A property name is compared in the dictionary's word-name form (the
// hiragana after a kanji or katakana dropped), so クリックした時 and
// クリック時 are the same property. Each property says per kind what it
// writes and reads; a kind it does not apply to fails with the
// "設定項目…は未定義です" message (A), a write to a kind with nothing to
// write with "設定は、未定義です" (B). Writes of テキスト, タイトル, 値, 画像,
// 最大値, 最小値, 編集, 透過処理, ショートカットキー and IME also keep the
// written value in the object's word (the mirror).
#include "gui/properties.h"

#include <QAbstractSlider>
#include <QAction>
#include <QKeySequence>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTreeWidget>
#include <cmath>

#include "core/csv.h"
#include "core/sjis.h"
#include "core/sjis_literal.h"
#include "gui/application.h"
#include "gui/events.h"
#include "gui/image_load.h"
#include "gui/layout.h"
#include "gui/main_window.h"
#include "gui/object_kinds.h"
#include "gui/text_convert.h"
#include "gui/tree_paths.h"
#include "gui/widgets.h"
#include "words/word_api.h"

namespace moruka {

namespace {

// Property indices. Their order must match PropertyNames entry for entry, because PropertyIndex
// returns a position in that array and ReadValue and WriteValue index PropertyNames with these
// values.
enum Prop {
  pX, pY, pWidth, pHeight, pText, pItems, pValue, pPicture, pStretch, pMax, pMin, pTitle, pOrientation,
  pButtonMode, pVisible, pEvent, pClick, pDblClick, pMouseDown, pMouseUp, pKeyDown, pKeyUp, pChange, pEdit,
  pTransparent, pBackColour, pSize, pName, pScrollBars, pFontFace, pFontSize, pFontColour, pFileDrop, pResize,
  pShortcut, pIme, pRepeat, pSound, pMouseMove, pAddPicture, pSelText, pHandle, pEnabled, pSelStart,
  pSelLength, pUrl, pRight, pBelow, pFileDropped, pStyle, pW, pH, pPos, pColumn, pRow, pSort, pKindName,
  pLayout, pMultiSelect, pPocket, pPopup, pHint, pWrap, pClosed,
};

// Each name is given in the dictionary's CP932 form through the _sj literal. The static_assert
// below checks that there are 64 names, one per Prop value, but it cannot check that each name
// sits at its enum's position.
const char* const PropertyNames[] = {
    "X", "Y", "幅"_sj, "高さ"_sj, "テキスト"_sj, "アイテム"_sj, "値"_sj, "画像"_sj, "拡大機能"_sj, "最大値"_sj,
    "最小値"_sj, "タイトル"_sj, "向き"_sj, "ボタン機能"_sj, "可視"_sj, "イベント"_sj, "クリックした時"_sj,
    "ダブルクリックした時"_sj, "マウス押した時"_sj, "マウス離した時"_sj, "キー押した時"_sj, "キー離した時"_sj,
    "変更した時"_sj, "編集"_sj, "透過処理"_sj, "背景色"_sj, "サイズ"_sj, "名前"_sj, "スクロールバー"_sj,
    "フォント書体"_sj, "フォントサイズ"_sj, "フォント色"_sj, "ファイルドロップ"_sj, "リサイズ"_sj,
    "ショートカットキー"_sj, "IME", "繰り返し回数"_sj, "効果音"_sj, "マウス動かした時"_sj, "追加画像"_sj,
    "選択文字列"_sj, "ハンドル"_sj, "有効"_sj, "選択位置"_sj, "選択文字数"_sj, "URL", "右側"_sj, "下側"_sj,
    "ファイルドロップした時"_sj, "スタイル"_sj, "W", "H", "位置"_sj, "列"_sj, "行"_sj, "ソート"_sj, "種類"_sj,
    "レイアウト"_sj, "複数選択"_sj, "ポケット"_sj, "ポップアップ"_sj, "ヒント"_sj, "折り返し"_sj, "閉じた時"_sj,
};
constexpr int kPropertyCount = sizeof(PropertyNames) / sizeof(PropertyNames[0]);
static_assert(kPropertyCount == 64);

// Searches the 64 names one by one, comparing in word-name form. The normalised list is built
// once, on the first call. The script's name is trimmed and stripped the same way before the
// search. No match gives -1, which both callers turn into failure A.
int PropertyIndex(const std::string& name) {
  static const std::vector<std::string> normal = [] {
    std::vector<std::string> v;
    for (const char* n : PropertyNames) v.push_back(StripOkurigana(n));
    return v;
  }();
  const std::string key = StripOkurigana(Trim(name));
  for (int i = 0; i < kPropertyCount; ++i)
    if (normal[static_cast<std::size_t>(i)] == key) return i;
  return -1;
}

// The longest property name (as listed, or in its word-name form) that
// text starts with; an ASCII name must not run on into more letters.
std::size_t PropertyNameLength(std::string_view text) {
  // Holds both spellings of every name, 128 strings, built once. The loop keeps the longest match,
  // so the order of PropertyNames does not change the result. For text starting ファイルドロップした時, that
  // longer name wins over ファイルドロップ.
  static const std::vector<std::string> forms = [] {
    std::vector<std::string> v;
    for (const char* n : PropertyNames) {
      v.push_back(n);
      v.push_back(StripOkurigana(n));
    }
    return v;
  }();
  std::size_t best = 0;
  for (const std::string& f : forms) {
    // Skips forms that are no longer than the best match so far, and forms that are not at the
    // start of text.
    if (f.size() <= best || text.compare(0, f.size(), f) != 0) continue;
    // next is the byte after the candidate, or 0 at the end of text, which passes both checks
    // below.
    unsigned char next = f.size() < text.size() ? static_cast<unsigned char>(text[f.size()]) : 0;
    // A name ending in ASCII, such as X or URL, must not run into a letter, digit or underscore.
    // For text "Xpos" the name X is rejected; for "X=" it is taken.
    if (static_cast<unsigned char>(f.back()) < 0x80 && (std::isalnum(next) || next == '_')) continue;
    // 値 is no property name inside 値段.
    if (f.size() < text.size() && CharLen(text, f.size()) == 2 && !IsHiraganaAt(text, f.size())) continue;
    // A match is kept when it is followed by nothing, by a single-byte character that passes the
    // ASCII check, or by a two-byte hiragana.
    best = f.size();
  }
  // 0 means text starts with no property name.
  return best;
}

// The event slot a property sets, or -1.
int SlotOf(int prop) {
  // Maps only the eleven event properties. ApplyWrite sends any write with a slot of 0 or more to
  // the event code before its property switch. ApplyRead warns for slots above zero.
  switch (prop) {
    case pEvent: return evGeneric;
    case pClick: return evClick;
    case pDblClick: return evDoubleClick;
    case pMouseDown: return evMouseDown;
    case pMouseUp: return evMouseUp;
    case pKeyDown: return evKeyDown;
    case pKeyUp: return evKeyUp;
    case pChange: return evChange;
    case pMouseMove: return evMouseMove;
    case pFileDropped: return evFileDrop;
    case pClosed: return evClose;
    default: return -1;
  }
}

// These writes also store the written text in the word. ApplyRead returns that stored value for
// タイトル on non-forms, and ReadText falls back to it for kinds it has no case for.
bool Mirrored(int prop) {
  switch (prop) {
    case pText: case pTitle: case pValue: case pPicture: case pMax: case pMin: case pEdit: case pTransparent:
    case pShortcut: case pIme:
      return true;
    default:
      return false;
  }
}

// What one property access works on.
struct Access {
  // References to the interpreter, the object's node and its dictionary word. They hold only for
  // the one ReadProperty or WriteProperty call that built the struct.
  Interp& in;
  TObjNode& node;
  THashNode& word;
  std::string property;  // as the script wrote it
  // Index into PropertyNames, or -1 until the caller's check rejects it.
  int prop;
  // The object's control. The callers reject null before ApplyRead or ApplyWrite runs, so those
  // functions cast it by kind without further checks.
  QWidget* w;
  // One of the ok… kinds. It selects the static_cast each branch uses, so a kind must always be
  // paired with the control class that branch casts to.
  int kind;
};

// Both failures throw and do not return, so switch cases can end in them without a return. Message
// A names the object, its kind's name and the property as the script wrote it; message B names
// only the object.
[[noreturn]] void FailA(const Access& a) {
  RaiseError("オブジェクト\"%s\"(\"%s\")の設定項目\"%s\"は未定義です。"_sj, {a.node.Name, ObjectKindNames[a.kind], a.property});
}
[[noreturn]] void FailB(const Access& a) { RaiseError("オブジェクト\"%s\"の設定は、未定義です。"_sj, {a.node.Name}); }

// Object number 0 is 母艦. It has a menu bar, a separate client area and a canvas in MainForm, so
// several properties take their own path for it.
bool IsShip(const TObjNode& n) { return n.ObjNo == 0; }

// Num tags its result "e" in in.LastKind and Txt tags it "s", alongside returning the text, so the
// caller knows how the value was typed.
std::string Num(long long v, Interp& in) {
  in.LastKind = "e";
  return IntText(v);
}
std::string Txt(std::string v, Interp& in) {
  in.LastKind = "s";
  return v;
}

// Converts text to int with a fallback. Empty text or a NaN result gives def. Values beyond the
// int range saturate, so "3000000000" gives 2147483647.
int IntOr(const std::string& text, int def) {
  std::string t = Trim(text);
  if (t.empty()) return def;
  long double v = TextToNumber(t);
  // v == v is false only for NaN.
  if (!(v == v)) return def;
  if (v > 2147483647.0L) return 2147483647;
  if (v < -2147483648.0L) return -2147483647 - 1;
  int64_t n;
  // When TextToNumber gives 0 for text that is not an integer and does not begin with '0', the
  // text counts as unreadable and def is returned. So "abc" with def -1 gives -1, while "0" and
  // "0.5" give 0.
  if (!ParseIntegerText(t, n) && v == 0 && t != "0" && t[0] != '0') return def;
  // Fractions truncate toward zero: 2.9 gives 2 and -2.9 gives -2.
  return static_cast<int>(v);
}

bool Is(int kind, std::initializer_list<int> kinds) {
  for (int k : kinds)
    if (k == kind) return true;
  return false;
}

// ---- texts ----

QString GridCsv(QTableWidget* g, std::string& out) {
  // Copies every cell into a TCsvDb, with an empty string for cells that have no item, and writes
  // the CSV text into out.
  TCsvDb db;
  for (int r = 0; r < g->rowCount(); ++r)
    for (int c = 0; c < g->columnCount(); ++c) {
      QTableWidgetItem* item = g->item(r, c);
      // SetCell takes the column first, then the row.
      db.SetCell(static_cast<std::size_t>(c), static_cast<std::size_t>(r), item ? S(item->text()) : std::string());
    }
  out = db.ToCsv();
  return QString();
}

std::string GridText(QTableWidget* g) {
  std::string out;
  GridCsv(g, out);
  return out;
}

// Replaces the whole table from CSV. Even empty CSV leaves at least one row and one column, and
// the column count comes from db.Width().
void FillGrid(QTableWidget* g, const std::string& csv) {
  TCsvDb db;
  db.LoadCsv(csv);
  int cols = static_cast<int>(std::max<std::size_t>(db.Width(), 1));
  // clear() removes all existing items before the new ones are set.
  g->clear();
  g->setRowCount(static_cast<int>(std::max<std::size_t>(db.RowCount(), 1)));
  g->setColumnCount(cols);
  for (std::size_t r = 0; r < db.RowCount(); ++r)
    for (std::size_t c = 0; c < db.RowAt(r).size(); ++c)
      g->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(Q(db.Cell(c, r))));
  // The fixed top row looks like a header.
  for (int c = 0; c < cols; ++c) {
    // Row 0 exists because of the setRowCount above, so each of its cells is given an item to
    // carry the button-coloured background.
    if (!g->item(0, c)) g->setItem(0, c, new QTableWidgetItem());
    g->item(0, c)->setBackground(g->palette().button());
  }
}

// With skipEmpty, blank lines are dropped. Combo items are built that way; list, radio and tab
// writes keep blank lines, so indexes match the written lines.
QStringList Lines(const std::string& text, bool skipEmpty) {
  std::vector<std::string> lines;
  SplitLines(text, lines);
  QStringList out;
  for (const std::string& l : lines)
    if (!skipEmpty || !l.empty()) out << Q(l);
  return out;
}

// Every item ends with CR LF, the last one included. Items a and b read back as "a\r\nb\r\n".
std::string JoinItems(const QStringList& items) {
  std::string out;
  for (const QString& s : items) out += S(s) + "\r\n";
  return out;
}

QStringList ListItems(QListWidget* l) {
  QStringList out;
  for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
  return out;
}

QStringList ComboItems(QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  return out;
}

// Renames existing tabs in place, appends empty pages for extra captions, then removes surplus
// pages from the end. removeTab does not delete the page widget, so it is deleted here, along with
// any objects placed on it. With captions A and B on three tabs, the third tab goes.
void SetTabs(QTabWidget* t, const QStringList& captions) {
  for (int i = 0; i < captions.size(); ++i) {
    if (i < t->count()) t->setTabText(i, captions[i]);
    else t->addTab(new QWidget(), captions[i]);
  }
  while (t->count() > captions.size()) {
    QWidget* page = t->widget(t->count() - 1);
    t->removeTab(t->count() - 1);
    delete page;
  }
}

// The text each kind shows, read from its caption, edit text or plain-text document. Browsers give
// their source URL and tab pages their captions, one per line.
std::string ReadText(const Access& a) {
  QWidget* w = a.w;
  switch (a.kind) {
    case okButton: return S(static_cast<QPushButton*>(w)->text());
    case okEdit: return S(static_cast<QLineEdit*>(w)->text());
    case okCombo: return S(static_cast<QComboBox*>(w)->currentText());
    case okMemo:
    case okTEditor: return S(static_cast<QPlainTextEdit*>(w)->toPlainText());
    case okForm: return S(w->windowTitle());
    case okLabel: return S(static_cast<QLabel*>(w)->text());
    case okCheck: return S(static_cast<QCheckBox*>(w)->text());
    case okPanel: return S(static_cast<PanelBox*>(w)->caption);
    case okRichEdit: return S(static_cast<QTextEdit*>(w)->toPlainText());
    case okList: {
      auto* l = static_cast<QListWidget*>(w);
      // With multi-selection on, every selected item is returned in list order, each followed by
      // CR LF. Otherwise only the current item is returned, and only if it is selected, so a list
      // with a cursor but no selection reads empty.
      if (l->selectionMode() == QAbstractItemView::MultiSelection) {
        std::string out;
        for (int i = 0; i < l->count(); ++i)
          if (l->item(i)->isSelected()) out += S(l->item(i)->text()) + "\r\n";
        return out;
      }
      QListWidgetItem* item = l->currentItem();
      return item && item->isSelected() ? S(item->text()) : std::string();
    }
    case okRadio: {
      auto* r = static_cast<RadioGroup*>(w);
      int i = r->Selected();
      // QStringList::value gives an empty string for an out-of-range index, and no selection (-1)
      // reads empty.
      return i >= 0 ? S(r->Items().value(i)) : std::string();
    }
    case okGrid: return GridText(static_cast<QTableWidget*>(w));
    case okBrowser: return S(static_cast<QTextBrowser*>(w)->source().toString());
    case okTabPage: {
      auto* t = static_cast<QTabWidget*>(w);
      std::string out;
      for (int i = 0; i < t->count(); ++i) out += S(t->tabText(i)) + "\r\n";
      return out;
    }
    case okMenu: return S(static_cast<MenuItemBox*>(w)->caption);
    // Kinds without a text of their own read the word's stored value, which mirrored writes keep
    // up to date.
    default: return a.word.Value;
  }
}

// Caption kinds go through WriteCaption. Forms are handled here instead, so that 母艦's title also
// reaches SetAppTitle.
void WriteText(const Access& a, const std::string& v) {
  QWidget* w = a.w;
  switch (a.kind) {
    case okButton:
    case okEdit:
    case okCombo:
    case okMemo:
    case okLabel:
    case okCheck:
    case okPanel:
    case okRichEdit:
    case okTEditor:
      WriteCaption(a.node, v);
      return;
    case okForm:
      w->setWindowTitle(Q(v));
      if (IsShip(a.node)) MainForm().SetAppTitle(Q(v));
      return;
    case okList: {
      auto* l = static_cast<QListWidget*>(w);
      // Only the text of a current item that is also selected changes. With nothing selected, the
      // write does nothing.
      if (QListWidgetItem* item = l->currentItem(); item && item->isSelected()) item->setText(Q(v));
      return;
    }
    case okRadio: {
      // The radio is rebuilt from its item list with one entry replaced, then the same index is
      // selected again. With no selection, nothing changes.
      auto* r = static_cast<RadioGroup*>(w);
      int i = r->Selected();
      if (i >= 0) {
        QStringList items = r->Items();
        items[i] = Q(v);
        r->SetItems(items);
        r->Select(i);
      }
      return;
    }
    case okGrid: FillGrid(static_cast<QTableWidget*>(w), v); return;
    // Each line becomes a tab caption, blank lines included, so the tab count follows the line
    // count.
    case okTabPage: SetTabs(static_cast<QTabWidget*>(w), Lines(v, false)); return;
    case okMenu: static_cast<MenuItemBox*>(w)->SetCaption(Q(v)); return;
    default: FailB(a);
  }
}

// ---- geometry ----

// 母艦's client area lies below its menu bar; a form's is the whole widget.
QSize ClientSize(const Access& a) { return IsShip(a.node) ? MainForm().Client()->size() : a.w->size(); }

// For 母艦 the size given is that of the client area below the menu bar, not of the whole window.
void SetClientSize(const Access& a, QSize size) {
  if (IsShip(a.node)) MainForm().ResizeClient(size);
  else a.w->resize(size);
}

// Puts the text cursor at the object's left edge and below it by the placement gap, so later
// placement starts under the object.
void AfterHeight(const Access& a) {
  a.in.CursorY = ClampCoordinate(static_cast<long double>(a.w->y()) + a.w->height() + PlacementGap(a.in));
  a.in.CursorX = a.w->x();
}

// Acts only while センタリング is on, and never for forms or parentless widgets. x becomes half the
// leftover width: a 50-wide child in a 200-wide parent goes to x 75, and a child wider than its
// parent gets a negative x.
void CentreInParent(const Access& a) {
  QWidget* parent = a.w->parentWidget();
  if (!a.in.Centering || !parent || a.kind == okForm) return;
  a.w->move(static_cast<int>((parent->width() - a.w->width()) * 0.5), a.w->y());
}

// The script's point notation, such as (10,20).
std::string Point(int x, int y) { return "(" + IntText(x) + "," + IntText(y) + ")"; }

// ---- fonts and colours ----

bool TakesFont(int kind) {
  return Is(kind, {okButton, okEdit, okCombo, okList, okMemo, okGrid, okLabel, okCheck, okRichEdit});
}

// Sets the same colour on the three text roles, so labels, edit fields and buttons each pick it
// up.
void SetFontColour(QWidget* w, unsigned colour) {
  QPalette p = w->palette();
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) p.setColor(role, ToQColor(colour));
  w->setPalette(p);
}

// Window, Base and Button cover frames, edit fields and buttons, and autoFillBackground makes the
// window role paint. A scroll area paints through its viewport, which has its own palette, so the
// viewport gets the same palette.
void SetBackColour(QWidget* w, unsigned colour) {
  QPalette p = w->palette();
  for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) p.setColor(role, ToQColor(colour));
  w->setPalette(p);
  w->setAutoFillBackground(true);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
    area->viewport()->setPalette(p);
    area->viewport()->setAutoFillBackground(true);
  }
}

// ---- selections (CP932 bytes) ----

struct Selection {
  QString text;
  int start = 0, length = 0;  // UTF-16 units
};

// Kinds whose selection is a text range with a caret. Lists and trees select whole items and are
// handled separately.
bool HasSelection(int kind) { return Is(kind, {okEdit, okMemo, okRichEdit, okCombo, okTEditor}); }

// A line edit with no selection reports its cursor position as the start, with length 0. A combo's
// lineEdit is null when the combo is not editable; no branch then matches, and the selection is
// empty.
Selection GetSelection(const Access& a) {
  Selection s;
  QWidget* w = a.w;
  QLineEdit* line = a.kind == okEdit ? static_cast<QLineEdit*>(w) : a.kind == okCombo ? static_cast<QComboBox*>(w)->lineEdit() : nullptr;
  if (line) {
    s.text = line->text();
    s.start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    s.length = static_cast<int>(line->selectedText().size());
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    s.text = p->toPlainText();
    QTextCursor c = p->textCursor();
    s.start = c.selectionStart();
    s.length = c.selectionEnd() - c.selectionStart();
  } else if (auto* r = qobject_cast<QTextEdit*>(w)) {
    s.text = r->toPlainText();
    QTextCursor c = r->textCursor();
    s.start = c.selectionStart();
    s.length = c.selectionEnd() - c.selectionStart();
  }
  // Line breaks count as CR LF in the script's bytes.
  return s;
}

// CP932 bytes with CR LF line ends, as scripts see the text.
int ScriptBytes(const QString& text, int chars) {
  // Script bytes before the first chars characters: the CP932 size of that prefix plus one per LF,
  // since each LF stands for CR LF. For "あ\nb" and all 3 characters, that is 2 for あ, 2 for the
  // break and 1 for b, 5 in all.
  QString part = text.left(chars);
  return SjisBytesBefore(part, static_cast<int>(part.size())) + static_cast<int>(part.count(QLatin1Char('\n')));
}

// The inverse of ScriptBytes: the number of whole characters whose bytes fit. A count that ends
// inside a two-byte character or a line break stops before it. For "あb", 1 byte gives 0 characters
// and 3 bytes give 2; a count past the end gives the whole length.
int CharsAtScriptBytes(const QString& text, int bytes) {
  int total = 0;
  for (int i = 0; i < text.size(); ++i) {
    int len = text[i] == QLatin1Char('\n') ? 2 : SjisBytesBefore(text.mid(i, 1), 1);
    if (total + len > bytes) return i;
    total += len;
  }
  return static_cast<int>(text.size());
}

// With keepStart, the start stays and the end is found by adding lengthBytes to the start's byte
// offset, so 2 bytes from just before "あい" cover あ. Without keepStart, startBytes becomes a
// character position and the selection collapses to a caret there; lengthBytes is not used.
// Negative byte counts are treated as 0.
void SetSelection(const Access& a, int startBytes, int lengthBytes, bool keepStart) {
  Selection cur = GetSelection(a);
  int start = keepStart ? cur.start : CharsAtScriptBytes(cur.text, std::max(0, startBytes));
  int end = keepStart ? CharsAtScriptBytes(cur.text, ScriptBytes(cur.text, cur.start) + std::max(0, lengthBytes))
                      : std::max(start, cur.start + cur.length);
  if (!keepStart) end = start;  // a new start collapses the selection
  QWidget* w = a.w;
  QLineEdit* line = a.kind == okEdit ? static_cast<QLineEdit*>(w) : a.kind == okCombo ? static_cast<QComboBox*>(w)->lineEdit() : nullptr;
  if (line) {
    // A zero-length result puts the caret at start.
    line->setSelection(start, end - start);
    if (end == start) line->setCursorPosition(start);
    return;
  }
  // Puts the anchor at start and the position at end, so the caret ends at the end of the
  // selection.
  auto apply = [&](QTextCursor c) {
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    return c;
  };
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setTextCursor(apply(p->textCursor()));
  else if (auto* r = qobject_cast<QTextEdit*>(w)) r->setTextCursor(apply(r->textCursor()));
}

// insert and insertPlainText replace the current selection, or insert at the caret when nothing is
// selected.
void ReplaceSelection(const Access& a, const std::string& v) {
  QWidget* w = a.w;
  QLineEdit* line = a.kind == okEdit ? static_cast<QLineEdit*>(w) : a.kind == okCombo ? static_cast<QComboBox*>(w)->lineEdit() : nullptr;
  if (line) line->insert(Q(v));
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->insertPlainText(Q(v));
  else if (auto* r = qobject_cast<QTextEdit*>(w)) r->insertPlainText(Q(v));
}

// ---- caret line and column ----

QTextCursor CaretOf(QWidget* w) {
  // Any widget that is not a QPlainTextEdit is taken to be a QTextEdit, so callers pass only memo,
  // Tエディタ and RichEdit controls.
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->textCursor();
  return static_cast<QTextEdit*>(w)->textCursor();
}

void SetCaret(QWidget* w, const QTextCursor& c) {
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setTextCursor(c);
  else static_cast<QTextEdit*>(w)->setTextCursor(c);
}

void MoveCaret(QWidget* w, int line, int column) {
  QTextCursor c = CaretOf(w);
  QTextDocument* doc = c.document();
  line = std::clamp(line, 0, std::max(0, doc->blockCount() - 1));
  QTextBlock block = doc->findBlockByNumber(line);
  column = std::clamp(column, 0, std::max(0, block.length() - 1));
  c.setPosition(block.position() + column);
  SetCaret(w, c);
}

// ---- the writer ----

void ApplyWrite(Access& a, const std::string& raw) {
  Interp& in = a.in;
  QWidget* w = a.w;
  // Most properties take the value as an evaluated expression. asText evaluates it as a term
  // instead, and is used for アイテム and the picture properties, whose values are split into lines.
  auto evaluated = [&] { return in.EvaluateExpressionText(raw); };
  auto asText = [&] { return in.EvaluateTerm(raw); };
  auto mirror = [&](const std::string& v) {
    if (Mirrored(a.prop)) a.word.Value = v;
  };
  // Event properties are stored, not applied: the code goes through AssignEventCode into the
  // node's slot for that event.
  if (int slot = SlotOf(a.prop); slot >= 0) {
    if (slot == evGeneric) {
      std::string v = Trim(raw);
      // An empty value, an empty literal in either quote, or \NULL-VALUE clears slot 0's code and
      // target. Any other slot, including a default slot filled earlier, keeps its code.
      if (v.empty() || v == "\"\"" || v == "``" || v == "\\NULL-VALUE") {
        a.node.EventCode[0].clear();
        a.node.EventTarget[0] = Pos();
        return;
      }
      AssignEventCode(in, a.node, evGeneric, raw);
      // Code set through イベント is also copied, with its target, into the slot DefaultSlot picks for
      // the kind, if there is one.
      if (int d = DefaultSlot(a.kind); d >= 0) {
        a.node.EventTarget[d] = a.node.EventTarget[0];
        a.node.EventCode[d] = a.node.EventCode[0];
      }
      return;
    }
    AssignEventCode(in, a.node, slot, raw);
    return;
  }
  switch (a.prop) {
    case pX:
    case pY: {
      // Menu items have no geometry. The position and size writes fail with B for them; 位置 fails
      // with A.
      if (a.kind == okMenu) FailB(a);
      int v = ClampCoordinate(TextToNumber(evaluated()));
      if (a.prop == pX) w->move(v, w->y());
      else w->move(w->x(), v);
      return;
    }
    case pWidth:
    case pW:
      if (a.kind == okMenu) FailB(a);
      // Width keeps the current client height. Centring is redone because the width changed.
      SetClientSize(a, QSize(ClampSize(TextToNumber(evaluated())), ClientSize(a).height()));
      CentreInParent(a);
      return;
    case pHeight:
    case pH:
      if (a.kind == okMenu) FailB(a);
      SetClientSize(a, QSize(ClientSize(a).width(), ClampSize(TextToNumber(evaluated()))));
      // A height change moves the text cursor below the object. Forms are top-level and leave the
      // cursor alone.
      if (a.kind != okForm) AfterHeight(a);
      return;
    case pSize: {
      if (a.kind == okMenu) FailB(a);
      // ReadRect gives left, top, right and bottom, and the sizes are the clamped differences.
      // (10,20,110,70) moves the object to (10,20) and sizes it 100 × 50, with the cursor going
      // below 70.
      std::vector<int> r = ReadRect(in, raw);
      int width = ClampSize(static_cast<long double>(r[2]) - r[0]);
      int height = ClampSize(static_cast<long double>(r[3]) - r[1]);
      w->move(r[0], r[1]);
      SetClientSize(a, QSize(width, height));
      if (a.kind != okForm) {
        CentreInParent(a);
        in.CursorY = ClampCoordinate(static_cast<long double>(r[3]) + PlacementGap(in));
        in.CursorX = r[0];
      }
      return;
    }
    case pPos: {
      int x, y;
      // Menus fail with the undefined-property message; any other point that fails to parse raises
      // a coordinate error.
      if (a.kind == okMenu || !ReadPoint(in, raw, x, y)) {
        if (a.kind == okMenu) FailA(a);
        RaiseError("座標の指定エラー"_sj);
      }
      w->move(x, y);
      return;
    }
    case pText:
    case pTitle: {
      // The text is mirrored before it is applied. If WriteText then fails with B, WriteProperty
      // restores the word.
      std::string v = evaluated();
      mirror(v);
      WriteText(a, v);
      return;
    }
    case pItems: {
      std::string v = asText();
      switch (a.kind) {
        case okCombo: {
          auto* c = static_cast<QComboBox*>(w);
          // The edit text is saved before clear() and put back afterwards, so refilling the items
          // does not change the text shown.
          QString keep = c->currentText();
          c->clear();
          c->addItems(Lines(v, true));
          c->setEditText(keep);
          return;
        }
        case okList: {
          auto* l = static_cast<QListWidget*>(w);
          l->clear();
          l->addItems(Lines(v, false));
          return;
        }
        case okRadio: static_cast<RadioGroup*>(w)->SetItems(Lines(v, false)); return;
        case okGrid: FillGrid(static_cast<QTableWidget*>(w), v); return;
        case okForm:
        case okPanel:
        case okScroll:
        // Each non-blank line must name an existing object, which MoveInto puts on this container.
        // The first bad name raises, and objects named before it stay moved.
        case okTabPage: {
          std::vector<std::string> names;
          SplitLines(v, names);
          for (const std::string& n : names) {
            std::string name = Trim(n);
            if (name.empty()) continue;
            THashNode* word = in.Words.Find(name, false);
            TObjNode* obj = word && word->Kind == kObject ? Gui(in).ObjectAt(word->Id) : nullptr;
            if (!obj) RaiseError("\"%s\"は、オブジェクトではありません。"_sj, {name});
            MoveInto(in, *obj, a.node, "アイテム"_sj);
          }
          return;
        }
        case okTree: {
          auto* t = static_cast<QTreeWidget*>(w);
          t->clear();
          AddTreePaths(in, t, v);
          return;
        }
        default: FailA(a);
      }
    }
    case pValue: {
      // The value is mirrored before the kind is checked. A FailB for an unsupported kind is
      // undone by WriteProperty's restore.
      std::string v = evaluated();
      mirror(v);
      switch (a.kind) {
        case okBar: {
          // Text that does not read as an integer, and negative values, leave the bar unchanged.
          // Other values are clamped to the bar's range.
          int n = IntOr(v, -1);
          if (n < 0) return;
          auto* s = static_cast<QAbstractSlider*>(w);
          s->setValue(std::clamp(n, s->minimum(), s->maximum()));
          return;
        }
        case okCombo: {
          int n = IntOr(v, -1);
          auto* c = static_cast<QComboBox*>(w);
          if (n >= 0 && n < c->count()) c->setCurrentIndex(n);
          return;
        }
        case okList: {
          int n = IntOr(v, -1);
          auto* l = static_cast<QListWidget*>(w);
          if (n >= 0 && n < l->count()) {
            // The item is selected as well as made current, because ReadText returns a
            // single-selection list's text only when its current item is selected.
            l->setCurrentRow(n);
            l->item(n)->setSelected(true);
          }
          return;
        }
        case okRadio: {
          int n = IntOr(v, -1);
          auto* r = static_cast<RadioGroup*>(w);
          if (n >= 0 && n < r->Items().size()) r->Select(n);
          return;
        }
        case okGrid: {
          int n = IntOr(v, -1);
          auto* g = static_cast<QTableWidget*>(w);
          // Row 0 is the header row, so a value of 0 selects row 1. The current column is kept, or
          // column 0 if there is none.
          if (n >= 0 && n < g->rowCount()) g->setCurrentCell(std::max(n, 1), std::max(g->currentColumn(), 0));
          return;
        }
        case okCheck: static_cast<QCheckBox*>(w)->setChecked(IntOr(v, 0) != 0); return;
        case okMenu: static_cast<MenuItemBox*>(w)->SetChecked(IntOr(v, 0) != 0); return;
        // For an anime, 値 is its frame interval: at least 1, and 300 for unreadable text.
        case okAnime: static_cast<AnimeBox*>(w)->interval = std::clamp(IntOr(v, 300), 1, 0x7FFFFFFF); return;
        case okTabPage: {
          auto* t = static_cast<QTabWidget*>(w);
          int n = IntOr(v, 0);
          if (n >= 0 && n < t->count()) t->setCurrentIndex(n);
          return;
        }
        default: FailB(a);
      }
    }
    case pPicture:
    case pAddPicture: {
      std::string v = asText();
      // 追加画像 is accepted only for anime, and 画像 only for the five listed kinds. The file text is
      // stored in the word before any loading, so a failed load is undone by WriteProperty.
      if (a.prop == pAddPicture && a.kind != okAnime) FailA(a);
      if (!Is(a.kind, {okButton, okImage, okForm, okAnime, okMenu})) FailB(a);
      a.word.Value = v;
      if (a.kind == okMenu) {
        QAction* item = static_cast<MenuItemBox*>(w)->Action();
        item->setIcon(Trim(v).empty() ? QIcon() : QIcon(QPixmap::fromImage(LoadImage(a.in, Trim(v)))));
        return;
      }
      // An empty name clears the picture in each kind's own way. 母艦's canvas is cleared to white,
      // and an anime loses all its frames.
      if (Trim(v).empty()) {
        if (a.kind == okButton) static_cast<QPushButton*>(w)->setIcon(QIcon());
        else if (a.kind == okImage) static_cast<ImageBox*>(w)->SetPicture(QImage());
        else if (IsShip(a.node)) MainForm().ClearCanvas(Qt::white);
        else if (auto* f = dynamic_cast<FormWindow*>(w)) f->Image()->ResizePicture(f->size(), f->colour);
        else if (a.kind == okAnime) static_cast<AnimeBox*>(w)->SetFrames({});
        return;
      }
      if (a.kind == okAnime) {
        // Every line is a picture file: the frames (画像 replaces them, 追加画像 appends).
        std::vector<std::string> files;
        SplitLines(v, files);
        std::vector<QImage> frames;
        for (const std::string& f : files)
          if (!Trim(f).empty()) frames.push_back(LoadImage(a.in, Trim(f)));
        auto* anime = static_cast<AnimeBox*>(w);
        if (a.prop == pAddPicture) anime->AddFrames(frames);
        else anime->SetFrames(frames);
        return;
      }
      QImage picture = LoadImage(a.in, Trim(v));
      if (a.kind == okButton) {
        auto* button = static_cast<QPushButton*>(w);
        button->setIcon(QIcon(QPixmap::fromImage(picture)));
        button->setIconSize(picture.size());
      } else if (a.kind == okImage) {
        static_cast<ImageBox*>(w)->SetPicture(picture);
        w->resize(picture.size());  // the object takes the picture's size
      } else if (IsShip(a.node)) {
        MainForm().SetCanvasPicture(picture);
      } else if (auto* f = dynamic_cast<FormWindow*>(w)) {
        f->Image()->SetPicture(picture);
      }
      return;
    }
    case pStretch: {
      // Any value above 0 turns stretching on.
      bool on = IntOr(evaluated(), 0) > 0;
      if (a.kind == okImage) static_cast<ImageBox*>(w)->stretch = on;
      else if (IsShip(a.node)) MainForm().stretch = on;
      else if (auto* f = dynamic_cast<FormWindow*>(w)) f->Image()->stretch = on;
      else if (a.kind == okAnime) static_cast<AnimeBox*>(w)->stretch = on;
      else FailA(a);
      // 母艦 paints its picture in its client widget, so that widget is repainted too.
      if (IsShip(a.node)) MainForm().Client()->update();
      w->update();
      return;
    }
    case pMax:
    case pMin: {
      std::string v = evaluated();
      // The kind is checked after evaluation, so the expression has already run when the write
      // fails.
      if (a.kind != okBar) FailA(a);
      mirror(v);
      auto* s = static_cast<QAbstractSlider*>(w);
      // Unreadable text sets 0. QAbstractSlider keeps minimum ≤ maximum by moving the other bound
      // when needed.
      if (a.prop == pMax) s->setMaximum(IntOr(v, 0));
      else s->setMinimum(IntOr(v, 0));
      return;
    }
    case pOrientation: {
      if (a.kind != okBar) FailA(a);
      // Only 縦 gives a vertical bar; any other text gives a horizontal one.
      static_cast<QAbstractSlider*>(w)->setOrientation(Trim(evaluated()) == "縦"_sj ? Qt::Vertical : Qt::Horizontal);
      return;
    }
    case pButtonMode:
      if (a.kind != okAnime) FailA(a);
      // Values outside 0..2 are clamped into range; the modes are described on AnimeBox.
      static_cast<AnimeBox*>(w)->buttonMode = std::clamp(IntOr(evaluated(), 0), 0, 2);
      return;
    case pVisible:
      if (a.kind == okMenu) static_cast<MenuItemBox*>(w)->Action()->setVisible(IntOr(evaluated(), 0) != 0);
      else w->setVisible(IntOr(evaluated(), 0) != 0);
      return;
    case pEdit: {
      std::string v = evaluated();
      int n = IntOr(v, 0);
      switch (a.kind) {
        // 0 makes a text kind read-only and any other number makes it editable. Trees and grids
        // edit only for values ≥ 1, so -1 turns editing off there but on for edit fields.
        case okEdit: static_cast<QLineEdit*>(w)->setReadOnly(n == 0); break;
        case okMemo:
        case okTEditor: static_cast<QPlainTextEdit*>(w)->setReadOnly(n == 0); break;
        case okRichEdit: static_cast<QTextEdit*>(w)->setReadOnly(n == 0); break;
        case okTree:
          static_cast<QTreeWidget*>(w)->setEditTriggers(n < 1 ? QAbstractItemView::NoEditTriggers
                                                              : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
          break;
        case okCombo: static_cast<QComboBox*>(w)->setEditable(n != 0); break;
        case okGrid: {
          auto* g = static_cast<QTableWidget*>(w);
          g->setEditTriggers(n < 1 ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
          // A grid that cannot be edited selects whole rows; an editable grid selects cells.
          g->setSelectionBehavior(n < 1 ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
          break;
        }
        default: FailA(a);
      }
      // The value is mirrored only after the kind is accepted.
      mirror(v);
      return;
    }
    case pTransparent: {
      std::string v = evaluated();
      // TextToNumber is used rather than IntOr, so 0.5 also turns transparency on.
      bool on = TextToNumber(v) > 0;
      if (a.kind == okImage) static_cast<ImageBox*>(w)->transparent = on;
      else if (IsShip(a.node)) MainForm().transparent = on;
      else if (auto* f = dynamic_cast<FormWindow*>(w)) f->Image()->transparent = on;
      else if (a.kind == okLabel) static_cast<QLabel*>(w)->setAutoFillBackground(!on);
      else if (a.kind == okAnime) static_cast<AnimeBox*>(w)->transparent = on;
      else FailA(a);
      mirror(v);
      // The flag is kept as a dynamic property, which ApplyRead returns; most kinds keep it in a
      // field of their own class.
      w->setProperty("moruka_transparent", on);
      return;
    }
    case pBackColour: {
      std::string v = evaluated();
      // A value starting with # is read by ColourValue. Anything else is an integer whose low 24
      // bits are the colour, so unreadable text gives IntOr's -1, that is 0xFFFFFF.
      unsigned colour = Trim(v).rfind('#', 0) == 0 ? ColourValue(v) : static_cast<unsigned>(IntOr(v, -1)) & 0xFFFFFF;
      if (a.kind == okForm) {
        if (IsShip(a.node)) {
          // For forms, the background colour also clears what was drawn. 母艦's canvas is cleared to
          // the colour; another form's image is emptied and refilled at the form's size.
          MainForm().ClearCanvas(ToQColor(colour));
        } else if (auto* f = dynamic_cast<FormWindow*>(w)) {
          f->colour = ToQColor(colour);
          f->Image()->SetPicture(QImage());
          f->Image()->ResizePicture(f->size(), f->colour);
        }
        // The colour number is stored so that ApplyRead returns it as written.
        w->setProperty("moruka_colour", colour);
        return;
      }
      if (a.kind == okTrack) static_cast<TrackBox*>(w)->trackColour = ToQColor(colour);
      else if (a.kind == okAnime) static_cast<AnimeBox*>(w)->colour = ToQColor(colour);
      else if (Is(a.kind, {okEdit, okCombo, okList, okMemo, okGrid, okLabel, okCheck, okPanel, okTEditor, okRadio, okScroll, okRichEdit}))
        SetBackColour(w, colour);
      else FailA(a);
      w->setProperty("moruka_colour", colour);
      w->update();
      return;
    }
    case pName:
    case pHandle:
    case pRight:
    case pBelow:
    case pKindName:
      // The five read-only properties fail with their own message; RaiseError does not return.
      RaiseError("\"%s\"は、読取専用です。"_sj, {a.property});
    case pScrollBars: {
      if (!Is(a.kind, {okMemo, okRichEdit})) FailA(a);
      std::string v = Trim(evaluated());
      // 両方 turns both bars on, and 縦 or 横 turns on one. Any other text turns both off.
      bool vertical = v == "縦"_sj || v == "両方"_sj, horizontal = v == "横"_sj || v == "両方"_sj;
      auto* area = static_cast<QAbstractScrollArea*>(w);
      area->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
      area->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
      return;
    }
    case pFontFace: {
      if (!TakesFont(a.kind)) FailA(a);
      FontSpec spec = ParseFontSpec(evaluated());
      // The size comes from the spec when it has one. Otherwise it is the value of the 文字サイズ word,
      // or 12 when that word is missing or unreadable.
      int size = spec.size > 0 ? spec.size : IntOr(in.Words.Find("文字サイズ"_sj, false) ? in.Words.Find("文字サイズ"_sj, false)->Value.str() : "12", 12);
      w->setFont(MakeFont(spec, size));
      a.node.FontFace = spec.face;
      a.node.FontPoints = size;
      return;
    }
    case pFontSize: {
      if (!TakesFont(a.kind)) FailA(a);
      int size = IntOr(evaluated(), 9);
      QFont f = w->font();
      // Converts points to pixels at 96 per inch, after clamping to 1..1000: 9 pt gives 12 px and
      // 10 pt gives 13. FontPoints keeps the unclamped value.
      f.setPixelSize(std::max(1, static_cast<int>(std::lround(std::clamp(size, 1, 1000) * 96.0 / 72.0))));
      w->setFont(f);
      a.node.FontPoints = size;
      return;
    }
    case pFontColour: {
      if (!Is(a.kind, {okButton, okEdit, okCombo, okList, okMemo, okGrid, okLabel, okCheck, okRichEdit})) FailA(a);
      std::string v = evaluated();
      unsigned colour = ColourValue(v);
      SetFontColour(w, colour);
      w->setProperty("moruka_font_colour", colour);
      return;
    }
    case pFileDrop:
      // Any value but "0" turns file drop on, empty text included.
      SetFileDrop(a.node, Trim(evaluated()) != "0");
      return;
    case pResize:
      if (a.kind != okForm) FailA(a);
      // A value of 1 or more gives style 2, anything else style 1; SetFormStyle applies it.
      a.node.FormStyle = TextToNumber(evaluated()) >= 1 ? 2 : 1;
      SetFormStyle(*w, a.node.FormStyle);
      return;
    case pStyle: {
      if (a.kind != okForm) FailA(a);
      // Clamped to 0..3, with unreadable text giving 2.
      a.node.FormStyle = std::clamp(IntOr(evaluated(), 2), 0, 3);
      SetFormStyle(*w, a.node.FormStyle);
      return;
    }
    case pShortcut: {
      if (a.kind != okMenu) FailA(a);
      std::string v = evaluated();
      mirror(v);
      // The key text is read in Qt's portable form, such as Ctrl+S.
      static_cast<MenuItemBox*>(w)->Action()->setShortcut(QKeySequence::fromString(Q(Trim(v)), QKeySequence::PortableText));
      return;
    }
    case pIme: {
      if (!Is(a.kind, {okEdit, okCombo, okMemo, okTEditor, okRichEdit})) FailA(a);
      std::string v = evaluated();
      int n = IntOr(v, 0);
      // IME modes 1 to 4 are kept; any other value stores 0, which also turns input methods off.
      a.node.Ime = (n >= 1 && n <= 4) ? n : 0;
      w->setAttribute(Qt::WA_InputMethodEnabled, a.node.Ime != 0);
      mirror(v);
      return;
    }
    case pRepeat:
      if (a.kind != okAnime) FailA(a);
      static_cast<AnimeBox*>(w)->repeatSetting = IntOr(evaluated(), 0);
      return;
    case pSound:
      if (a.kind != okAnime) FailA(a);
      static_cast<AnimeBox*>(w)->waveFile = evaluated();
      return;
    case pSelText: {
      std::string v = evaluated();
      // Text kinds replace their selection. Lists and trees rename the current item, a list only
      // when that item is selected.
      if (HasSelection(a.kind)) return ReplaceSelection(a, v);
      if (a.kind == okList) {
        auto* l = static_cast<QListWidget*>(w);
        if (QListWidgetItem* item = l->currentItem(); item && item->isSelected()) item->setText(Q(v));
        return;
      }
      if (a.kind == okTree) {
        if (QTreeWidgetItem* item = static_cast<QTreeWidget*>(w)->currentItem()) item->setText(0, Q(v));
        return;
      }
      FailA(a);
    }
    case pEnabled:
      if (a.kind == okMenu) static_cast<MenuItemBox*>(w)->Action()->setEnabled(IntOr(evaluated(), 0) != 0);
      else w->setEnabled(IntOr(evaluated(), 0) != 0);
      return;
    case pSelStart: {
      int n = ClampSize(TextToNumber(evaluated()));
      if (HasSelection(a.kind)) return SetSelection(a, n, 0, false);
      if (a.kind == okTree) {
        auto* t = static_cast<QTreeWidget*>(w);
        QTreeWidgetItemIterator it(t);
        // Tree items are counted in iterator order, depth first from the top. A number past the
        // last item leaves the current item unchanged.
        for (int i = 0; *it; ++it, ++i)
          if (i == n) {
            t->setCurrentItem(*it);
            break;
          }
        return;
      }
      FailA(a);
    }
    case pSelLength:
      if (!HasSelection(a.kind)) FailA(a);
      // The start passed here is ignored, because keepStart keeps the current selection start.
      SetSelection(a, 0, ClampSize(TextToNumber(evaluated())), true);
      return;
    case pUrl: {
      if (a.kind != okBrowser) FailA(a);
      std::string url = Trim(evaluated());
      auto* b = static_cast<QTextBrowser*>(w);
      // A path that exists on disk opens as a local file by its absolute path. Other text is
      // turned into a URL by fromUserInput, and only local-file URLs are shown.
      QUrl target = QFileInfo::exists(Q(url)) ? QUrl::fromLocalFile(QFileInfo(Q(url)).absoluteFilePath()) : QUrl::fromUserInput(Q(url));
      if (target.isLocalFile()) {
        b->setSource(target);
      } else {
        // Network pages need the HTTP client, which this build lacks.
        RaiseError("\"%s\"は、開けません。ブラウザのHTTP通信は、この環境では使えません。"_sj, {url});
      }
      return;
    }
    case pColumn:
    case pRow: {
      int n = IntOr(evaluated(), 0);
      if (a.kind == okGrid) {
        auto* g = static_cast<QTableWidget*>(w);
        // The other coordinate stays as it is, or becomes 0 when there is no current cell.
        if (a.prop == pColumn) g->setCurrentCell(std::max(g->currentRow(), 0), n);
        else g->setCurrentCell(n, std::max(g->currentColumn(), 0));
        return;
      }
      if (!Is(a.kind, {okMemo, okTEditor, okRichEdit})) FailA(a);
      QTextCursor c = CaretOf(w);
      int line = c.blockNumber(), column = c.positionInBlock();
      // A memo's column counts CP932 bytes.
      if (a.prop == pColumn && a.kind == okMemo) n = CharsAtSjisBytes(c.block().text(), n);
      if (a.prop == pColumn) MoveCaret(w, line, n);
      else MoveCaret(w, n, column);
      return;
    }
    case pSort: {
      int n = IntOr(evaluated(), 0);
      if (a.kind == okCombo) {
        auto* c = static_cast<QComboBox*>(w);
        // A non-zero value sorts the combo's present items once. A list instead switches ongoing
        // sorting on or off, and a grid only records the flag in the node.
        if (n) c->model()->sort(0);
      } else if (a.kind == okList) {
        static_cast<QListWidget*>(w)->setSortingEnabled(n != 0);
      } else if (a.kind == okGrid) {
        a.node.GridSort = n != 0;
      } else {
        FailA(a);
      }
      return;
    }
    case pLayout:
      SetLayout(a.node, Trim(evaluated()));
      return;
    case pMultiSelect:
      // Only "1" turns multi-selection on. Other kinds accept the write and do nothing.
      if (a.kind == okList)
        static_cast<QListWidget*>(w)->setSelectionMode(Trim(evaluated()) == "1" ? QAbstractItemView::MultiSelection
                                                                                 : QAbstractItemView::SingleSelection);
      return;
    case pPocket:
      a.node.Pocket = evaluated();
      return;
    case pPopup: {
      GuiState& gui = Gui(in);
      // The raw text is first tried as an object name with its quotes removed; only when no object
      // is found is it evaluated and looked up again.
      TObjNode* menu = gui.FindObject(Unquoted(raw));
      std::string value = raw;
      if (!menu) {
        value = evaluated();
        menu = gui.FindObject(value);
      }
      // The name must resolve to a popup. Kinds outside the list below then accept the write
      // without effect.
      if (!menu || menu->Kind != okPopup) RaisePlain("\"" + value + "は、ポップアップメニューではありません。"_sj);
      if (!Is(a.kind, {okButton, okEdit, okImage, okCombo, okList, okMemo, okForm, okGrid, okLabel, okPanel, okTEditor, okTabPage, okTree}))
        return;
      // The popup is held through a QPointer, so once that menu is deleted the handler does
      // nothing.
      QPointer<QWidget> popup = menu->Control;
      w->setContextMenuPolicy(Qt::CustomContextMenu);
      // Earlier handlers are disconnected first, so repeated writes leave one popup attached.
      QObject::disconnect(w, &QWidget::customContextMenuRequested, nullptr, nullptr);
      QObject::connect(w, &QWidget::customContextMenuRequested, w, [w, popup](const QPoint& at) {
        if (auto* m = qobject_cast<QMenu*>(popup.data())) m->popup(w->mapToGlobal(at));
      });
      return;
    }
    case pHint: {
      std::string v = evaluated();
      a.node.Hint = v;
      if (a.kind == okMenu) static_cast<MenuItemBox*>(w)->Action()->setToolTip(Q(v));
      else w->setToolTip(Q(v));
      return;
    }
    case pWrap: {
      int n = IntOr(evaluated(), 0);
      // Wrapping turns the horizontal scroll bar off, and no wrapping forces it on. Tab pages only
      // record the flag as a dynamic property.
      if (auto* p = qobject_cast<QPlainTextEdit*>(w); p && Is(a.kind, {okMemo, okTEditor})) {
        p->setLineWrapMode(n >= 1 ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        p->setHorizontalScrollBarPolicy(n >= 1 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
      } else if (a.kind == okRichEdit) {
        auto* r = static_cast<QTextEdit*>(w);
        r->setLineWrapMode(n >= 1 ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
        r->setHorizontalScrollBarPolicy(n >= 1 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
      } else if (a.kind == okTabPage) {
        w->setProperty("moruka_multirow", n == 1);
      } else {
        FailA(a);
      }
      return;
    }
    default:
      FailA(a);
  }
}

// ---- the reader ----

std::string ApplyRead(Access& a) {
  Interp& in = a.in;
  QWidget* w = a.w;
  // Event properties whose slot is above zero read as a warning and empty text, not as an error.
  if (SlotOf(a.prop) > 0) {
    in.Warn(Fill("\"%s,%s\"は、未定義です。"_sj, {a.node.Name, a.property}));
    return std::string();
  }
  const bool menu = a.kind == okMenu;
  switch (a.prop) {
    case pX: if (menu) FailA(a); return Num(w->x(), in);
    case pY: if (menu) FailA(a); return Num(w->y(), in);
    case pWidth:
    // Width and height read the client size, so 母艦's height does not include its menu bar.
    case pW: if (menu) FailA(a); return Num(ClientSize(a).width(), in);
    case pHeight:
    case pH: if (menu) FailA(a); return Num(ClientSize(a).height(), in);
    case pSize:
      if (menu) FailA(a);
      // Reads as (left,top,right,bottom), with right and bottom taken from the client size.
      return Txt("(" + IntText(w->x()) + "," + IntText(w->y()) + "," + IntText(w->x() + ClientSize(a).width()) + "," +
                     IntText(w->y() + ClientSize(a).height()) + ")",
                 in);
    case pPos: if (menu) FailA(a); return Txt(Point(w->x(), w->y()), in);
    // The point where an object placed beside or under this one would go, with the placement gap
    // added.
    case pRight: if (menu) FailA(a); return Txt(Point(w->x() + w->width() + PlacementGap(in), w->y()), in);
    case pBelow: if (menu) FailA(a); return Txt(Point(w->x(), w->y() + w->height() + PlacementGap(in)), in);
    case pText: return Txt(ReadText(a), in);
    // Forms give their window title; other kinds give the mirrored word value.
    case pTitle: return Txt(a.kind == okForm ? S(w->windowTitle()) : a.word.Value, in);
    case pItems:
      switch (a.kind) {
        case okCombo: return Txt(JoinItems(ComboItems(static_cast<QComboBox*>(w))), in);
        case okList: return Txt(JoinItems(ListItems(static_cast<QListWidget*>(w))), in);
        case okRadio: return Txt(JoinItems(static_cast<RadioGroup*>(w)->Items()), in);
        case okGrid: return Txt(GridText(static_cast<QTableWidget*>(w)), in);
        // Lists objects from number 1 upward whose control's direct parent is the container's
        // client widget. Objects nested deeper inside are not listed.
        case okForm: case okPanel: case okScroll: case okTabPage: {
          QWidget* inside = ContainerClient(a.node);
          std::string out;
          GuiState& gui = Gui(in);
          for (int n = 1; n < gui.Length(); ++n)
            if (TObjNode* o = gui.ObjectAt(n); o && o->Control && o->Control->parentWidget() == inside) out += o->Name + "\r\n";
          return Txt(out, in);
        }
        case okTree: {
          std::string out;
          for (const QString& path : BuildTreeIndex(static_cast<QTreeWidget*>(w)).paths) out += S(path) + "\r\n";
          return Txt(out, in);
        }
        default: return Txt(std::string(), in);
      }
    case pValue:
      switch (a.kind) {
        case okBar: return Num(static_cast<QAbstractSlider*>(w)->value(), in);
        case okCombo: return Num(static_cast<QComboBox*>(w)->currentIndex(), in);
        // currentRow is -1 when there is no current row. A current row does not require the item
        // to be selected.
        case okList: return Num(static_cast<QListWidget*>(w)->currentRow(), in);
        case okRadio: return Num(static_cast<RadioGroup*>(w)->Selected(), in);
        case okGrid: return Num(static_cast<QTableWidget*>(w)->currentRow(), in);
        case okCheck: return Num(static_cast<QCheckBox*>(w)->isChecked() ? 1 : 0, in);
        case okMenu: return Num(static_cast<MenuItemBox*>(w)->Checked() ? 1 : 0, in);
        case okAnime: return Num(static_cast<AnimeBox*>(w)->interval, in);
        case okTabPage: return Num(static_cast<QTabWidget*>(w)->currentIndex(), in);
        default: return Num(0, in);
      }
    case pPicture:
    // Both properties read the word, so 追加画像 gives the last text written by either picture
    // property.
    case pAddPicture: return Txt(a.word.Value, in);
    case pStretch:
      if (a.kind == okImage) return Num(static_cast<ImageBox*>(w)->stretch, in);
      if (IsShip(a.node)) return Num(MainForm().stretch, in);
      if (auto* f = dynamic_cast<FormWindow*>(w)) return Num(f->Image()->stretch, in);
      if (a.kind == okAnime) return Num(static_cast<AnimeBox*>(w)->stretch, in);
      return Txt(std::string(), in);
    case pMax: return Num(a.kind == okBar ? static_cast<QAbstractSlider*>(w)->maximum() : 0, in);
    case pMin: return Num(a.kind == okBar ? static_cast<QAbstractSlider*>(w)->minimum() : 0, in);
    case pOrientation:
      if (a.kind != okBar) FailA(a);
      return Txt(static_cast<QAbstractSlider*>(w)->orientation() == Qt::Vertical ? "縦"_sj : "横"_sj, in);
    case pButtonMode:
      if (a.kind != okAnime) FailA(a);
      return Num(static_cast<AnimeBox*>(w)->buttonMode, in);
    case pVisible:
      if (menu) return Num(static_cast<MenuItemBox*>(w)->Action()->isVisible() ? 1 : 0, in);
      // A child widget not explicitly hidden counts as visible even while its window is not shown.
      // A top-level window reads 1 only when it is actually visible.
      return Num(w->isVisible() || (!w->isHidden() && !w->isWindow()) ? 1 : 0, in);
    case pEvent:
      // Reading イベント runs the object's event through DispatchEvent and yields empty text.
      DispatchEvent(in, a.node);
      in.LastKind = "s";
      return std::string();
    case pEdit:
      switch (a.kind) {
        case okEdit: return Num(!static_cast<QLineEdit*>(w)->isReadOnly(), in);
        case okMemo: case okTEditor: return Num(!static_cast<QPlainTextEdit*>(w)->isReadOnly(), in);
        case okRichEdit: return Num(!static_cast<QTextEdit*>(w)->isReadOnly(), in);
        case okTree: return Num(static_cast<QTreeWidget*>(w)->editTriggers() != QAbstractItemView::NoEditTriggers, in);
        case okCombo: return Num(static_cast<QComboBox*>(w)->isEditable(), in);
        case okGrid: return Num(static_cast<QTableWidget*>(w)->editTriggers() != QAbstractItemView::NoEditTriggers, in);
        default: FailA(a);
      }
    case pTransparent:
      // Returns the dynamic property the writer set, so a flag never written reads 0.
      if (!Is(a.kind, {okImage, okForm, okLabel, okAnime})) return Num(0, in);
      return Num(w->property("moruka_transparent").toBool() ? 1 : 0, in);
    case pBackColour: {
      if (!Is(a.kind, {okEdit, okCombo, okList, okMemo, okForm, okGrid, okLabel, okCheck, okPanel, okTEditor, okScroll, okRichEdit, okTrack, okAnime}))
        return Num(0, in);
      // The colour written by the script comes first. Otherwise the kind's own field is read, then
      // white for forms, then the palette.
      QVariant v = w->property("moruka_colour");
      if (v.isValid()) return Num(v.toUInt(), in);
      if (a.kind == okTrack) return Num(FromQColor(static_cast<TrackBox*>(w)->trackColour), in);
      if (a.kind == okAnime) return Num(FromQColor(static_cast<AnimeBox*>(w)->colour), in);
      if (a.kind == okForm) return Num(0xFFFFFF, in);
      // Labels, panels and check boxes show the Window colour; other kinds show the Base colour.
      return Num(FromQColor(w->palette().color(a.kind == okLabel || a.kind == okPanel || a.kind == okCheck ? QPalette::Window : QPalette::Base)), in);
    }
    // 名前, ポケット and 種類 return without Num or Txt, so in.LastKind keeps the value it already held.
    case pName: return a.node.Name;
    case pScrollBars: {
      if (!Is(a.kind, {okMemo, okRichEdit})) FailA(a);
      auto* area = static_cast<QAbstractScrollArea*>(w);
      bool v = area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
      bool h = area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
      // Only ScrollBarAlwaysOff counts as off, so a bar shown as needed reads as on.
      return Txt(v && h ? "両方"_sj : v ? "縦"_sj : h ? "横"_sj : "", in);
    }
    case pFontFace: return Txt(TakesFont(a.kind) ? a.node.FontFace : std::string(), in);
    case pFontSize: return Num(TakesFont(a.kind) ? a.node.FontPoints : 0, in);
    case pFontColour: {
      if (!Is(a.kind, {okButton, okEdit, okCombo, okList, okMemo, okGrid, okLabel, okCheck, okRichEdit})) return Num(0, in);
      QVariant v = w->property("moruka_font_colour");
      // Without a written colour, the palette's Text role is read back.
      return Num(v.isValid() ? v.toUInt() : FromQColor(w->palette().color(QPalette::Text)), in);
    }
    case pFileDrop: return Txt(std::string(), in);
    // Only the fixed single border reads as not resizable.
    case pResize: return Num(a.kind == okForm && a.node.FormStyle != 1 ? 1 : 0, in);
    case pStyle: return Num(a.kind == okForm ? a.node.FormStyle : 0, in);
    case pShortcut:
      if (!menu) return Txt(std::string(), in);
      // The shortcut reads in the same portable form that the writer takes.
      return Txt(S(static_cast<MenuItemBox*>(w)->Action()->shortcut().toString(QKeySequence::PortableText)), in);
    case pIme: return Num(Is(a.kind, {okEdit, okCombo, okMemo, okTEditor, okRichEdit}) ? a.node.Ime : 0, in);
    case pRepeat: return Num(a.kind == okAnime ? static_cast<AnimeBox*>(w)->repeatSetting : 0, in);
    case pSound: return Txt(a.kind == okAnime ? static_cast<AnimeBox*>(w)->waveFile : std::string(), in);
    case pSelText: {
      if (HasSelection(a.kind)) {
        Selection s = GetSelection(a);
        // Cuts the text at UTF-16 positions; only the start and length readers convert to script
        // bytes.
        return Txt(S(s.text.mid(s.start, s.length)), in);
      }
      if (a.kind == okList) {
        QListWidgetItem* item = static_cast<QListWidget*>(w)->currentItem();
        return Txt(item ? S(item->text()) : std::string(), in);
      }
      if (a.kind == okTree) {
        QTreeWidgetItem* item = static_cast<QTreeWidget*>(w)->currentItem();
        return Txt(item ? S(item->text(0)) : std::string(), in);
      }
      return Txt(std::string(), in);
    }
    case pHandle:
      // Gives the native window id only for forms, and only when WindowsAreSeen; otherwise 0.
      if (a.kind == okForm && WindowsAreSeen())
        return Num(static_cast<long long>(w->winId()), in);
      return Num(0, in);
    case pEnabled: return Num((menu ? static_cast<MenuItemBox*>(w)->Action()->isEnabled() : w->isEnabled()) ? 1 : 0, in);
    case pSelStart:
      if (HasSelection(a.kind)) {
        Selection s = GetSelection(a);
        // The start is given in script bytes, so a caret just after "あ" reads 2.
        return Num(ScriptBytes(s.text, s.start), in);
      }
      if (a.kind == okTree) {
        auto* t = static_cast<QTreeWidget*>(w);
        int i = 0;
        // A tree's index follows the same depth-first order as the writer, or -1 when nothing is
        // current.
        for (QTreeWidgetItemIterator it(t); *it; ++it, ++i)
          if (*it == t->currentItem()) return Num(i, in);
        return Num(-1, in);
      }
      return Num(0, in);
    case pSelLength: {
      if (!HasSelection(a.kind)) return Num(0, in);
      Selection s = GetSelection(a);
      // The length is the difference of two byte offsets, so a selected "あ\n" reads 4.
      return Num(ScriptBytes(s.text, s.start + s.length) - ScriptBytes(s.text, s.start), in);
    }
    case pUrl: return Txt(a.kind == okBrowser ? S(static_cast<QTextBrowser*>(w)->source().toString()) : std::string(), in);
    case pColumn:
    case pRow: {
      if (a.kind == okGrid) {
        auto* g = static_cast<QTableWidget*>(w);
        return Num(a.prop == pColumn ? g->currentColumn() : g->currentRow(), in);
      }
      if (!Is(a.kind, {okMemo, okTEditor, okRichEdit})) FailA(a);
      QTextCursor c = CaretOf(w);
      // A memo's column is in CP932 bytes; Tエディタ and RichEdit count characters.
      if (a.prop == pColumn && a.kind == okMemo) return Num(SjisBytesBefore(c.block().text(), c.positionInBlock()), in);
      return Num(a.prop == pColumn ? c.positionInBlock() : c.blockNumber(), in);
    }
    case pSort:
    case pPopup:
      // ソート and ポップアップ can be written but not read; reading them warns.
      in.Warn(Fill("\"%s,%s\"は、未定義です。"_sj, {a.node.Name, a.property}));
      return std::string();
    case pKindName: return ObjectKindNames[a.kind];
    // An empty layout reads as なし.
    case pLayout: return Txt(a.node.Layout.empty() ? "なし"_sj : a.node.Layout, in);
    case pMultiSelect:
      if (a.kind != okList) return Txt(std::string(), in);
      return Txt(static_cast<QListWidget*>(w)->selectionMode() == QAbstractItemView::MultiSelection ? "1" : "0", in);
    case pPocket: return a.node.Pocket;
    case pHint: return Txt(a.node.Hint, in);
    case pWrap:
      if (auto* p = qobject_cast<QPlainTextEdit*>(w); p && Is(a.kind, {okMemo, okTEditor}))
        return Num(p->lineWrapMode() != QPlainTextEdit::NoWrap, in);
      if (a.kind == okRichEdit) return Num(static_cast<QTextEdit*>(w)->lineWrapMode() != QTextEdit::NoWrap, in);
      if (a.kind == okTabPage) return Num(w->property("moruka_multirow").toBool(), in);
      // Kinds other than memo, Tエディタ, RichEdit and tab pages fail with A.
      FailA(a);
    default: FailA(a);
  }
}

}  // namespace

// Sets the caption an object shows, from WriteText and from elsewhere in the program. It does
// nothing once the control is gone.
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
      // The button only grows, and at most to kMaxCoordinate.
      if (b->width() < need) b->resize(std::min(need, kMaxCoordinate), b->height());
      break;
    }
    case okEdit: static_cast<QLineEdit*>(w)->setText(t); break;
    case okCombo: static_cast<QComboBox*>(w)->setEditText(t); break;
    case okMemo:
    case okTEditor:
      // Text equal to what is shown is not set again, so the document and its caret stay as they
      // are.
      if (static_cast<QPlainTextEdit*>(w)->toPlainText() != t) static_cast<QPlainTextEdit*>(w)->setPlainText(t);
      break;
    case okLabel: {
      auto* l = static_cast<QLabel*>(w);
      l->setText(t);
      // A label resizes to fit its new text.
      l->adjustSize();
      break;
    }
    case okCheck: static_cast<QCheckBox*>(w)->setText(t); break;
    // A panel draws its caption itself, so it is repainted.
    case okPanel: static_cast<PanelBox*>(w)->caption = t; w->update(); break;
    case okRichEdit:
      if (static_cast<QTextEdit*>(w)->toPlainText() != t) static_cast<QTextEdit*>(w)->setPlainText(t);
      break;
    case okForm: w->setWindowTitle(t); break;
    default: break;
  }
}

// Moves an object onto a container's client widget, keeping its coordinates, and re-lays out the
// container. wordName only names the sentence in the error message.
void MoveInto(Interp& in, TObjNode& obj, TObjNode& container, const std::string& wordName) {
  if (!Is(container.Kind, {okForm, okPanel, okScroll, okTabPage}))
    RaiseError(Fill("\"%s\"命令の引数に誤りがあります。"_sj, {wordName}) + "パネルとフォームなど以外には乗せられません。"_sj);
  QWidget* inside = ContainerClient(container);
  QWidget* w = obj.Control.data();
  // Rejects a missing client or control, the client itself, any ancestor of the client (which
  // would make a parenting loop), and forms, menus and popups.
  if (!inside || !w || w == inside || w->isAncestorOf(inside) || obj.Kind == okForm || obj.Kind == okMenu ||
      obj.Kind == okPopup)
    RaiseError(obj.Name + "を、"_sj + container.Name + "へ、親変更に失敗。"_sj);
  // pos() is read before setParent, and the same numbers are then used in the new parent.
  const QPoint at = w->pos();
  w->setParent(inside);
  w->move(at);
  // Qt hides a widget when its parent changes, so it is shown again.
  w->show();
  Relayout(inside);
  (void)in;
}

// Rebuilds the window flags, keeping only stay-on-top. Style 0 is frameless; 1 is a fixed single
// border with minimise and close; 3 is a dialog; any other value is a plain resizable window.
void SetFormStyle(QWidget& window, int style) {
  const QRect g = window.geometry();
  const bool visible = window.isVisible();
  Qt::WindowFlags f = window.windowFlags() & Qt::WindowStaysOnTopHint;
  switch (style) {
    case 0: f |= Qt::Window | Qt::FramelessWindowHint; break;
    case 1: f |= Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint; break;
    case 3: f |= Qt::Dialog; break;
    default: f |= Qt::Window; break;
  }
  // setWindowFlags hides the window, so the geometry and visibility saved before are restored
  // after.
  window.setWindowFlags(f);
  // Styles 1 and 3 fix the size; the others lift any fixed limits.
  if (style == 1 || style == 3) window.setFixedSize(g.size());
  else window.setMinimumSize(0, 0), window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  window.setGeometry(g);
  if (visible) window.show();
}

// Finds the object and its word through ObjectForRead. An unknown property or a control that is
// gone fails with A.
std::string ReadProperty(Interp& in, const std::string& object, const std::string& property) {
  const std::string name = ObjectNameOf(in, object);
  THashNode* word = nullptr;
  TObjNode& node = ObjectForRead(in, name, &word);
  // The property text is trimmed but otherwise kept as written, for error messages.
  Access a{in, node, *word, Trim(property), PropertyIndex(property), node.Control.data(), node.Kind};
  if (a.prop < 0 || !a.w) FailA(a);
  return ApplyRead(a);
}

// Unlike reading, a missing word or an object word with a negative id is reported as not created.
// SetSono is given the word before the check that it is an object.
void WriteProperty(Interp& in, const std::string& object, const std::string& property, const std::string& value) {
  const std::string name = ObjectNameOf(in, object);
  THashNode* word = in.Words.Find(name, false);
  if (!word || (word->Kind == kObject && word->Id < 0)) RaiseError("オブジェクト\"%s\"は、作成されていません。"_sj, {name});
  SetSono(in, *word);
  if (word->Kind != kObject) RaiseError("\"%s\"は、オブジェクトではありません。"_sj, {name});
  TObjNode* node = Gui(in).ObjectAt(word->Id);
  if (!node) RaiseError("オブジェクト\"%s\"は、作成されていません。"_sj, {name});
  Access a{in, *node, *word, Trim(property), PropertyIndex(property), node->Control.data(), node->Kind};
  if (a.prop < 0 || !a.w) FailA(a);
  // A failed write leaves the object as it was, its mirrored value included.
  const TValue kept = word->Value;
  try {
    ApplyWrite(a, value);
  } catch (...) {
    word->Value = kept;
    throw;
  }
}

namespace {

// The property an object's own value stands for, by kind (or -1).
int MainProperty(int kind) {
  // Maps an object's bare value to a property: text for caption-like kinds, 値 for selectors and 画像
  // for images. Other kinds give -1; ReadValue handles three of them itself.
  switch (kind) {
    case okButton: case okEdit: case okCombo: case okMemo: case okForm: case okLabel: case okPanel: case okRichEdit:
    case okGrid: case okMenu: case okTEditor:
      return pText;
    case okBar: case okList: case okCheck: case okRadio:
      return pValue;
    case okImage:
      return pPicture;
    default:
      return -1;
  }
}

// Reached from any sentence that names an object (母艦 exists from the start):
// the window system starts at the first of them.
class Objects final : public ObjectAccess {
 public:
  // Every access that touches objects calls EnsureGui first.
  std::string ReadProperty(Interp& in, const std::string& object, const std::string& property) override {
    EnsureGui();
    return moruka::ReadProperty(in, object, property);
  }
  void WriteProperty(Interp& in, const std::string& object, const std::string& property, const std::string& value) override {
    EnsureGui();
    moruka::WriteProperty(in, object, property, value);
  }
  std::string ReadValue(Interp& in, const THashNode& word) override {
    EnsureGui();
    TObjNode* node = Gui(in).ObjectAt(word.Id);
    if (!node) RaiseError("オブジェクト\"%s\"は、作成されていません。"_sj, {word.Name});
    // An image's value is its trimmed picture text from the word.
    if (node->Kind == okImage) {
      in.LastKind = "s";
      return Trim(word.Value);
    }
    if (node->Kind == okTree) {
      QTreeWidgetItem* item = static_cast<QTreeWidget*>(node->Control.data())->currentItem();
      in.LastKind = "s";
      return item ? S(item->text(0)) : std::string();
    }
    // A splitter's value is its layout, with なし reading as empty.
    if (node->Kind == okSplitter) {
      in.LastKind = "s";
      return node->Layout == "なし"_sj ? std::string() : node->Layout;
    }
    int prop = MainProperty(node->Kind);
    if (prop < 0) RaiseError("オブジェクト\"%s\"から、直接値を得ることは出来ません。"_sj, {word.Name});
    // Reads through the public ReadProperty by the listed name, which PropertyIndex maps back to
    // prop.
    return moruka::ReadProperty(in, word.Name, PropertyNames[prop]);
  }
  // Only measures text, so it needs no window system.
  std::size_t PropertyNameAt(std::string_view text) const override { return PropertyNameLength(text); }
  void WriteValue(Interp& in, const THashNode& word, const std::string& value) override {
    EnsureGui();
    TObjNode* node = Gui(in).ObjectAt(word.Id);
    if (!node) RaiseError("オブジェクト\"%s\"は、作成されていません。"_sj, {word.Name});
    int prop = MainProperty(node->Kind);
    if (prop < 0) RaiseError("オブジェクト\"%s\"の設定は、未定義です。"_sj, {word.Name});
    // The value is quoted first, because ApplyWrite evaluates what it is given as an expression.
    moruka::WriteProperty(in, word.Name, PropertyNames[prop], Interp::QuoteValue(value));
  }
};

}  // namespace

// One function-local static instance, made at the first call and shared by every caller.
ObjectAccess& GuiObjectAccess() {
  static Objects access;
  return access;
}

}  // namespace moruka
