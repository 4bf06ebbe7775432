// moruka: runs a Moruka script in a window (the GUI host) or in the console.
//
// Our own options start with two dashes and are taken off the command line
// before the runtime's options, so scripts never see them.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/check_findings.h"
#include "app/console_debug_face.h"
#include "app/console_host.h"
#include "app/families.h"
#include "app/gui_on_demand.h"
#include "app/interactive.h"
#include "app/preparation_findings.h"
#include "app/word_list.h"
#include "base/sjis.h"
#include "check/run_warnings.h"
#include "core/interp.h"
#include "debugger/dap_server.h"
#include "debugger/editor_link.h"
#include "packaging/bundle.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "words/files/file_text.h"
#include "words/script/kept_shown_text.h"
#include "words/system/machine_info.h"
#include "words/vocabulary.h"
#include "words/word_families.h"

namespace {

struct AppOptions {
  bool console = false;
  bool prepared = false;
  bool check = false;
  bool json = false;
  bool warnings = false;  // -w
  bool lsp = false;
  bool dap = false;
  bool words = false;
  bool help = false;
  bool version = false;
  bool utf8Files = false;  // --files=utf8
  long long maxSteps = -1;
  std::string snapshot;
  std::optional<std::string> program;  // -e TEXT
  bool interactive = false;            // -i
  std::vector<std::string> rest;       // the runtime's own arguments
};

const char* kUsage =
    "使い方: moruka [--console] [--prepared] [--words] [--lsp] [--dap] [--max-steps N] [--files=utf8] [--snapshot "
    "FILE.png] "
    "[-w]\n"
    "       moruka --check [--json] FILE…\n"
    "              [-i] [-e TEXT] [-debug|-linestop|-runtime FILE|-run|-resource FILE|-security low|mid|high]\n"
    "              [script.mrk | -] [script arguments]\n"
    "  --console      run without a window: messages go to standard output\n"
    "  --prepared     print the prepared text of the script instead of running it\n"
    "  --check FILE…  read the scripts without running them and print what looks like a\n"
    "                 mistake as file:line:column: warning: …; exit status 1 when any\n"
    "  --json         with --check: the findings as a JSON array\n"
    "  -w             warn on standard error, as the run reaches it, of what --check finds\n"
    "                 and of a UTF-8 file read while files are Shift_JIS\n"
    "  --words        list every built-in word and whether it is built yet\n"
    "  --lsp          serve the Language Server Protocol on standard input and output\n"
    "  --dap          serve the Debug Adapter Protocol on standard input and output: the\n"
    "                 client's launch request names the script\n"
    "  --max-steps N  end the run after N steps\n"
    "  --files=utf8   text files are UTF-8 (read, written and appended), not Shift_JIS;\n"
    "                 a first line \"' moruka: files=utf8\" in the script asks the same\n"
    "  --snapshot F   write the main window's client area to F (PNG) when the run ends\n"
    "  -i             read sentences and blocks one at a time and run each (after the\n"
    "                 script, if one is named); それ shows after each as \"= value\"\n"
    "  -e TEXT        run TEXT as the program (named \"-e\"); what follows the runtime's\n"
    "                 options is the script's arguments\n"
    "  -              as the script name: read the program from standard input\n"
    "  A first line starting with \"#!\" reads as an empty line.\n"
    "  -h, --help, --version\n"
    "The runtime's own options (before the script):\n"
    "  -debug         the error dialog offers debugging (in the console: c, q or d after an error)\n"
    "  -linestop      stop at each line break (as 改行で実行を止める); in the console h lists the commands\n"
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

// A runtime option (not "-", which names standard input as the script).
bool IsRuntimeOption(const std::string& a) { return a.size() > 1 && a[0] == '-'; }

// -security-floor is what a runtime gives the runtimes it starts.
bool IsLevelOption(const std::string& a) { return a == "-security" || a == "-security-floor"; }

bool TakesValue(const std::string& a) { return IsLevelOption(a) || a == "-runtime" || a == "-resource"; }

// Where the script stands among the runtime's arguments: after their options.
std::size_t ScriptIndex(const std::vector<std::string>& rest) {
  std::size_t i = 0;
  while (i < rest.size() && IsRuntimeOption(rest[i])) i += TakesValue(rest[i]) ? 2 : 1;
  return std::min(i, rest.size());
}

// The runtime's own options before the script: their values are checked here
// so a mistyped one is reported, not silently ignored.
bool CheckRuntimeOptions(const std::vector<std::string>& rest) {
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const std::string& a = rest[i];
    if (!IsRuntimeOption(a)) return true;  // the script: the rest is its own
    const bool level = IsLevelOption(a);
    if (!TakesValue(a)) continue;
    if (i + 1 >= rest.size()) return Refuse(a + " needs a value");
    if (level) {
      std::string v = rest[i + 1];
      for (char& c : v) c = moruka::AsciiLowerByte(c);
      if (v != "low" && v != "mid" && v != "high") return Refuse(a + " takes low, mid or high, not " + rest[i + 1]);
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
    if (a == "--console")
      o.console = true;
    else if (a == "--prepared")
      o.prepared = true;
    else if (a == "--lsp")
      o.lsp = true;
    else if (a == "--dap")
      o.dap = true;
    else if (a == "--words")
      o.words = true;
    else if (a == "--check")
      o.check = true;
    else if (a == "--json")
      o.json = true;
    else if (a == "-w")
      o.warnings = true;
    else if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--version")
      o.version = true;
    else if (a == "--files=utf8" || a == "--files=sjis")
      o.utf8Files = a == "--files=utf8";
    else if (a == "--max-steps") {
      if (i + 1 >= argc || !ParseCount(argv[i + 1], o.maxSteps))
        return Refuse("--max-steps needs a whole number of steps");
      ++i;
    } else if (a == "--snapshot") {
      if (i + 1 >= argc) return Refuse("--snapshot needs a file name");
      o.snapshot = argv[++i];
    } else if (a == "-i") {
      o.interactive = true;
      o.console = true;
    } else if (a == "-e") {
      if (i + 1 >= argc) return Refuse("-e needs the text of a program");
      o.program = argv[++i];
    } else if (a.rfind("--", 0) == 0) {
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

void PumpIfRunning() {
  if (moruka::GuiModule* gui = moruka::GuiIfLoaded()) gui->Pump(moruka::GuiPump::kAll);
}

// The console host. The (offscreen) window system starts at the first word
// that needs it; once it runs, 表示 also draws on the main window, so a
// snapshot of a console run shows it.
class ConsoleWindowHost : public moruka::ConsoleHost {
 public:
  explicit ConsoleWindowHost(std::function<void()> pump) : ConsoleHost(std::move(pump)) {
    SetFontResolver([](const std::string& spec, moruka::FontChoice& font) {
      font = moruka::LoadedGuiModule().ResolveFont(spec);
      return true;
    });
  }
  void Output(const std::string& text) override {
    ConsoleHost::Output(text);
    moruka::Interp* in = Run();
    if (!in) return;
    moruka::GuiModule* gui = moruka::GuiIfLoaded();
    if (gui && gui->Started())
      gui->DrawShownText(*in, text);
    else
      moruka::KeepShownText(*in, text);
  }
  // Shown on the offscreen platform: objects on it are visible and focusable, as in a window.
  void ShowMainWindow() override { moruka::ShowWindowOnceLoaded(); }
  void PrepareWindowSystem() override { moruka::LoadedGuiModule().Ensure(); }
  void PrepareEventLoop() override { moruka::LoadedGuiModule().EnsureApplication(); }
};

// Ctrl+C in a console run under -debug or -linestop: the first pauses the
// run at its next line, a second before that stop ends it as SIGINT does.
volatile std::sig_atomic_t interrupts = 0;

void OnInterrupt(int) {
  const std::sig_atomic_t before = interrupts;
  interrupts = before + 1;
  if (before == 0) return;
  std::signal(SIGINT, SIG_DFL);
  std::raise(SIGINT);
}

// Ctrl+C under -i: the running input stops (between steps) and the prompt returns.
void OnInterruptInput(int) { interrupts = 1; }

// Between steps, on the interpreter's thread: a Ctrl+C becomes a pause; once
// the pause is taken, the next Ctrl+C is a first one again.
struct InterruptPause {
  bool asked = false;
  void Hear(moruka::Debugger& debugger) {
    if (!interrupts) return;
    if (!asked) {
      debugger.RequestPause();
      asked = true;
    } else if (!debugger.PausePending()) {
      interrupts = 0;
      asked = false;
    }
  }
};

// Runs the script the options name (for --dap, each launch's) and gives its
// exit status.
int RunScript(AppOptions& opts, moruka::Vocabulary& vocabulary, int argc, char** argv, moruka::dap::RunLink* dap) {
  bool console =
      opts.words || opts.prepared || opts.console || (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"));
  moruka::Interp* running = nullptr;
  moruka::OfferGuiOnDemand(vocabulary, argc, argv, console, &running);
  // The windows and the application go after the interpreter, which may own GUI state.
  struct EndGuiLast {
    ~EndGuiLast() { moruka::EndGui(); }
  } endGuiLast;
  std::string guiFailure;
  if (opts.words) {
    // The list covers the GUI's words too.
    if (!moruka::TryGui(guiFailure)) {
      std::fprintf(stderr, "moruka: %s\n", guiFailure.c_str());
      vocabulary.DropStandIns();
    }
    return moruka::PrintWordList(vocabulary.Routines());
  }

  std::vector<std::string> args;
  // Arguments are bytes like file names: each keeps its bytes through CP932.
  for (const std::string& a : opts.rest) args.push_back(moruka::ScriptPath(a));
  // -i without a script starts from an empty program.
  if (opts.interactive && !opts.program && ScriptIndex(args) >= args.size()) opts.program = std::string();
  // The text of -e stands where a script name would: after the runtime's options.
  if (opts.program) args.insert(args.begin() + static_cast<std::ptrdiff_t>(ScriptIndex(args)), "-e");
  if (opts.prepared) {
    for (const std::string& a : args)
      if (!a.empty() && a[0] != '-') return moruka::PrintPrepared(a, vocabulary);
    std::fputs(kUsage, stderr);
    return 2;
  }

  moruka::GuiModule* gui = nullptr;
  if (!console) {
    gui = moruka::TryGui(guiFailure);
    if (!gui) {
      std::fprintf(stderr, "moruka: %s; running in the console\n", guiFailure.c_str());
      console = true;
    } else if (!gui->OpenDisplay()) {
      const char* display = std::getenv("DISPLAY");
      if (!display) display = std::getenv("WAYLAND_DISPLAY");
      std::fprintf(stderr, "moruka: cannot open display %s; running in the console\n", display ? display : "");
      console = true;
    }
  }
  // A snapshot shows everything the run put on the window, 表示 included.
  if (!opts.snapshot.empty()) {
    gui = moruka::TryGui(guiFailure);
    if (!gui) {
      std::fprintf(stderr, "moruka: %s\n", guiFailure.c_str());
      return 2;
    }
    gui->Ensure();
  }

  std::unique_ptr<moruka::Host> host;
  if (console)
    host = std::make_unique<ConsoleWindowHost>([dap] {
      PumpIfRunning();
      if (dap) dap->Poll(true);
    });
  else
    host = gui->MakeWindowHost();
  // The adapter's requests reach a window run through the event loop.
  if (dap && !console) gui->RunEveryTick([dap] { dap->Poll(true); });
  moruka::Interp in({.host = *host,
                     .words = &vocabulary,
                     .objects = &moruka::ObjectsOnDemand(),
                     .clipboard = &moruka::ClipboardOnDemand(),
                     .bundles = &moruka::BundleRoad()});
  running = &in;
  moruka::StartOptions so;
  so.args = args;
  so.exePath = moruka::ScriptPath(ExePath(argv[0]));
  so.maxSteps = opts.maxSteps;
  so.programText = opts.program;
  in.ChooseProgram(so);
  // UTF-8 text files: asked for by --files=utf8 or by the script's first line.
  if (opts.utf8Files || moruka::AsksForUtf8Files(in.SourceText))
    in.Options.given.emplace_back(moruka::kFilesOption, "utf8");
  // The debugger answers on the console in a console run (-linestop, -debug,
  // デバッグ), in the debug window in a window run.
  // Under --dap the adapter answers.
  std::unique_ptr<moruka::DebugFace> debugFace;
  if (!dap && console)
    debugFace = std::make_unique<moruka::ConsoleDebugFace>(static_cast<moruka::ConsoleHost&>(*host));
  else if (!dap)
    debugFace = gui->MakeDebugFace(*host);
  moruka::Debugger debugger(in, dap ? &dap->Face() : debugFace.get());
  if (dap) dap->Attach(debugger);
  InterruptPause interruptPause;
  const bool pauseOnInterrupt = console && !opts.interactive && (in.DebugMode || in.LineStop);
  if (pauseOnInterrupt) std::signal(SIGINT, OnInterrupt);
  if (opts.interactive) std::signal(SIGINT, OnInterruptInput);
  // A busy loop still repaints and can be closed; input waits for a pump.
  in.BusyHook = [&] {
    if (moruka::GuiModule* loaded = moruka::GuiIfLoaded()) loaded->Pump(moruka::GuiPump::kBusy);
    if (pauseOnInterrupt) interruptPause.Hear(debugger);
    if (dap) dap->Poll(false);
    if (opts.interactive && interrupts) {
      interrupts = 0;
      in.RequestStop();
    }
  };
  // -w: the checker's warnings as the run reaches their lines.
  std::unique_ptr<moruka::RunWarnings> runWarnings;
  if (opts.warnings && in.HasProgram()) {
    in.WarnMode = true;
    runWarnings = std::make_unique<moruka::RunWarnings>(in, vocabulary);
  }
  if (!in.HasProgram() && in.ExitStatus == 0) {
    // Nothing to run: no script, no default script, no bundle.
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Under -debug an editor reaches the run over DDE, which needs the Qt module.
  std::unique_ptr<moruka::DdeServing> editorLink;
  if (in.DebugMode && in.HasProgram()) {
    if (moruka::GuiModule* module = moruka::TryGui(guiFailure)) editorLink = moruka::StartEditorLink(in, module->Dde());
  }
  in.StartRoutine();
  if (opts.interactive && !in.CloseRequested() && !in.StopRequested)
    in.ExitStatus = moruka::RunInteractive(
        in, static_cast<moruka::ConsoleHost&>(*host), isatty(0) && isatty(1), [] { interrupts = 0; },
        [] { return interrupts != 0 && (interrupts = 0, true); });

  if (!console && !in.CloseRequested() && !in.StopRequested && in.HasProgram()) {
    gui->Exec();
  } else if (console) {
    // 待機 in the console: events run while something can still deliver one.
    auto started = [] {
      moruka::GuiModule* loaded = moruka::GuiIfLoaded();
      return loaded && loaded->EventLoopRuns();
    };
    while (started() && in.WaitRequested && !in.CloseRequested() && !in.StopRequested && in.CanDeliverEvents())
      moruka::GuiIfLoaded()->Pump(moruka::GuiPump::kWaitBriefly);
    if (in.CloseRequested() && !in.StopRequested) in.QueryClose();
    // A sound that plays once is heard to its end.
    in.FinishFamilyStates();
  }
  // The snapshot is taken however the run ended, before anything is freed.
  if (!opts.snapshot.empty()) gui->SaveSnapshot(opts.snapshot);
  const int status = in.ExitStatus;
  editorLink.reset();
  running = nullptr;
  in.LeaveMemoryAtExit();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  moruka::Vocabulary vocabulary(moruka::StandardFamilies());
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
    std::printf("moruka %s (%s)\n", moruka::kRuntimeRelease, moruka::kMorukaVersion);
    return 0;
  }
  if (opts.lsp) {
    auto checked = [&vocabulary](const std::string& path, const std::string& text) {
      return moruka::CheckFindings(path, text, vocabulary);
    };
    return moruka::lsp::Serve(std::cin, std::cout, {.findings = {moruka::PreparationFindings, checked}});
  }

  if (opts.check) {
    std::vector<std::string> files;
    for (const std::string& a : opts.rest) files.push_back(moruka::ScriptPath(a));
    if (files.empty()) return Refuse("--check needs the scripts to check") ? 0 : 2;
    return moruka::PrintCheck(files, vocabulary, opts.json);
  }
  if (opts.json) return Refuse("--json goes with --check") ? 0 : 2;
  if (opts.dap)
    return moruka::dap::Serve([&](const moruka::dap::Launch& launch, moruka::dap::RunLink& link) {
      AppOptions run = opts;
      run.console = opts.console || launch.console;
      run.interactive = false;
      run.program.reset();
      run.rest = {launch.program};
      run.rest.insert(run.rest.end(), launch.args.begin(), launch.args.end());
      return RunScript(run, vocabulary, argc, argv, &link);
    });
  return RunScript(opts, vocabulary, argc, argv, nullptr);
}
