// moruka: runs a Moruka script in a window (the GUI host) or in the console.
//
// Our own options start with two dashes and are taken off the command line
// before the runtime's options, so scripts never see them.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/families.h"
#include "app/word_list.h"
#include "core/interp.h"
#include "core/sjis.h"
#include "gui/application.h"
#include "gui/font_spec.h"
#include "gui/gui_families.h"
#include "gui/main_window.h"
#include "gui/qt_host.h"
#include "gui/text_output.h"
#include "packaging/bundle.h"
#include "platform/console_host.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "words/machine_info.h"
#include "words/vocabulary.h"

namespace {

struct AppOptions {
  bool console = false;
  bool prepared = false;
  bool words = false;
  bool help = false;
  bool version = false;
  long long maxSteps = -1;
  std::string snapshot;
  std::vector<std::string> rest;  // the runtime's own arguments
};

const char* kUsage =
    "使い方: moruka [--console] [--prepared] [--words] [--max-steps N] [--snapshot FILE.png]\n"
    "              [-debug|-linestop|-runtime FILE|-run|-resource FILE|-security low|mid|high]\n"
    "              [script.mrk] [script arguments]\n"
    "  --console      run without a window: messages go to standard output\n"
    "  --prepared     print the prepared text of the script instead of running it\n"
    "  --words        list every built-in word and whether it is built yet\n"
    "  --max-steps N  end the run after N steps\n"
    "  --snapshot F   write the main window's client area to F (PNG) when the run ends\n"
    "  -h, --help, --version\n"
    "The runtime's own options (before the script):\n"
    "  -debug         the error dialog offers debugging\n"
    "  -linestop      stop at each line break (as 改行で実行を止める)\n"
    "  -run           ignore the bundle of a stand-alone executable\n"
    "  -runtime FILE  run the stand-alone executable FILE\n"
    "  -resource FILE read packed files from the container FILE\n"
    "  -security L    the security level: low, mid or high\n";

// A whole number of steps, or false.
bool ParseCount(const char* text, long long& out) {
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != 0 || v < 0) return false;
  out = v;
  return true;
}

bool Refuse(const std::string& message) {
  std::fprintf(stderr, "moruka: %s\n%s", message.c_str(), kUsage);
  return false;
}

// The runtime's own options before the script: their values are checked here
// so a mistyped one is reported, not silently ignored.
bool CheckRuntimeOptions(const std::vector<std::string>& rest) {
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const std::string& a = rest[i];
    if (a.empty() || a[0] != '-') return true;  // the script: the rest is its own
    bool takesValue = a == "-security" || a == "-runtime" || a == "-resource";
    if (!takesValue) continue;
    if (i + 1 >= rest.size()) return Refuse(a + " needs a value");
    if (a == "-security") {
      std::string v = rest[i + 1];
      for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (v != "low" && v != "mid" && v != "high") return Refuse("-security takes low, mid or high, not " + rest[i + 1]);
    }
    ++i;
  }
  return true;
}

bool ParseOptions(int argc, char** argv, AppOptions& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (!o.rest.empty()) {
      o.rest.push_back(a);
      continue;
    }
    if (a == "--console") o.console = true;
    else if (a == "--prepared") o.prepared = true;
    else if (a == "--words") o.words = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--max-steps") {
      if (i + 1 >= argc || !ParseCount(argv[i + 1], o.maxSteps))
        return Refuse("--max-steps needs a whole number of steps");
      ++i;
    } else if (a == "--snapshot") {
      if (i + 1 >= argc) return Refuse("--snapshot needs a file name");
      o.snapshot = argv[++i];
    }
    else if (a.rfind("--", 0) == 0) {
      std::fprintf(stderr, "moruka: unknown option %s\n%s", a.c_str(), kUsage);
      return false;
    } else {
      o.rest.push_back(a);
      // Runtime options may come before the script; keep collecting ours only up to the first runtime argument.
    }
  }
  return true;
}

std::string ExePath(const char* argv0) {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) {
    buf[n] = 0;
    return buf;
  }
  return argv0;
}

// Nested runs recurse in C++; give the main thread a roomy stack.
void RaiseStackLimit() {
  struct rlimit rl;
  if (getrlimit(RLIMIT_STACK, &rl) != 0) return;
  const rlim_t want = 512ull * 1024 * 1024;
  if (rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < want) {
    rl.rlim_cur = (rl.rlim_max == RLIM_INFINITY || rl.rlim_max >= want) ? want : rl.rlim_max;
    setrlimit(RLIMIT_STACK, &rl);
  }
}

unsigned ColourRef(const QColor& c) {
  return static_cast<unsigned>(c.red()) | (static_cast<unsigned>(c.green()) << 8) | (static_cast<unsigned>(c.blue()) << 16);
}

void FillMachineInfo() {
  moruka::MachineInfo& m = moruka::Machine();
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
// continues in the console).
void ChoosePlatform(bool console) {
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  std::string platform;
  if (chosen && *chosen) platform = chosen;
  else if (console) platform = "offscreen";
  else platform = std::getenv("DISPLAY") ? "xcb" : "wayland";
  if (platform != "offscreen" && platform.find(';') == std::string::npos) platform += ";offscreen";
  setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
}

void PumpIfRunning() {
  if (moruka::GuiRunning()) QCoreApplication::processEvents();
}

// The console host. The (offscreen) window system starts at the first word
// that needs it; once it runs, 表示 also draws on the main window, so a
// snapshot of a console run shows it.
class ConsoleWindowHost : public moruka::ConsoleHost {
 public:
  explicit ConsoleWindowHost(moruka::GuiApplication& gui) : ConsoleHost(PumpIfRunning), gui_(gui) {
    SetFontResolver([this](const std::string& spec, moruka::FontChoice& font) {
      gui_.Ensure();
      font = moruka::ResolveFontSpec(spec);
      return true;
    });
  }
  void Output(const std::string& text) override {
    ConsoleHost::Output(text);
    moruka::Interp* in = moruka::Interp::Current();
    if (!in) return;
    if (gui_.Started()) moruka::DrawShownText(*in, text);
    else moruka::KeepShownText(*in, text);
  }
  // Shown on the offscreen platform: objects on it are visible and focusable, as in a window.
  void ShowMainWindow() override { gui_.ShowWindow(); }
  void PrepareWindowSystem() override { gui_.Ensure(); }

 private:
  moruka::GuiApplication& gui_;
};

}  // namespace

// The families this program offers: the words library's, then the GUI's.
std::vector<const moruka::WordFamily*> ProgramFamilies() {
  std::vector<const moruka::WordFamily*> list;
  for (const moruka::WordFamily* f : moruka::StandardFamilies()) list.push_back(f);
  for (const moruka::WordFamily* f : moruka::GuiFamilies()) list.push_back(f);
  return list;
}

int main(int argc, char** argv) {
  const std::vector<const moruka::WordFamily*> families = ProgramFamilies();
  const moruka::Vocabulary vocabulary(families);
  moruka::SetDefaultWordSource(&vocabulary);
  moruka::InstallBundleHooks();
  RaiseStackLimit();
  // A write past the file-size limit is reported as a failed write.
  moruka::IgnoreFileSizeSignal();
  AppOptions opts;
  if (!ParseOptions(argc, argv, opts) || !CheckRuntimeOptions(opts.rest)) return 2;
  if (opts.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (opts.version) {
    std::printf("moruka %s\n", moruka::kVersionText);
    return 0;
  }
  if (opts.words) return moruka::PrintWordList(vocabulary.Routines());

  std::vector<std::string> args;
  // Arguments are bytes like file names: each keeps its bytes through CP932.
  for (const std::string& a : opts.rest) args.push_back(moruka::ScriptPath(a));
  if (opts.prepared) {
    for (const std::string& a : args)
      if (!a.empty() && a[0] != '-') return moruka::PrintPrepared(a);
    std::fputs(kUsage, stderr);
    return 2;
  }

  bool console = opts.console || (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"));
  ChoosePlatform(console);
  qInstallMessageHandler(QuietQtMessages);
  moruka::Interp* running = nullptr;
  moruka::GuiApplication gui(argc, argv, [&running](moruka::TfrmMoru& window) {
    window.SetCloseHook([&running] { return !running || running->QueryClose(); });
    // What 表示 wrote in the console before now goes on the new window.
    if (running) moruka::DrawKeptShownTexts(*running);
  });
  if (!console) {
    gui.Ensure();
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
      const char* display = std::getenv("DISPLAY");
      if (!display) display = std::getenv("WAYLAND_DISPLAY");
      std::fprintf(stderr, "moruka: cannot open display %s; running in the console\n", display ? display : "");
      console = true;
    } else {
      // The desktop's size and colours, for the system variables.
      FillMachineInfo();
    }
  }
  // A snapshot shows everything the run put on the window, 表示 included.
  if (!opts.snapshot.empty()) gui.Ensure();

  std::unique_ptr<moruka::Host> host;
  if (console) host = std::make_unique<ConsoleWindowHost>(gui);
  else host = std::make_unique<moruka::QtHost>(gui.Window());
  moruka::Interp in(*host);
  running = &in;
  // A busy loop still repaints and can be closed; input waits for a pump.
  moruka::KeepWindowsResponsive(in);

  moruka::StartOptions so;
  so.args = args;
  so.exePath = moruka::ScriptPath(ExePath(argv[0]));
  so.maxSteps = opts.maxSteps;
  in.ChooseProgram(so);
  if (!in.HasProgram() && in.ExitStatus == 0) {
    // Nothing to run: no script, no default script, no bundle.
    std::fputs(kUsage, stderr);
    return 2;
  }
  in.StartRoutine();

  if (!console && !in.CloseRequested() && !in.StopRequested && in.HasProgram()) {
    QApplication::exec();
  } else if (console) {
    // 待機 in the console: events run while something can still deliver one.
    while (gui.Started() && in.WaitRequested && !in.CloseRequested() && !in.StopRequested && in.CanDeliverEvents())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (in.CloseRequested() && !in.StopRequested) in.QueryClose();
  }
  // The snapshot is taken however the run ended, before anything is freed.
  if (!opts.snapshot.empty()) gui.Window().SaveSnapshot(QString::fromStdString(opts.snapshot));
  const int status = in.ExitStatus;
  running = nullptr;
  in.LeaveMemoryAtExit();
  return status;
}
