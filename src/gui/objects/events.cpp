// Event slots, the dispatcher and the wiring from Qt to the slots.
#include "gui/objects/events.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTreeWidget>
#include <QUrl>
#include <functional>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "base/text_kana.h"
#include "core/host_api.h"
#include "gui/host/main_window.h"
#include "gui/objects/object_kinds.h"
#include "gui/objects/tree_paths.h"
#include "gui/objects/widgets.h"
#include "platform/encoding.h"
#include "platform/paths.h"

namespace moruka {

namespace {

constexpr unsigned Bit(int slot) { return 1u << slot; }
constexpr unsigned kMouse = Bit(evMouseDown) | Bit(evMouseUp) | Bit(evMouseMove);
constexpr unsigned kKeys = Bit(evKeyDown) | Bit(evKeyUp);
constexpr unsigned kClicks = Bit(evClick) | Bit(evDoubleClick);

// The slots each kind reports, by kind number.
constexpr unsigned kWired[kKindCount] = {
    Bit(evClick) | kMouse,                                    // ボタン
    kClicks | kMouse | kKeys | Bit(evChange),                 // エディタ
    kClicks | kMouse,                                         // イメージ
    kKeys | Bit(evChange),                                    // バー
    kClicks | kKeys | Bit(evChange),                          // コンボ
    kClicks | kMouse | kKeys,                                 // リスト
    kClicks | kMouse | kKeys | Bit(evChange),                 // メモ
    kClicks | kMouse | kKeys | Bit(evClose) | Bit(evChange),  // フォーム (mouse from its image)
    kClicks | kMouse | kKeys,                                 // グリッド
    kClicks | kMouse,                                         // ラベル
    Bit(evClick) | kMouse | kKeys,                            // チェック
    kClicks | kMouse | Bit(evChange),                         // トラック
    kClicks | kMouse,                                         // アニメ
    Bit(evClick),                                             // メニュー
    Bit(evClick),                                             // ブラウザ
    kClicks | kMouse,                                         // パネル
    kClicks | kMouse | kKeys | Bit(evChange),                 // Tエディタ
    Bit(evClick),                                             // ラジオ
    kClicks | kMouse,                                         // スクロール
    kMouse | Bit(evChange),                                   // タブページ
    kClicks | kMouse | kKeys | Bit(evChange),                 // ツリー
    kMouse | kKeys | Bit(evChange),                           // リッチエディタ
    Bit(evChange),                                            // スプリッター
    0,                                                        // ポップアップ
};

// Kinds whose click comes from a signal of their control, not from the mouse.
bool ClickFromSignal(int kind) { return kind == okButton || kind == okCheck || kind == okRadio || kind == okCombo; }

// Tests one bit of the kind's mask in kWired, so node.Kind must be a kind number below kKindCount.
// A ボタン's row has evClick and the mouse bits but no key bits, so a key on a button fires only its
// window's preview slot, never a key slot of its own.
bool Wired(const TObjNode& node, int slot) { return (kWired[node.Kind] & Bit(slot)) != 0; }

// Only a word that already exists is set, and a missing name is passed over silently. Callers pass
// the tag "e" with integer text and "s" with plain text.
void SetSystemVariable(Interp& in, const char* name, const std::string& value, const char* tag) {
  if (THashNode* w = FindWord(in, name)) {
    w->Value = value;
    w->Tag = tag;
  }
}

// The lines with CR LF between them, none after the last.
std::string CrLfSeparated(const std::vector<std::string>& lines) {
  // Appends each line, adding CR LF only once the text so far is non-empty. For example, {"Shift",
  // "Left"} gives "Shift\r\nLeft", and an empty vector gives "".
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : "\r\n") + l;
  return out;
}

// The lines keep a fixed order: Shift, Alt, Ctrl, then Left, Right, Middle, then Double. A Ctrl
// left double click gives "Ctrl\r\nLeft\r\nDouble".
std::string SpecialKeys(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons, bool dbl) {
  std::vector<std::string> lines;
  if (mods & Qt::ShiftModifier) lines.push_back("Shift");
  if (mods & Qt::AltModifier) lines.push_back("Alt");
  if (mods & Qt::ControlModifier) lines.push_back("Ctrl");
  if (buttons & Qt::LeftButton) lines.push_back("Left");
  if (buttons & Qt::RightButton) lines.push_back("Right");
  if (buttons & Qt::MiddleButton) lines.push_back("Middle");
  if (dbl) lines.push_back("Double");
  return CrLfSeparated(lines);
}

// The record behind a control, or none when it is destroyed or unknown.
TObjNode* NodeOf(Interp& in, const QObject* control) {
  // While the state is ending, no lookup is made, so callbacks that arrive during teardown find no
  // record and do nothing. A negative number means the widget was never numbered by Watch.
  if (StatesEnding(in)) return nullptr;
  int n = ObjectNumberOf(control);
  return n < 0 ? nullptr : GuiStateOf(in).ObjectAt(n);
}

// Runs script code from a Qt callback: nothing may escape into Qt.
template <class F>
void Guarded(F&& f) {
  // Every exception stops here, so a Qt signal or event filter never unwinds through Qt's own
  // frames.
  try {
    f();
  } catch (...) {
    // The run loop reports script errors itself; anything else is dropped here.
  }
}

// A signal's handler: fires the slot of the control's object while the run
// that wired it lives.
std::function<void()> FireByControl(const RunHandle& run, const QObject* control, int slot) {
  // The run handle is copied into the handler and read only when the handler fires. Once it yields
  // null, the handler does nothing. The object is looked up again on each firing, so a record
  // created or removed later is seen as it stands then.
  return [run, control, slot] {
    Interp* in = *run;
    if (!in) return;
    Guarded([&] {
      if (TObjNode* node = NodeOf(*in, control)) FireSlot(*in, *node, slot);
    });
  };
}

// The top-level window's record (母艦 or a form), for key preview.
TObjNode* FormOf(Interp& in, QWidget* w) {
  // Maps to the top-level window and returns its record only when that window is numbered.
  // Otherwise the result is null and no preview happens.
  QWidget* top = w ? w->window() : nullptr;
  return top ? NodeOf(in, top) : nullptr;
}

void MouseVariables(Interp& in, QWidget* from, QWidget* control, const QMouseEvent& e, bool dbl) {
  // Points start in the coordinates of the widget that received the event, which may be a
  // viewport, a line edit or a form's image rather than the control itself.
  QPoint p = e.position().toPoint();
  // 母艦 reports points of its client area (below the menu bar).
  if (control == TfrmMoru::Instance())
    p = MainForm().Client()->mapFromGlobal(from->mapToGlobal(p));
  else if (from != control)
    p = from->mapTo(control, p);
  SetSystemVariable(in, "マウスX"_sj, IntText(p.x()), "e");
  SetSystemVariable(in, "マウスY"_sj, IntText(p.y()), "e");
  // For a release, buttons() no longer holds the button that was let go, so button() is added back
  // in and 押された特殊キー still names it.
  Qt::MouseButtons buttons = e.buttons() | e.button();
  if (e.type() == QEvent::MouseButtonRelease) buttons = e.buttons() | e.button();
  SetSystemVariable(in, "押された特殊キー"_sj, SpecialKeys(e.modifiers(), buttons, dbl), "s");
}

// Only local files are listed, each passed through ScriptPath and Trim. When the object has a drop
// slot, the slot reads the list from イベントの値. Otherwise an edit, list or memo takes the names in
// itself, and any other kind ignores them.
void DroppedFiles(Interp& in, TObjNode& node, const QMimeData& data) {
  std::vector<std::string> names;
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) names.push_back(Trim(ScriptPath(QFile::encodeName(url.toLocalFile()).toStdString())));
  std::string list = CrLfSeparated(names);
  SetSystemVariable(in, "イベントの値"_sj, list, "s");
  if (!node.EventTarget[evFileDrop].none()) {
    FireSlot(in, node, evFileDrop);
    return;
  }
  QWidget* w = node.Control.data();
  // The list is Shift-JIS, so it is turned back into UTF-8 before Qt sees it.
  QString text = QString::fromStdString(Utf8FromSjis(list));
  if (node.Kind == okEdit)
    static_cast<QLineEdit*>(w)->setText(text.trimmed());
  else if (node.Kind == okList) {
    // Each name becomes its own list item, and empty pieces between separators are skipped.
    for (const QString& n : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
      static_cast<QListWidget*>(w)->addItem(n);
  } else if (node.Kind == okMemo) {
    static_cast<QPlainTextEdit*>(w)->appendPlainText(text);
  }
}

// A mouse event a child object ignored reaches its parent too: the parent
// object must not report it again.
bool PropagatedFromChild(QWidget* from, QPoint at, int number) {
  // Walks from the deepest widget under the point up to `from`. Unnumbered inner widgets are
  // passed over, while any widget that carries another object's number shows that the event began
  // in a child object.
  for (QWidget* c = from->childAt(at); c && c != from; c = c->parentWidget()) {
    int n = ObjectNumberOf(c);
    if (n >= 0 && n != number) return true;
  }
  return false;
}

// A key an object on a window ignored reaches the window too.
bool PropagatedFromFocus(QWidget* from, int number) {
  // Only a focus widget strictly inside `from` counts. With no focus, or with `from` itself
  // focused, the key belongs to this object.
  QWidget* focus = QApplication::focusWidget();
  if (!focus || focus == from || !from->isAncestorOf(focus)) return false;
  for (QWidget* c = focus; c && c != from; c = c->parentWidget()) {
    int n = ObjectNumberOf(c);
    if (n >= 0 && n != number) return true;
  }
  return false;
}

}  // namespace

// Sorts the rows after the fixed one by a column's texts, compared as
// upper-cased Shift-JIS bytes (stable; every data row takes part).
void SortGridRows(QTableWidget* g, int column, bool descending) {
  const int rows = g->rowCount(), columns = g->columnCount();
  // Row 0 is the fixed header, so at least two data rows are needed before sorting changes
  // anything. A column out of range is ignored.
  if (rows < 3 || column < 0 || column >= columns) return;
  struct Row {
    std::string key;
    std::vector<QString> cells;
  };
  std::vector<Row> data;
  for (int r = 1; r < rows; ++r) {
    Row row;
    // A missing item reads as empty text. Only the text of each cell is carried into the rebuilt
    // rows.
    for (int c = 0; c < columns; ++c) row.cells.push_back(g->item(r, c) ? g->item(r, c)->text() : QString());
    row.key = UpperText(SjisFromUtf8(row.cells[static_cast<std::size_t>(column)].toStdString()));
    data.push_back(std::move(row));
  }
  std::stable_sort(data.begin(), data.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
  // The order is reversed after a stable ascending sort, so rows with equal keys come out in
  // reverse of their earlier order when descending.
  if (descending) std::reverse(data.begin(), data.end());
  // Every data cell gets a new item built from the saved text alone, so the table ends up holding
  // text only.
  for (int r = 1; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      g->setItem(r, c, new QTableWidgetItem(data[static_cast<std::size_t>(r - 1)].cells[static_cast<std::size_t>(c)]));
  // The sorted column's header shows the direction.
  for (int c = 0; c < columns; ++c)
    if (QTableWidgetItem* head = g->item(0, c))
      head->setIcon(c == column ? g->style()->standardIcon(descending ? QStyle::SP_ArrowDown : QStyle::SP_ArrowUp)
                                : QIcon());
}

namespace {

// One filter for every control: mouse, keys, drops.
class EventRouter : public QObject {
 public:
  // A single instance serves every watched widget of a run. It returns true only for drag and drop
  // events it accepts.
  explicit EventRouter(RunHandle run) : run_(std::move(run)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Once the run is gone, every event passes through to Qt untouched.
    Interp* in = *run_;
    if (!in) return false;
    bool consume = false;
    // When Route throws, consume keeps false and the event goes on to Qt.
    Guarded([&] { consume = Route(*in, watched, event); });
    return consume;
  }

 private:
  bool Route(Interp& in, QObject* watched, QEvent* event) {
    // The watched widget may be the control, its viewport, a combo's line edit or a form's image.
    // Watch gives each of them the same number, so each one leads to the same record.
    TObjNode* node = NodeOf(in, watched);
    if (!node) return false;
    auto* from = qobject_cast<QWidget*>(watched);
    QWidget* control = node->Control.data();
    if (!from || !control) return false;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove: {
        auto& e = static_cast<QMouseEvent&>(*event);
        if (PropagatedFromChild(from, e.position().toPoint(), node->ObjNo)) return false;
        // A scroll area reports its viewport's events; what the viewport
        // ignored reaches the area too and must not be reported again.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(from);
            area && area->viewport() != from && area->viewport()->geometry().contains(e.position().toPoint()))
          return false;
        // For object 0, a widget that carries moruka_image_mouse_off reports no mouse events at
        // all.
        if (node->ObjNo == 0 && from->property("moruka_image_mouse_off").toBool()) return false;
        // Mouse events on 母艦 outside its client area, for example on the menu bar, are not
        // reported.
        if (from == TfrmMoru::Instance() && !MainForm().Client()->geometry().contains(e.position().toPoint()))
          return false;
        const bool dbl = event->type() == QEvent::MouseButtonDblClick;
        // The position and key variables are set before any slot fires, so every mouse slot reads
        // this event's values.
        MouseVariables(in, from, control, e, dbl);
        if (event->type() == QEvent::MouseMove) {
          if (Wired(*node, evMouseMove)) FireSlot(in, *node, evMouseMove);
        } else if (event->type() == QEvent::MouseButtonRelease) {
          // The release after a double click's second press is no click.
          const bool afterDouble = from->property("moruka_double").toBool();
          from->setProperty("moruka_double", false);
          if (Wired(*node, evMouseUp)) FireSlot(in, *node, evMouseUp);
          // A click needs the left button released inside the widget, with no drag off it first.
          // Kinds in ClickFromSignal get their click from the connected signal instead, so they
          // never click twice.
          if (e.button() == Qt::LeftButton && !afterDouble && !ClickFromSignal(node->Kind) && Wired(*node, evClick) &&
              from->rect().contains(e.position().toPoint()))
            FireSlot(in, *node, evClick);
        } else {
          if (dbl) from->setProperty("moruka_double", true);
          // On a double-click event, the double-click slot runs before the mouse-down slot.
          if (dbl && Wired(*node, evDoubleClick)) FireSlot(in, *node, evDoubleClick);
          if (Wired(*node, evMouseDown)) FireSlot(in, *node, evMouseDown);
        }
        // Mouse events are never consumed, so the controls still work as usual.
        return false;
      }
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto& e = static_cast<QKeyEvent&>(*event);
        // A key that bubbled up from a focused child object belongs to that child and is not
        // reported here.
        if (PropagatedFromFocus(from, node->ObjNo)) return false;
        const int slot = event->type() == QEvent::KeyPress ? evKeyDown : evKeyUp;
        // The key variables are set only when the target has code for the slot.
        auto keyTo = [&](TObjNode& target) {
          if (target.EventTarget[slot].none()) return;
          SetSystemVariable(in, "押されたキー"_sj, IntText(VirtualKeyOf(e)), "e");
          SetSystemVariable(in, "押された特殊キー"_sj, SpecialKeys(e.modifiers(), QApplication::mouseButtons(), false),
                            "s");
          FireSlot(in, target, slot);
        };
        // Key preview: the window's slot runs first.
        TObjNode* form = FormOf(in, control);
        // When the key lands on the window itself, form equals node and the preview is skipped, so
        // its slot runs once. For an edit on a form, the form's key slot runs first and then the
        // edit's.
        if (form && form != node) keyTo(*form);
        if (Wired(*node, slot)) keyTo(*node);
        return false;
      }
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto& e = static_cast<QDropEvent&>(*event);
        // A drag is accepted only with file drops on and URLs present. Accepting it consumes the
        // event, so the control's own drag handling does not run.
        if (!node->AcceptDrops || !e.mimeData()->hasUrls()) return false;
        e.acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto& e = static_cast<QDropEvent&>(*event);
        if (!node->AcceptDrops || !e.mimeData()->hasUrls()) return false;
        e.acceptProposedAction();
        DroppedFiles(in, *node, *e.mimeData());
        return true;  // never Qt's own insertion of the URLs as text
      }
      default:
        return false;
    }
  }

  RunHandle run_;
};

// The run's filter, made with its GUI state and gone with it.
QObject& Router(GuiState& gui) {
  // The filter is created on the first Watch, one per GuiState, and lives as long as that state.
  if (!gui.eventRouter) gui.eventRouter = std::make_unique<EventRouter>(gui.Run());
  return *gui.eventRouter;
}

void Watch(GuiState& gui, QWidget* w, int number) {
  // The number lets NodeOf map this widget back to its record. Several widgets can share one
  // number.
  SetObjectNumber(w, number);
  w->setMouseTracking(true);  // moves are reported without a button held, as scripts expect
  w->installEventFilter(&Router(gui));
}

}  // namespace

// Returns -1 for the kinds not listed here, which include メモ, グリッド, スクロール and ポップアップ, and for any
// unknown number.
int DefaultSlot(int kind) {
  switch (kind) {
    case okButton:
    case okCombo:
    case okList:
    case okLabel:
    case okCheck:
    case okAnime:
    case okMenu:
    case okBrowser:
    case okPanel:
    case okRadio:
    case okTree:
      return evClick;
    case okEdit:
    case okBar:
    case okTrack:
    case okTEditor:
    case okTabPage:
    case okRichEdit:
    case okSplitter:
      return evChange;
    case okImage:
    case okForm:
      return evMouseDown;
    default:
      return -1;
  }
}

void WireEvents(GuiState& gui, TObjNode& node) {
  QWidget* w = node.Control.data();
  if (!w) return;
  const int n = node.ObjNo;
  Watch(gui, w, n);
  // A scroll area's mouse events arrive at its viewport, so the viewport is watched under the same
  // number.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) Watch(gui, area->viewport(), n);
  const RunHandle& run = gui.Run();
  // `run` is only borrowed while this call lasts, and FireByControl copies it into each handler it
  // makes.
  auto fire = [&run, w](int slot) { return FireByControl(run, w, slot); };
  switch (node.Kind) {
    case okButton:
    case okCheck:
      // Each connection uses the widget as its context, so Qt removes the connection when the
      // widget is destroyed.
      QObject::connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked, w, fire(evClick));
      break;
    case okEdit:
      QObject::connect(static_cast<QLineEdit*>(w), &QLineEdit::textChanged, w, fire(evChange));
      break;
    case okBar:
      QObject::connect(static_cast<QAbstractSlider*>(w), &QAbstractSlider::valueChanged, w, fire(evChange));
      break;
    case okCombo: {
      auto* c = static_cast<QComboBox*>(w);
      // activated comes only from the user picking an entry, while editTextChanged also follows
      // typing in an editable combo.
      QObject::connect(c, &QComboBox::activated, w, fire(evClick));
      QObject::connect(c, &QComboBox::editTextChanged, w, fire(evChange));
      // An editable combo's line edit gets the keys and mouse, so it is watched as the same
      // object.
      if (c->lineEdit()) Watch(gui, c->lineEdit(), n);
      break;
    }
    case okMemo:
    case okTEditor:
      QObject::connect(static_cast<QPlainTextEdit*>(w), &QPlainTextEdit::textChanged, w, fire(evChange));
      break;
    case okRichEdit:
      QObject::connect(static_cast<QTextEdit*>(w), &QTextEdit::textChanged, w, fire(evChange));
      break;
    case okForm:
      if (auto* f = dynamic_cast<FormWindow*>(w)) {
        // The form's drawing area is watched as well, so the mouse over it is reported as the
        // form's own.
        Watch(gui, f->Image(), n);
        f->onResized = fire(evChange);
        f->onClosed = fire(evClose);
      }
      break;
    case okTrack:
      static_cast<TrackBox*>(w)->onTrackChange = fire(evChange);
      break;
    case okRadio:
      static_cast<RadioGroup*>(w)->onClicked = fire(evClick);
      break;
    case okTabPage:
      QObject::connect(static_cast<QTabWidget*>(w), &QTabWidget::currentChanged, w, fire(evChange));
      break;
    case okGrid: {
      // A click on the fixed row sorts the rows below it by that column,
      // ascending and descending in turn, when ソート is on.
      auto* g = static_cast<QTableWidget*>(w);
      // Only clicks on row 0 sort, and only with GridSort on. The direction flips after each sort,
      // so repeated clicks alternate.
      QObject::connect(g, &QTableWidget::cellClicked, g, [run, g](int row, int column) {
        Interp* in = *run;
        TObjNode* node = in ? NodeOf(*in, g) : nullptr;
        if (!node || row != 0 || !node->GridSort) return;
        SortGridRows(g, column, node->SortDescending);
        node->SortDescending = !node->SortDescending;
      });
      break;
    }
    case okTree: {
      auto* t = static_cast<QTreeWidget*>(w);
      QObject::connect(t, &QTreeWidget::currentItemChanged, w, fire(evChange));
      break;
    }
    case okSplitter:
      static_cast<SplitterBox*>(w)->onMoved = fire(evChange);
      break;
    case okMenu:
      static_cast<MenuItemBox*>(w)->onClicked = fire(evClick);
      break;
    case okBrowser: {
      // Before navigating: the click slot sees the URL and may forbid it
      // through ブラウザURL移動許可 (only when it runs at once: code injected
      // into a running word runs after the decision).
      auto* b = static_cast<QTextBrowser*>(w);
      // The click slot runs first, with the target in ブラウザ移動先URL. Its answer is then read from
      // ブラウザURL移動許可.
      QObject::connect(b, &QTextBrowser::anchorClicked, b, [run, b](const QUrl& url) {
        Interp* in = *run;
        if (!in) return;
        Guarded([&] {
          TObjNode* node = NodeOf(*in, b);
          if (!node) return;
          if (!node->EventTarget[evClick].none()) {
            SetSystemVariable(*in, "ブラウザ移動先URL"_sj, SjisFromUtf8(url.toString().toStdString()), "s");
            FireSlot(*in, *node, evClick);
          }
          THashNode* allow = FindWord(*in, "ブラウザURL移動許可"_sj);
          // Navigation is refused only when the word exists and its value reads as 0. A missing
          // word allows it.
          if (allow && TextToNumber(allow->Value) == 0) return;
          QUrl target = b->source().resolved(url);
          // The URL is resolved against the current page, and only local or relative targets are
          // loaded into the browser.
          if (target.isLocalFile() || target.isRelative()) b->setSource(target);
        });
      });
      break;
    }
    default:
      break;
  }
}

// Copies every field of the object's word into イベントオブジェクト but keeps that word's own Reserved flag.
// It then hands the word to SetSono and runs the code at evGeneric.
void DispatchEvent(Interp& in, TObjNode& node) {
  if (node.EventTarget[evGeneric].none()) return;
  if (THashNode* word = FindWord(in, node.Name); word && word->Kind == kObject) {
    if (THashNode* ev = FindWord(in, "イベントオブジェクト"_sj)) {
      bool reserved = ev->Reserved;
      ev->CopyFieldsFrom(*word);
      ev->Reserved = reserved;
    }
    SetSono(in, *word);
  }
  RunHandler(in, node.EventTarget[evGeneric]);
}

void FireSlot(Interp& in, TObjNode& node, int slot) {
  // Once a stop is requested, or the slot has no code, nothing fires and no variable is touched.
  if (StopRequested(in) || node.EventTarget[slot].none()) return;
  GuiState& gui = GuiStateOf(in);
  // A tree's click and change report the selected node's path.
  if (node.Kind == okTree && (slot == evClick || slot == evChange)) {
    QTreeWidgetItem* selected = static_cast<QTreeWidget*>(node.Control.data())->currentItem();
    SetSystemVariable(in, "イベントの値"_sj, selected ? SjisFromUtf8(TreePath(selected).toStdString()) : std::string(),
                      "s");
  }
  // DispatchEvent always runs evGeneric, so the slot's target is lent to it here. The old value is
  // restored on both the normal and the throwing path, so a nested firing on the same node also
  // restores correctly.
  const Pos saved = node.EventTarget[evGeneric];
  node.EventTarget[evGeneric] = node.EventTarget[slot];
  // dispatching counts how deeply event code is nested, and the catch block below keeps it
  // balanced when code throws.
  ++gui.dispatching;
  try {
    DispatchEvent(in, node);
  } catch (...) {
    --gui.dispatching;
    node.EventTarget[evGeneric] = saved;
    throw;
  }
  --gui.dispatching;
  node.EventTarget[evGeneric] = saved;
}

// A word name comes first: a label becomes the jump target, a variable is an error, and any other
// word is used as inline code. Other text is inline code, and text that opens with "(" keeps only
// what lies inside its first balanced group.
void AssignEventCode(Interp& in, TObjNode& node, int slot, const std::string& raw) {
  std::string v = Trim(raw);
  auto clear = [&] {
    node.EventCode[slot].clear();
    node.EventTarget[slot] = Pos();
  };
  // Checked before the quotes are stripped, so an empty quoted text clears the slot instead of
  // becoming inline code.
  if (v == "\"\"" || v == "``") return clear();
  // A quoted code text (『…』 or 「…」) is the code itself.
  if (v.size() >= 2 && (v.front() == '`' || v.front() == '"') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  // Inline code is script text of its own, prepared like a program.
  auto inlineCode = [&](std::string code) {
    node.EventCode[slot] = code;
    std::string text = code;
    // Only the copy is prepared, and EventCode keeps the text as it was written.
    PrepareSource(in, text);
    node.EventTarget[slot] = Pos(MakeProgramText(std::move(text)), 0);
  };
  if (THashNode* w = FindWord(in, v)) {
    if (w->Kind == kLabel) {
      node.EventCode[slot].clear();
      node.EventTarget[slot] = w->Target;
    } else if (w->Kind == kVariable) {
      RaiseError(std::string("計算式に誤りがあります。"_sj) +
                 "イベントに変数を設定することは出来ません。ラベルを指定してください。"_sj);
    } else {
      inlineCode(v);
    }
    return;
  }
  if (v.empty()) return clear();
  if (v[0] == '(') {
    int depth = 0;
    std::size_t end = v.size();
    // Stepping by CharLen keeps a byte inside a Shift-JIS character from being taken for a
    // parenthesis.
    for (std::size_t i = 0; i < v.size(); i += CharLen(v, i)) {
      if (v[i] == '(')
        ++depth;
      else if (v[i] == ')' && --depth == 0) {
        end = i;
        break;
      }
    }
    // "(abc)def" gives end 4 and so "abc", dropping the rest. With no closing parenthesis, end
    // stays at the size, so "(abc" gives "abc".
    v = v.substr(1, end - 1);
  }
  inlineCode(v);
}

// Drops are switched on the same widgets that Watch filters, namely the control, its viewport and
// a form's image, so the router sees each drop.
void SetFileDrop(TObjNode& node, bool accept) {
  node.AcceptDrops = accept;
  if (QWidget* w = node.Control.data()) {
    w->setAcceptDrops(accept);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) area->viewport()->setAcceptDrops(accept);
    if (auto* f = dynamic_cast<FormWindow*>(w)) f->Image()->setAcceptDrops(accept);
  }
}

int VirtualKeyOf(const QKeyEvent& e) {
  const int k = e.key();
  const bool keypad = (e.modifiers() & Qt::KeypadModifier) != 0;
  // Qt gives keypad digits the same codes as the top-row digits, with KeypadModifier added, so
  // they are checked first. Keypad 5 gives 96 + 5 = 101.
  if (keypad && k >= Qt::Key_0 && k <= Qt::Key_9) return 96 + (k - Qt::Key_0);
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;  // same codes as the virtual keys
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return k;
  // F1 gives 112 and F12 gives 123.
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
  struct Row {
    int qt, vk;
  };
  static const Row kTable[] = {
      {Qt::Key_Backspace, 8},     {Qt::Key_Tab, 9},         {Qt::Key_Backtab, 9},        {Qt::Key_Return, 13},
      {Qt::Key_Enter, 13},        {Qt::Key_Shift, 16},      {Qt::Key_Control, 17},       {Qt::Key_Alt, 18},
      {Qt::Key_Pause, 19},        {Qt::Key_CapsLock, 20},   {Qt::Key_Escape, 27},        {Qt::Key_Space, 32},
      {Qt::Key_PageUp, 33},       {Qt::Key_PageDown, 34},   {Qt::Key_End, 35},           {Qt::Key_Home, 36},
      {Qt::Key_Left, 37},         {Qt::Key_Up, 38},         {Qt::Key_Right, 39},         {Qt::Key_Down, 40},
      {Qt::Key_Print, 44},        {Qt::Key_Insert, 45},     {Qt::Key_Delete, 46},        {Qt::Key_Meta, 91},
      {Qt::Key_Menu, 93},         {Qt::Key_NumLock, 144},   {Qt::Key_ScrollLock, 145},   {Qt::Key_Asterisk, 106},
      {Qt::Key_Plus, 107},        {Qt::Key_Minus, 109},     {Qt::Key_Period, 190},       {Qt::Key_Slash, 191},
      {Qt::Key_Semicolon, 186},   {Qt::Key_Equal, 187},     {Qt::Key_Comma, 188},        {Qt::Key_QuoteLeft, 192},
      {Qt::Key_BracketLeft, 219}, {Qt::Key_Backslash, 220}, {Qt::Key_BracketRight, 221}, {Qt::Key_Apostrophe, 222},
  };
  // Minus, period and slash take different codes on the keypad. The main minus key is handled
  // before the table because its table entry, 109, is the keypad value.
  if (keypad) {
    if (k == Qt::Key_Minus) return 109;
    if (k == Qt::Key_Period) return 110;
    if (k == Qt::Key_Slash) return 111;
  } else if (k == Qt::Key_Minus) {
    return 189;
  }
  for (const Row& r : kTable)
    if (r.qt == k) return r.vk;
  // Keys found in none of the tests above return 0.
  return 0;
}

}  // namespace moruka
