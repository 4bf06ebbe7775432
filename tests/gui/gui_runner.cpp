// The GUI test runner: runs one script in the GUI host on Qt's offscreen
// platform, then applies the actions written in the script as lines
// "'@ action object arguments…" (comments to the script itself) to the
// objects by name through QTest, and compares everything the script showed
// (messages and 表示, one line each, then the error log if the run failed)
// with the .out file beside the script.
//
// Actions (x, y in the object's pixels; buttons left, right, middle;
// modifiers shift, ctrl, alt):
//   click OBJ [x y] [mods]     dblclick OBJ [x y] [mods]
//   press OBJ x y button [mods]   release OBJ x y button [mods]   move OBJ x y [button] [mods]
//   key OBJ KEY [mods]  (KEY: a Qt key name without "Key_", e.g. A, F5, Return)
//   type OBJ TEXT   drop OBJ FILE…   resize OBJ W H   close OBJ   wait MS
//   enter OBJ / leave OBJ  (the mouse comes over the object, or leaves it)
//   link OBJ URL  (a click on a link of a ブラウザ part)
//   context OBJ [x y]  (the context-menu request of a right click)
//   menu OBJ  (a メニュー item chosen with the mouse: its menu bar item or
//              popup is opened first, then the item clicked)
//   dlgset NAME VALUE / dlgclick NAME  (a field or button, by object name,
//              of the dialog a word opened)
//   at MS ACTION…  (applied MS after the run starts, while the script runs:
//                   events during 待つ)
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDropEvent>
#include <QEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaEnum>
#include <QMimeData>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/families.h"
#include "core/interp.h"
#include "gui/host/clipboard.h"
#include "gui/host/gui_families.h"
#include "gui/host/main_window.h"
#include "gui/host/qt_host.h"
#include "gui/objects/object_model.h"
#include "gui/objects/properties.h"
#include "gui/objects/widgets.h"
#include "packaging/bundle.h"
#include "platform/encoding.h"
#include "words/vocabulary.h"

namespace moruka {
namespace {

// The GUI host with every message and output written to one transcript.
class TranscriptHost : public QtHost {
 public:
  TranscriptHost(TfrmMoru& w, std::string& out) : QtHost(w), window_(w), out_(out) {}
  void ShowMessage(const std::string& text) override { Line(text); }
  void Output(const std::string& text) override {
    Line(text);
    QtHost::Output(text);
  }
  bool AskYesNo(const std::string& text, const std::string&) override {
    Line(text);
    return false;
  }
  YesNoCancel AskYesNoCancel(const std::string& text, const std::string&) override {
    Line(text);
    return YesNoCancel::Cancel;
  }
  bool AskLine(const std::string& prompt, const std::string&, std::string&) override {
    Line(prompt);
    return false;
  }
  ErrorChoice ShowErrorDialog(const std::string& log, bool) override {
    Line(log);
    return ErrorChoice::Stop;
  }
  void ShowMainWindow() override { window_.show(); }

 private:
  void Line(const std::string& sjis) {
    std::string t = Utf8FromSjis(sjis);
    std::string clean;
    for (std::size_t i = 0; i < t.size(); ++i)
      if (!(t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')) clean += t[i];
    out_ += clean;
    if (clean.empty() || clean.back() != '\n') out_ += '\n';
  }
  TfrmMoru& window_;
  std::string& out_;
};

Qt::KeyboardModifiers Modifiers(const std::vector<std::string>& words) {
  Qt::KeyboardModifiers m;
  for (const std::string& w : words) {
    if (w == "shift") m |= Qt::ShiftModifier;
    if (w == "ctrl") m |= Qt::ControlModifier;
    if (w == "alt") m |= Qt::AltModifier;
  }
  return m;
}

Qt::MouseButton Button(const std::string& w) {
  if (w == "right") return Qt::RightButton;
  if (w == "middle") return Qt::MiddleButton;
  return Qt::LeftButton;
}

// Where an object receives the mouse: a scroll area's viewport, a form's image.
QWidget* MouseTarget(TObjNode& node) {
  QWidget* w = node.Control.data();
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area->viewport();
  if (auto* form = dynamic_cast<FormWindow*>(w)) return form->Image();
  if (auto* ship = dynamic_cast<TfrmMoru*>(w)) return ship->Client();
  return w;
}

void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods) {
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, mods);
  QApplication::sendEvent(w, &e);
}

// Opens the menus down to an item as a user does, then clicks the item.
bool ChooseMenuItem(QAction* action) {
  QWidget* holder = nullptr;
  for (QObject* o : action->associatedObjects())
    if (qobject_cast<QMenuBar*>(o))
      holder = static_cast<QWidget*>(o);  // (not its overflow menu)
    else if (qobject_cast<QMenu*>(o) && o != action->menu() && !qobject_cast<QMenuBar*>(o->parent()) && !holder)
      holder = static_cast<QWidget*>(o);
  if (!holder) return false;
  if (auto* bar = qobject_cast<QMenuBar*>(holder)) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
    return true;
  }
  auto* menu = static_cast<QMenu*>(holder);
  if (!menu->isVisible()) {
    if (auto* owner = dynamic_cast<MenuItemBox*>(menu->parent()))
      ChooseMenuItem(owner->Action());
    else
      menu->popup(QPoint(0, 0));
    QCoreApplication::processEvents();
  }

  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
  return true;
}

// A child of the open dialog by object name.
QWidget* DialogChild(const std::string& name) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(top); d && d->isVisible())
      if (auto* w = d->findChild<QWidget*>(QString::fromStdString(name))) return w;
  return nullptr;
}

class Runner {
 public:
  Runner(Interp& in, std::string& out) : in_(in), out_(out) {}

  bool Apply(const std::string& line) {
    std::istringstream ss(line);
    std::string action, name;
    ss >> action;
    if (action == "wait") {
      int ms = 0;
      ss >> ms;
      QTest::qWait(ms);
      return true;
    }
    ss >> name;
    if (action == "dlgset" || action == "dlgclick") {
      QWidget* w = DialogChild(name);
      std::string value;
      std::getline(ss, value);
      value = value.empty() ? value : value.substr(1);
      if (!w)
        out_ += "(runner: no dialog field " + name + ")\n";
      else if (action == "dlgclick")
        QTest::mouseClick(w, Qt::LeftButton);
      else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(QString::fromStdString(value));
      else if (auto* n = qobject_cast<QSpinBox*>(w))
        n->setValue(std::atoi(value.c_str()));
      else if (auto* c = qobject_cast<QCheckBox*>(w))
        c->setChecked(value == "1");
      QCoreApplication::processEvents();
      return w != nullptr;
    }
    std::vector<std::string> rest;
    for (std::string w; ss >> w;) rest.push_back(w);
    TObjNode* node = GuiStateOf(in_).FindObject(SjisFromUtf8(name));
    if (!node || !node->Control) {
      out_ += "(runner: no object " + name + ")\n";
      return false;
    }
    QWidget* w = node->Control.data();
    QWidget* target = MouseTarget(*node);
    auto number = [&](std::size_t i, int def) { return i < rest.size() ? std::atoi(rest[i].c_str()) : def; };
    const bool hasPoint = rest.size() >= 2 && std::isdigit(static_cast<unsigned char>(rest[0][0]));
    QCoreApplication::sendPostedEvents();  // children shown and placed first
    QPoint at = hasPoint ? QPoint(number(0, 0), number(1, 0)) : QPoint(target->width() / 2, target->height() / 2);
    // The mouse reaches the deepest widget under it, as a user's does (a
    // radio button inside its group, a page inside a tab part).
    if (QWidget* hit = target->childAt(at); hit && action != "drop") {
      at = hit->mapFrom(target, at);
      target = hit;
    }
    const Qt::KeyboardModifiers mods = Modifiers(rest);
    if (action == "click") {
      QTest::mouseClick(target, Qt::LeftButton, mods, at);
    } else if (action == "dblclick") {
      SendMouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
      SendMouse(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
      SendMouse(target, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, mods);
      SendMouse(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
    } else if (action == "press" || action == "release" || action == "move") {
      Qt::MouseButton b = rest.size() > 2 && rest[2] != "shift" && rest[2] != "ctrl" && rest[2] != "alt"
                              ? Button(rest[2])
                              : Qt::NoButton;
      if (action == "press")
        SendMouse(target, QEvent::MouseButtonPress, at, b ? b : Qt::LeftButton, b ? b : Qt::LeftButton, mods);
      else if (action == "release")
        SendMouse(target, QEvent::MouseButtonRelease, at, b ? b : Qt::LeftButton, Qt::NoButton, mods);
      else
        SendMouse(target, QEvent::MouseMove, at, Qt::NoButton, b, mods);
    } else if (action == "key") {
      std::string keyName = rest.empty() ? std::string() : rest[0];
      bool ok = false;
      int key = QMetaEnum::fromType<Qt::Key>().keyToValue(("Key_" + keyName).c_str(), &ok);
      if (!ok) {
        out_ += "(runner: no key " + keyName + ")\n";
        return false;
      }
      // Keys go to the focused control of the active window, as a user's do.
      QApplication::setActiveWindow(w->window());
      w->setFocus();
      QTest::keyClick(w, static_cast<Qt::Key>(key), mods);
    } else if (action == "type") {
      std::string text = line.substr(line.find(name) + name.size());
      while (!text.empty() && text[0] == ' ') text.erase(0, 1);
      QApplication::setActiveWindow(w->window());
      w->setFocus();
      QTest::keyClicks(w, QString::fromStdString(text));
    } else if (action == "enter") {
      QEnterEvent enter(QPointF(at), QPointF(w->mapToGlobal(at)), QPointF(w->mapToGlobal(at)));
      QApplication::sendEvent(w, &enter);
    } else if (action == "leave") {
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(w, &leave);
    } else if (action == "drop") {
      auto* data = new QMimeData();
      QList<QUrl> urls;
      for (const std::string& f : rest) urls << QUrl::fromLocalFile(QString::fromStdString(f));
      data->setUrls(urls);
      QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(target, &enter);
      QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(target, &drop);
      delete data;
    } else if (action == "link") {
      // A click on a link of a ブラウザ part.
      auto* b = qobject_cast<QTextBrowser*>(w);
      const QUrl url = b && !rest.empty() ? b->source().resolved(QUrl(QString::fromStdString(rest[0]))) : QUrl();
      if (b) QMetaObject::invokeMethod(b, "anchorClicked", Q_ARG(QUrl, url));
    } else if (action == "context") {
      QContextMenuEvent e(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
      QApplication::sendEvent(target, &e);
      QCoreApplication::processEvents();
      if (!QApplication::activePopupWidget()) out_ += "(runner: no menu opened)\n";
    } else if (action == "menu") {
      auto* item = dynamic_cast<MenuItemBox*>(w);
      // Menus the user left open close, except the popup a right click opened.
      auto* holder = item ? qobject_cast<QMenu*>(item->Action()->associatedObjects().value(0)) : nullptr;
      while (QWidget* open = QApplication::activePopupWidget()) {
        if (open == holder) break;
        open->close();
      }
      if (!item || !ChooseMenuItem(item->Action())) out_ += "(runner: no menu " + name + ")\n";
    } else if (action == "resize") {
      w->resize(number(0, w->width()), number(1, w->height()));
    } else if (action == "close") {
      w->close();
    } else {
      out_ += "(runner: unknown action " + action + ")\n";
      return false;
    }
    QCoreApplication::processEvents();
    return true;
  }

 private:
  Interp& in_;
  std::string& out_;
};

}  // namespace
}  // namespace moruka

std::vector<const moruka::WordFamily*> RunnerFamilies() {
  std::vector<const moruka::WordFamily*> list;
  for (const moruka::WordFamily* f : moruka::StandardFamilies()) list.push_back(f);
  for (const moruka::WordFamily* f : moruka::GuiFamilies()) list.push_back(f);
  return list;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gui_runner case.mrk\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Absolute: the run moves the working folder to the script's.
  char* real = realpath(argv[1], nullptr);
  const std::string script = real ? real : argv[1];
  std::free(real);
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
  });
  const std::vector<const moruka::WordFamily*> families = RunnerFamilies();
  const moruka::Vocabulary vocabulary(families);
  QApplication app(argc, argv);
  std::string out;
  int status = 0;
  {
    moruka::TfrmMoru window;
    moruka::TranscriptHost host(window, out);
    moruka::Interp in({.host = host,
                       .words = &vocabulary,
                       .objects = &moruka::GuiObjectAccess(),
                       .clipboard = &moruka::GuiClipboard(),
                       .bundles = &moruka::BundleRoad()});
    window.SetCloseHook([&in] { return in.QueryClose(); });
    moruka::KeepWindowsResponsive(in);
    moruka::StartOptions so;
    so.args = {moruka::SjisFromUtf8(script)};
    in.ChooseProgram(so);
    std::vector<std::string> actions;
    std::ifstream f(script);
    for (std::string line; std::getline(f, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("'@ ", 0) == 0) actions.push_back(line.substr(3));
    }
    moruka::Runner runner(in, out);
    // Timed actions reach the script while it runs.
    for (const std::string& a : actions) {
      if (a.rfind("at ", 0) != 0) continue;
      std::istringstream ss(a.substr(3));
      int ms = 0;
      ss >> ms;
      std::string rest;
      std::getline(ss, rest);
      QTimer::singleShot(ms, [&runner, rest] { runner.Apply(rest.substr(rest.find_first_not_of(' '))); });
    }
    in.StartRoutine();
    // The other actions, in the order written, once the script waits.
    for (const std::string& a : actions) {
      if (in.StopRequested) break;
      if (a.rfind("at ", 0) != 0) runner.Apply(a);
    }
    QCoreApplication::processEvents();
    status = in.ExitStatus;
  }
  std::string expectedPath = script.substr(0, script.size() - 4) + ".out";
  std::ifstream e(expectedPath, std::ios::binary);
  std::stringstream expected;
  expected << e.rdbuf();
  if (out == expected.str()) return 0;
  std::printf("--- expected (%s)\n%s--- got (exit status %d)\n%s", expectedPath.c_str(), expected.str().c_str(), status,
              out.c_str());
  return 1;
}
