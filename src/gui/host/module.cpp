// The GUI library's entry point: the Qt application and main window, the GUI
// host, the pumps and the snapshot, behind the Qt-free GuiModule.
#include "gui/host/module.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "core/clipboard.h"
#include "core/host_api.h"
#include "debugger/debugger.h"
#include "gui/host/application.h"
#include "gui/host/clipboard.h"
#include "gui/host/font_spec.h"
#include "gui/host/gui_families.h"
#include "gui/host/main_window.h"
#include "gui/host/qt_host.h"
#include "gui/host/text_output.h"
#include "gui/objects/properties.h"
#include "net/dde_transport.h"
#include "words/system/machine_info.h"

namespace moruka {

namespace {

unsigned ColourRef(const QColor& c) {
  return static_cast<unsigned>(c.red()) | (static_cast<unsigned>(c.green()) << 8) |
         (static_cast<unsigned>(c.blue()) << 16);
}

// The desktop's size and colours, for the system variables.
void FillMachineInfo() {
  MachineInfo& m = Machine();
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    m.screenWidth = s->geometry().width();
    m.screenHeight = s->geometry().height();
  }
  QPalette p = QGuiApplication::palette();
  m.colours = {ColourRef(p.color(QPalette::Button)), ColourRef(p.color(QPalette::Window)),
               ColourRef(p.color(QPalette::Active, QPalette::Highlight)),
               ColourRef(p.color(QPalette::Inactive, QPalette::Highlight)), ColourRef(p.color(QPalette::Highlight))};
}

// Qt's own notes (missing runtime folder, offscreen limits) are not the
// script's output; they are shown only when MORUKA_QT_DEBUG is set.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& msg) {
  if (type == QtFatalMsg || std::getenv("MORUKA_QT_DEBUG")) std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
}

// Qt's platform, chosen so that Qt never aborts for want of a display: the
// console runs offscreen; a window goes to X11 or Wayland as the session
// offers; whatever was asked for falls back to offscreen (then the run
// continues in the console). The application is made on it; the
// environment keeps the user's own value for the programs a script starts.
std::string ChoosePlatform(bool console) {
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  std::string platform;
  if (chosen && *chosen)
    platform = chosen;
  else if (console)
    platform = "offscreen";
  else
    platform = std::getenv("DISPLAY") ? "xcb" : "wayland";
  if (platform != "offscreen" && platform.find(';') == std::string::npos) platform += ";offscreen";
  return platform;
}

class QtModule : public GuiModule {
 public:
  std::span<const WordFamily* const> Families() override { return GuiFamilies(); }
  ObjectAccess& Objects() override { return GuiObjectAccess(); }
  TextClipboard& Clipboard() override { return GuiClipboard(); }
  DdeEndpoint& Dde() override { return DdeTransport(); }

  void Begin(int& argc, char** argv, bool console, Interp* const* running) override {
    qInstallMessageHandler(QuietQtMessages);
    app_.emplace(argc, argv, ChoosePlatform(console), [running](TfrmMoru& window) {
      window.SetCloseHook([running] { return !*running || QueryClose(**running); });
      // What 表示 wrote in the console before now goes on the new window.
      if (*running) DrawKeptShownTexts(**running);
    });
  }
  void Ensure() override { app_->Ensure(); }
  bool Started() const override { return app_ && app_->Started(); }
  void EnsureApplication() override { app_->EnsureApplication(); }
  bool EventLoopRuns() const override { return app_ && app_->Running(); }
  bool OpenDisplay() override {
    app_->Ensure();
    if (!WindowsAreSeen()) return false;
    FillMachineInfo();
    return true;
  }
  std::unique_ptr<Host> MakeWindowHost() override { return std::make_unique<QtHost>(app_->Window()); }
  std::unique_ptr<DebugFace> MakeDebugFace(Host& windowHost) override {
    return static_cast<QtHost&>(windowHost).MakeDebugFace();
  }
  void ShowWindow() override { app_->ShowWindow(); }
  void DrawShownText(Interp& in, const std::string& text) override { moruka::DrawShownText(in, text); }
  FontChoice ResolveFont(const std::string& spec) override {
    app_->Ensure();
    return ResolveFontSpec(spec);
  }
  void Pump(GuiPump how) override {
    if (!GuiRunning()) return;
    switch (how) {
      case GuiPump::kBusy:
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        break;
      case GuiPump::kAll:
        QCoreApplication::processEvents();
        break;
      case GuiPump::kWaitBriefly:
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        break;
    }
  }
  void RunEveryTick(std::function<void()> work) override {
    app_->EnsureApplication();
    tick_ = std::make_unique<QTimer>();
    QObject::connect(tick_.get(), &QTimer::timeout, [work = std::move(work)] {
      try {
        work();
      } catch (...) {
        // Nothing crosses Qt's event loop.
      }
    });
    tick_->start(50);
  }
  void Exec() override { QApplication::exec(); }
  bool SaveSnapshot(const std::string& path) override {
    return app_->Window().SaveSnapshot(QString::fromStdString(path));
  }
  void End() override {
    tick_.reset();
    app_.reset();
  }

 private:
  std::optional<GuiApplication> app_;
  std::unique_ptr<QTimer> tick_;
};

}  // namespace

}  // namespace moruka

extern "C" moruka::GuiModule* moruka_gui_module() {
  static moruka::QtModule module;
  return &module;
}
