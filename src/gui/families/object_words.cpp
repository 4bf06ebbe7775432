// The words of GUI objects as a whole: creating (作成, 作る), reading and
// writing properties (得る, 設定), destroying, focus, order, window state,
// centring, re-parenting, その, and the main window's own words.
#include "gui/families/object_words.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>

#include "base/sjis.h"
#include "core/word_api.h"
#include "gui/families/menu_words.h"
#include "gui/host/main_window.h"
#include "gui/host/text_output.h"
#include "gui/objects/events.h"
#include "gui/objects/object_kinds.h"
#include "gui/objects/properties.h"
#include "gui/objects/widgets.h"

namespace moruka {

namespace {

QRect ScreenRect() {
  // Falls back to a fixed 1024x768 rectangle when there is no primary screen.
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

// Centres a top-level window on the screen by its frame size where known.
void CentreOnScreen(QWidget* w) {
  QRect screen = ScreenRect();
  // Before a window is shown its frame may not be larger than its size, so the larger of the two
  // is taken in each dimension.
  QSize frame = w->frameGeometry().size().expandedTo(w->size());
  w->move((screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 2);
}

// Forms are resized, centred and shown, and the cursor's y is set to y without advancing. Popups
// are not placed at all. Other controls sit in 母艦's client area, and the cursor moves below them.
// With y 10, height 25 and a gap of 5, the next y is 40.
void Place(Interp& in, TObjNode& node, const QSize& size, int x, int y) {
  QWidget* w = node.Control.data();
  if (node.Kind == okForm) {
    w->resize(size);
    CentreOnScreen(w);
    w->show();
    CursorOf(in).y = y;
    return;
  }
  if (node.Kind == okPopup) {
    CursorOf(in).y = y;
    return;
  }
  QWidget& ship = *MainForm().Client();
  // When centring is on, the given x is ignored and the control is centred across the client
  // width.
  if (CursorOf(in).centring) x = (ship.width() - size.width()) / 2;
  w->setGeometry(x, y, size.width(), size.height());
  w->show();
  CursorOf(in).y = ClampCoordinate(static_cast<long double>(y) + size.height() + PlacementGap(in));
}

}  // namespace

TObjNode& CreateObject(Interp& in, int kind, const std::string& name, bool atCursor, int x, int y,
                       const std::string& failSuffix) {
  // Without a failSuffix, any existing word blocks creation. With one, which is the 作る path, an
  // existing variable may be replaced.
  if (THashNode* w = FindWord(in, name); w && !(failSuffix.size() && w->Kind == kVariable))
    RaiseError(Fill("オブジェクト\"%s\"は、既に存在するので、作成できません。"_sj, {name}) + failSuffix);
  if (atCursor) {
    x = CursorOf(in).x;
    y = CursorOf(in).y;
  }
  TextStyle style = CurrentTextStyle(in);
  GuiState& gui = GuiStateOf(in);
  std::string caption = name;
  // A name ending in its kind name loses that ending for the caption. A name that is only the kind
  // name keeps it whole.
  if (EndsWith(name, ObjectKindNames[kind]) && name.size() > std::strlen(ObjectKindNames[kind]))
    caption = name.substr(0, name.size() - std::strlen(ObjectKindNames[kind]));
  const int number = gui.Length();
  // Forms are top-level windows with no parent. Every other kind is created inside 母艦's client
  // area.
  QWidget* control = MakeControl(kind, style, kind == okForm ? nullptr : MainForm().Client());
  auto node = std::make_unique<TObjNode>();
  node->Name = name;
  node->Kind = kind;
  node->ObjNo = number;
  node->Control = control;
  node->FontFace = style.spec.face;
  node->FontPoints = style.spec.size;
  TObjNode& n = gui.Append(std::move(node));
  QSize size = CreationSize(kind, style.font);
  if (kind == okButton || kind == okLabel || kind == okCheck || kind == okForm) WriteCaption(n, caption);
  // A label's size comes from its caption, so it is measured only after WriteCaption.
  if (kind == okLabel) {
    control->adjustSize();
    size = control->size();
  }
  if (kind == okForm) control->setFont(style.font);
  Place(in, n, size, x, y);
  if (kind == okButton) {
    // Wide enough for the caption in the main window's font.
    int need = QFontMetrics(MainWindowFont()).horizontalAdvance(QLatin1Char('W')) * static_cast<int>(caption.size());
    if (control->width() < need) control->resize(std::min(need, kMaxCoordinate), control->height());
  }
  WireEvents(GuiStateOf(in), n);
  // A splitter takes the mouse of 母艦's drawing image.
  if (kind == okSplitter) MainForm().setProperty("moruka_image_mouse_off", true);
  auto word = std::make_unique<THashNode>(name, kObject);
  word->Id = number;
  word->Tag = ObjectKindNames[kind];
  word->Target = CurrentPosition(in);
  // The new word becomes その, so the next sentence can refer to the object just made.
  SetSono(in, AddGlobalWord(in, std::move(word)));
  return n;
}

namespace {

// ---- creation ----

// The kind as written: a quoted text or a variable gives its value; a bare
// kind name is never evaluated (a label of that name must not run).
std::string KindText(Interp& in, const std::string& raw) {
  // Text starting with a quote, a backquote or a parenthesis is evaluated. A variable name gives
  // its value. Anything else, such as a bare kind name, is used as written.
  std::string t = Trim(raw);
  if (!t.empty() && (t[0] == '"' || t[0] == '`' || t[0] == '(')) return EvaluateTerm(in, t);
  if (THashNode* w = FindWord(in, t); w && w->Kind == kVariable) return w->Value;
  return t;
}

// The arguments are the position, then the name, then the kind. An omitted position places the
// object at the cursor. Any existing word of that name fails here, which is stricter than
// CreateObject's check. Menus are refused, because they go through メニュー作成 or 作る.
void Create(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string kindText = KindText(in, a.Raw(2));
  const std::string posText = a.Raw(0);
  const bool atCursor = a.FirstOmitted();
  std::string name = ObjectNameOf(in, a.Raw(1));
  if (name.size() >= 2 && name.front() == '`' && name.back() == '`') name = name.substr(1, name.size() - 2);
  if (name.empty()) RaiseError("オブジェクト\"%s\"は、未定義なので、作成できません。"_sj, {name});
  if (FindWord(in, name)) RaiseError("オブジェクト\"%s\"は、既に存在するので、作成できません。"_sj, {name});
  int x = 0, y = 0;
  // The error message quotes the position text exactly as written.
  if (!atCursor && !ReadPoint(in, posText, x, y))
    RaiseError(Fill("オブジェクト\"%s\"は、未定義なので、作成できません。座標指定に誤りがあります。\""_sj, {name}) +
               posText + "\"");
  int kind = KindOfName(kindText);
  if (kind < 0 || kind == okMenu) RaiseError("オブジェクト\"%s\"は、未定義なので、作成できません。"_sj, {kindText});
  CreateObject(in, kind, name, atCursor, x, y, std::string());
}

// Created directly (never by running a sentence built from the name).
void Make(Interp& in, THashNode& word) {
  // The kind is the first kind name, in ObjectKindNames order, that the name ends with. A name
  // matching none becomes a button. Objects made this way are always placed at the cursor.
  Args a(in, word);
  const std::string name = Trim(a.Text(0));
  const std::string& wordName = a.WordName();
  if (name.empty()) RaiseError("\"%s\"命令の引数に誤りがあります。オブジェクト名がありません。"_sj, {wordName});
  int kind = -1;
  for (int k = 0; k < kKindCount && kind < 0; ++k)
    if (EndsWith(name, ObjectKindNames[k])) kind = k;
  if (THashNode* w = FindWord(in, name); w && w->Kind != kVariable)
    RaiseError("\"%s\"命令の引数に誤りがあります。オブジェクト名\"%s\"は既に使われています。"_sj, {wordName, name});
  // Failures of the creation name this word.
  const std::string suffix = Fill("(\"%s\"命令にて)"_sj, {wordName});
  if (kind == okMenu) {
    // This literal is the same sentinel that menu_words uses for 母艦's menu bar.
    CreateMenuItem(in, "__MainMenu__", name, suffix);
    return;
  }
  if (kind < 0) kind = okButton;
  CreateObject(in, kind, name, true, 0, 0, suffix);
}

// ---- properties ----

// The object and the property of 設定 and 得る.
void ObjectAndProperty(Interp& in, const Args& a, std::string& object, std::string& property) {
  // When the first argument is omitted, a combined object-and-property term is split by
  // SplitObjectTerm, and only a quoted property is then evaluated. Otherwise the object stays raw
  // and the property is always evaluated.
  const std::string& propertyRaw = a.Raw(1);
  object = a.Raw(0);
  if (a.FirstOmitted() && SplitObjectTerm(in, propertyRaw, object, property)) {
    if (!property.empty() && (property[0] == '"' || property[0] == '`')) property = EvaluateTerm(in, property);
    return;
  }
  property = EvaluateTerm(in, propertyRaw);
}

void SetProperty(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string& value = a.Raw(2);
  std::string object, property;
  ObjectAndProperty(in, a, object, property);
  WriteProperty(in, object, property, value);
}

void GetProperty(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string target = Unquote(Trim(ObjectNameOf(in, a.Raw(2))));
  std::string object, property;
  ObjectAndProperty(in, a, object, property);
  THashNode* var = FindWord(in, target);
  // The target is checked before the property is read. A new variable is created only after
  // ReadProperty returns, so a failed read leaves no variable behind.
  if (var && (var->Reserved || var->Kind != kVariable)) RaiseError("\"%s\"は、読取専用です。"_sj, {target});
  std::string value = ReadProperty(in, object, property);
  if (!var) var = &FindOrCreateVariable(in, target, std::string_view());
  var->Value = std::move(value);
  // The variable's tag is set to the kind of the value that was just read.
  var->Tag = LastKind(in);
}

// ---- destroying ----

void DestroyOne(Interp& in, THashNode& word) {
  // Object 0 is 母艦 (see Ship), so asking to destroy it returns silently. If no object record
  // exists, the word is still removed.
  const std::string name = Unquote(Args(in, word).Raw(0));
  THashNode* w = &IdentifiedWord(in, name);
  if (w->Kind != kObject) RaiseError("\"%s\"は、オブジェクトではありません。"_sj, {name});
  if (w->Id == 0) return;
  GuiState& gui = GuiStateOf(in);
  if (TObjNode* node = gui.ObjectAt(w->Id)) {
    if (!node->Control) RaiseError("オブジェクトの破壊で、オブジェクト\"%s\"が特定できません。"_sj, {name});
    gui.Destroy(*node);
  }
  RemoveGlobalWord(in, name);
}

void DestroyAll(Interp& in, THashNode&) {
  GuiState& gui = GuiStateOf(in);
  // The loop starts at 1 so that 母艦 is kept. Unnamed records are skipped. For each object, the
  // name is copied before Destroy so that the word can still be removed.
  for (int n = 1; n < gui.Length(); ++n) {
    TObjNode* node = gui.ObjectAt(n);
    if (!node || node->Name.empty()) continue;
    std::string name = node->Name;
    if (node->Control) gui.Destroy(*node);
    RemoveGlobalWord(in, name);
  }
}

// ---- focus, order, state ----

TObjNode& ObjectByFindOrValue(Interp& in, const std::string& raw) {
  // The literal name is tried first, with any backquotes stripped. Only when that finds nothing is
  // the raw text evaluated as a term to get the object's name.
  std::string name = raw;
  if (name.size() >= 2 && name.front() == '`' && name.back() == '`') name = name.substr(1, name.size() - 2);
  if (TObjNode* node = GuiStateOf(in).FindObject(name)) return *node;
  return LiveObject(in, EvaluateTerm(in, raw));
}

void Focus(Interp& in, THashNode& word) {
  TObjNode& node = ObjectByFindOrValue(in, Args(in, word).Raw(0));
  QWidget* w = node.Control.data();
  // Forms are raised, activated and focused without the visibility and focus-policy checks that
  // other controls must pass.
  if (node.Kind == okForm) {
    w->raise();
    w->activateWindow();
    w->setFocus();
    return;
  }
  if (!w || !w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus)
    RaiseError("\"%s\"には、注目できません。"_sj, {node.Name});
  w->setFocus(Qt::OtherFocusReason);
}

// A window flag change hides a window: show it again where it was.
void SetStayOnTop(QWidget* w, bool on) {
  // The geometry and visibility are saved before the flag change and restored after it.
  const QRect g = w->geometry();
  const bool visible = w->isVisible();
  w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  w->setGeometry(g);
  if (visible) w->show();
}

void ToFront(Interp& in, THashNode& word) {
  TObjNode& node = LiveObject(in, Unquote(Trim(Args(in, word).Raw(0))));
  // A form becomes stay-on-top. Any other control is raised only among its siblings.
  if (node.Kind == okForm)
    SetStayOnTop(node.Control, true);
  else if (node.Control)
    node.Control->raise();
}

void ToBack(Interp& in, THashNode& word) {
  TObjNode& node = LiveObject(in, Unquote(Trim(Args(in, word).Raw(0))));
  // A form loses stay-on-top and is then also lowered, while ToFront does not raise a form after
  // setting stay-on-top.
  if (node.Kind == okForm) SetStayOnTop(node.Control, false);
  if (node.Control) node.Control->lower();
}

TObjNode& RequireForm(Interp& in, THashNode& word) {
  THashNode* w = &IdentifiedWord(in, Unquote(Args(in, word).Raw(0)));
  TObjNode* node = w->Kind == kObject ? GuiStateOf(in).ObjectAt(w->Id) : nullptr;
  if (!node || node->Kind != okForm)
    RaiseError("オブジェクト\"%s\"は、\"%s\"ではありません。"_sj, {w->Name, "フォーム"_sj});
  return *node;
}

void FormMaximize(Interp& in, THashNode& word) { RequireForm(in, word).Control->setWindowState(Qt::WindowMaximized); }
void FormMinimize(Interp& in, THashNode& word) { RequireForm(in, word).Control->setWindowState(Qt::WindowMinimized); }
void FormNormal(Interp& in, THashNode& word) { RequireForm(in, word).Control->setWindowState(Qt::WindowNoState); }

void Centre(Interp& in, THashNode& word) {
  // Forms are centred on the screen. A child is centred in its parent only when that parent is a
  // panel, a form or 母艦's client area, and is otherwise left where it is. A 100x50 child in a
  // 400x300 panel moves to (150,125).
  TObjNode& node = LiveObject(in, Unquote(Trim(Args(in, word).Raw(0))));
  QWidget* w = node.Control.data();
  if (!w) return;
  if (node.Kind == okForm) {
    CentreOnScreen(w);
    return;
  }
  QWidget* parent = w->parentWidget();
  if (!parent) return;
  // Panels by their outer size, forms and the main window by their client size.
  QSize outer = parent->size();
  if (!dynamic_cast<PanelBox*>(parent) && !dynamic_cast<FormWindow*>(parent) && parent != MainForm().Client()) return;
  w->move((outer.width() - w->width()) / 2, (outer.height() - w->height()) / 2);
}

// The name as scripts write it, for messages (the record keeps the stem).
// Both arguments are taken off the stack before anything can fail.
void Reparent(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string& wordName = a.WordName();
  const std::string targetName = Unquote(Trim(a.Raw(1)));
  const std::string movingName = Unquote(Trim(a.Raw(0)));
  // A name that is not found gives the general argument error. A name found but not an object
  // gives its own error. MoveInto receives the word name for its messages.
  THashNode* target = FindWord(in, targetName);
  THashNode* moving = FindWord(in, movingName);
  if (!target || !moving) RaiseError("\"%s\"命令の引数に誤りがあります。"_sj, {wordName});
  if (target->Kind != kObject) RaiseError("\"%s\"は、オブジェクトではありません。"_sj, {target->Name});
  if (moving->Kind != kObject) RaiseError("\"%s\"は、オブジェクトではありません。"_sj, {moving->Name});
  GuiState& gui = GuiStateOf(in);
  TObjNode* to = gui.ObjectAt(target->Id);
  TObjNode* obj = gui.ObjectAt(moving->Id);
  if (!to || !obj) RaiseError("\"%s\"命令の引数に誤りがあります。"_sj, {wordName});
  MoveInto(in, *obj, *to, wordName);
}

void RoundCorners(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string name = Unquote(Trim(a.Raw(1)));
  // The number argument is clamped by ClampSize and then halved for each corner. For example, 20
  // gives corners of radius 10.
  const int radius = ClampSize(a.Number(0));
  THashNode* w = FindWord(in, name);
  TObjNode* node = w && w->Kind == kObject ? GuiStateOf(in).ObjectAt(w->Id) : nullptr;
  if (!node || !node->Control || node->Kind == okMenu || node->Kind == okPopup)
    RaiseError("\"%s\"命令の引数に誤りがあります。"_sj, {a.WordName()});
  QWidget* c = node->Control;
  QPainterPath path;
  path.addRoundedRect(QRectF(c->rect()), radius / 2.0, radius / 2.0);
  // The mask is built from the rounded outline turned into an integer polygon.
  c->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

// ---- window messages ----

// The messages scripts send, emulated on the objects themselves: the
// variable named as lparam is read or filled directly (never its address).
enum WindowMessage : int64_t {
  // Only these standard Windows message numbers do anything. Any other number still succeeds and
  // returns 0.
  WM_SETTEXT = 0x000C,
  WM_GETTEXT = 0x000D,
  WM_GETTEXTLENGTH = 0x000E,
  WM_CLOSE = 0x0010,
  EM_SETSEL = 0x00B1,
  EM_GETLINECOUNT = 0x00BA,
  CB_GETCOUNT = 0x0146,
  LB_GETCOUNT = 0x018B,
};

int64_t IntegerOr0(const std::string& text) {
  // Text that does not parse as an integer gives 0.
  int64_t n;
  return ParseIntegerText(Trim(text), n) ? n : 0;
}

void SendMessage(Interp& in, THashNode& word) {
  Args a(in, word);
  // The text is "message,wparam,lparam" in half-width form. It is split at the first two commas
  // only, so the lparam keeps any later commas. Missing parts become empty and read as 0.
  const std::string text = ToHalfWidthText(a.Text(1));
  const std::string name = Unquote(Trim(a.Raw(0)));
  TObjNode* node = GuiStateOf(in).FindObject(name);
  if (!node) RaiseError("オブジェクト\"%s\"が特定できません。"_sj, {name});
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (int k = 0; k < 2; ++k) {
    std::size_t comma = text.find(',', from);
    if (comma == std::string::npos) break;
    parts.push_back(text.substr(from, comma - from));
    from = comma + 1;
  }
  parts.push_back(text.substr(from));
  parts.resize(3);
  const int64_t message = IntegerOr0(parts[0]);
  const int64_t wparam = IntegerOr0(parts[1]);
  const std::string lp = Trim(parts[2]);
  if (message < 0 || !node->Control || node->Kind == okMenu || node->Kind == okPopup)
    RaiseError("\"%s\"命令の引数に誤りがあります。"_sj, {word.Name});
  THashNode* var = nullptr;
  // An lparam that does not start with '$' or a digit names a variable. If no such word exists, a
  // local variable is made.
  if (!lp.empty() && lp[0] != '$' && !(lp[0] >= '0' && lp[0] <= '9')) {
    var = FindWord(in, lp);
    if (!var) var = &AddLocalWord(in, std::make_unique<THashNode>(lp, kVariable));
  }
  const std::string& object = node->Name;
  auto textOf = [&] { return ReadProperty(in, object, "テキスト"_sj); };
  auto lineCount = [&] {
    std::vector<std::string> lines;
    SplitLines(textOf(), lines);
    // Empty text still counts as one line.
    return static_cast<int64_t>(std::max<std::size_t>(lines.size(), 1));
  };
  int64_t result = 0;
  switch (message) {
    case WM_SETTEXT:
      if (var) WriteProperty(in, object, "テキスト"_sj, QuoteValue(var->Value));
      result = 1;
      break;
    case WM_GETTEXT:
      // wparam is read as a buffer size that includes a terminator. At most wparam-1 bytes are
      // kept, and the cut moves back to a character boundary. With wparam 5 and "abcdefg" the
      // result is "abcd" and 4.
      if (var && wparam > 0) {
        std::string t = textOf();
        t = t.substr(
            0, CharSafeCut(t, static_cast<std::size_t>(std::min<int64_t>(wparam - 1, static_cast<int64_t>(t.size())))));
        var->Value = t;
        var->Tag = "s";
        result = static_cast<int64_t>(t.size());
      }
      break;
    case WM_GETTEXTLENGTH:
      result = static_cast<int64_t>(textOf().size());
      break;
    case WM_CLOSE:
      node->Control->close();
      break;
    case EM_SETSEL:
      if (node->Kind == okEdit || node->Kind == okMemo || node->Kind == okRichEdit || node->Kind == okTEditor) {
        // The end comes from the variable's value or from the lparam number. With wparam 2 and
        // lparam 7, the selection starts at 2 and is 5 long. Negative values are clamped to 0.
        const int64_t end = var ? IntegerOr0(var->Value) : IntegerOr0(lp);
        WriteProperty(in, object, "選択位置"_sj, IntText(std::max<int64_t>(wparam, 0)));
        WriteProperty(in, object, "選択文字数"_sj, IntText(std::max<int64_t>(end - wparam, 0)));
      }
      break;
    case EM_GETLINECOUNT:
      if (node->Kind == okEdit || node->Kind == okMemo || node->Kind == okRichEdit || node->Kind == okTEditor)
        result = lineCount();
      break;
    case LB_GETCOUNT:
    case CB_GETCOUNT:
      // Only lists answer the list message and only combos answer the combo message. Each counts
      // the lines of its items.
      if (node->Kind == (message == LB_GETCOUNT ? okList : okCombo)) {
        std::vector<std::string> items;
        SplitLines(ReadProperty(in, object, "アイテム"_sj), items);
        result = static_cast<int64_t>(items.size());
      }
      break;
    default:
      break;
  }
  // Every message, handled or not, sets a number result, which is 0 unless a case above set one.
  SetResultNumber(in, static_cast<Num>(result));
}

void SpecifyWord(Interp& in, THashNode& word) {
  // A word of any kind, not only an object, becomes その.
  const std::string name = Args(in, word).Text(0);
  THashNode* w = FindWord(in, name);
  if (!w) RaiseError("オブジェクト\"%s\"は、作成されていません。"_sj, {name});
  SetSono(in, *w);
}

// ---- the main window ----

TObjNode& Ship(Interp& in) { return *GuiStateOf(in).ObjectAt(0); }

// Hidden once however often it is hidden, so that one call shows it again.
void ShowMouseCursor(bool on) {
  // Only the topmost override cursor is checked, so the blank cursor is pushed at most once and
  // one restore removes it.
  const QCursor* top = QGuiApplication::overrideCursor();
  const bool hidden = top && top->shape() == Qt::BlankCursor;
  if (on && hidden)
    QGuiApplication::restoreOverrideCursor();
  else if (!on && !hidden)
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
}

void ShipShow(Interp& in, THashNode&) {
  HostOf(in).ShowMainWindow();
  MainForm().show();
}

void ShipMaximize(Interp&, THashNode&) { MainForm().setWindowState(Qt::WindowMaximized); }

void ShipMinimize(Interp& in, THashNode&) {
  // The window state is reset and style 2 applied before minimizing.
  MainForm().setWindowState(Qt::WindowNoState);
  SetFormStyle(Ship(in), 2);
  MainForm().setWindowState(Qt::WindowMinimized);
}

void ShipNormal(Interp& in, THashNode&) {
  TfrmMoru& m = MainForm();
  // This undoes what ShipFullScreen and ShowCursor can leave behind: the hidden cursor,
  // stay-on-top and style 0.
  m.setWindowState(Qt::WindowNoState);
  ShowMouseCursor(true);
  SetStayOnTop(&m, false);
  SetFormStyle(Ship(in), 2);
}

// The outer window at the screen's corner: X and Y read 0 whatever frame
// the platform draws.
void ShipFullScreen(Interp& in, THashNode&) {
  TfrmMoru& m = MainForm();
  // Style 0 is applied and stay-on-top set before the window is sized to the whole primary screen.
  SetFormStyle(Ship(in), 0);
  SetStayOnTop(&m, true);
  const QRect screen = ScreenRect();
  m.resize(screen.size());
  m.move(screen.topLeft());
}

void ShipStyle(Interp& in, THashNode& word) { SetFormStyle(Ship(in), Args(in, word).Int(0)); }

void ShowCursor(Interp& in, THashNode& word) {
  // A nonzero number shows the cursor. The same flag also turns input-method input on 母艦 on or
  // off.
  const bool on = Args(in, word).Number(0) != 0;
  ShowMouseCursor(on);
  MainForm().setAttribute(Qt::WA_InputMethodEnabled, on);
}

const WordDef kWords[] = {
    {"作成"_sj, Create},
    {"作る"_sj, Make},
    {"設定"_sj, SetProperty},
    {"得る"_sj, GetProperty},
    {"オブジェクト破壊"_sj, DestroyOne},
    {"オブジェクト全破壊"_sj, DestroyAll},
    {"注目"_sj, Focus},
    {"最前面"_sj, ToFront},
    {"最背面"_sj, ToBack},
    {"最大化"_sj, FormMaximize},
    {"最小化"_sj, FormMinimize},
    {"フォーム元のサイズ"_sj, FormNormal},
    {"中央へ移動"_sj, Centre},
    {"乗せ換える"_sj, Reparent},
    {"オブジェクト丸く"_sj, RoundCorners},
    {"その単語に特定"_sj, SpecifyWord},
    {"メッセージ送信"_sj, SendMessage},
    {"母艦浮上"_sj, ShipShow},
    {"母艦最大化"_sj, ShipMaximize},
    {"母艦最小化"_sj, ShipMinimize},
    {"母艦元のサイズ"_sj, ShipNormal},
    {"母艦全画面化"_sj, ShipFullScreen},
    {"母艦スタイル設定"_sj, ShipStyle},
    {"カーソル表示"_sj, ShowCursor},
};

}  // namespace

const WordFamily kObjectFamily{"gui objects", kWords, kNoState, kActsOutside, kNeedsWindowSystem};

}  // namespace moruka
