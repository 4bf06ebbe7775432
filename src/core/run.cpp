// Start-up and the run driver: choosing the program, preparing the run,
// the main loop with its supervision checks, event handlers, and closing.
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/interp.h"
#include "platform/encoding.h"
#include "platform/paths.h"

namespace moruka {

const char* const kNoCase = "\\~未定義"_sj;

namespace {
Interp* g_current = nullptr;
// Nested runs and evaluations recurse in C++; past these depths the run
// stops with the endless-loop message instead of overflowing the stack.
constexpr int kMaxRunDepth = 2500;
constexpr int kMaxEvaluationDepth = 20000;

// A script's bytes as program text: UTF-8 made CP932, every line ending in
// CR LF. A character that has no CP932 form (or a stray byte) gives one
// warning, on standard error, naming the first line that lost one.
std::string ProgramTextFromBytes(const std::string& bytes, const std::string& name) {
  int badLine = 0;
  std::string text = ScriptTextFromFile(bytes, &badLine);
  if (badLine > 0) {
    std::string warning = "[注　意] "_sj + FileNamePart(name) + "(" + IntText(badLine) + "行目): "_sj +
                          "Shift_JISに変換できない文字を「?」にしました。"_sj + "\n";
    std::fputs(NativeNameFromSjis(warning).c_str(), stderr);  // a file name keeps its bytes
  }
  // A "#!" first line names the interpreter for the system: it reads as an
  // empty line, so the lines after it keep their numbers.
  std::size_t from = 0;
  if (text.compare(0, 2, "#!") == 0) from = std::min(text.find_first_of("\r\n"), text.size());
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = from; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() != '\n') out += "\r\n";
  return out;
}
}  // namespace

bool ReadProgramFile(const std::string& sjisPath, std::string& out) {
  std::string native = NativePath(sjisPath);
  struct stat st;
  if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::ifstream f(native, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  if (f.bad()) return false;
  out = ProgramTextFromBytes(ss.str(), sjisPath);
  return true;
}

namespace {
// Without a source an interpreter knows no built-in word.
class NoWords : public WordSource {
 public:
  void AddWords(Interp&) const override {}
  const RoutineTable& Routines() const override { return table_; }

 private:
  RoutineTable table_{};
};
}  // namespace

Interp::Interp(const InterpConfig& config)
    : PendingCase(kNoCase), host_(config.host), clipboard_(config.clipboard), bundles_(config.bundles) {
  static const NoWords none;
  Objects = config.objects;
  host_.run_ = this;
  words_ = config.words ? config.words : &none;
  routines_ = &words_->Routines();
  windowWords_ = &words_->WindowWords();
  g_current = this;
}

Interp::~Interp() {
  EndFamilyStates();
  Bundle.reset();
  RunStack.ClearAll();
  if (leaveMemoryAtExit_) Words.LeaveToTheSystem();
  Words.Clear();
  if (g_current == this) g_current = nullptr;
  if (host_.run_ == this) host_.run_ = nullptr;
}

Interp* Interp::Current() { return g_current; }

FamilyState& Interp::StateFor(StateFactory make) {
  for (auto& [key, state] : familyStates_)
    if (key == make) return *state;
  familyStates_.emplace_back(make, make(*this));
  return *familyStates_.back().second;
}

bool Interp::CanDeliverEvents() const {
  for (const auto& entry : familyStates_)
    if (entry.second->CanDeliverEvents()) return true;
  return false;
}

void Interp::FinishFamilyStates() {
  for (std::size_t i = 0; i < familyStates_.size(); ++i) familyStates_[i].second->Finish();
}

void Interp::EndFamilyStates() {
  statesEnding_ = true;
  while (!familyStates_.empty()) familyStates_.pop_back();
  statesEnding_ = false;
}

namespace {
// The lowest stack address nested runs may reach on this thread, keeping
// room for the error path: however small the thread's stack (a fuzzer's, a
// sanitizer's larger frames), deep recursion ends with the endless-loop
// message before the stack overflows. Null when the bounds are unknown.
const char* StackFloor() {
  constexpr std::size_t kReserve = 2u << 20;
  thread_local const char* floor = [] {
    const char* low = nullptr;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void* addr = nullptr;
      std::size_t size = 0;
      if (pthread_attr_getstack(&attr, &addr, &size) == 0 && size > 2 * kReserve)
        low = static_cast<const char*>(addr) + kReserve;
      pthread_attr_destroy(&attr);
    }
    return low;
  }();
  return floor;
}
}  // namespace

namespace {
// Raises the endless-loop message when one more level would pass `limit` or
// the stack is near its end.
void CheckRoom(int depth, int limit) {
  char here = 0;
  const char* floor = StackFloor();
  if (depth >= limit || (floor && &here < floor)) RaiseError("実行が無限ループしている可能性があるので終了します。"_sj);
}
}  // namespace

Interp::DepthGuard::DepthGuard(Interp& in, Kind kind)
    : counter_(kind == kNestedRun ? &in.runDepth_ : &in.evaluationDepth_) {
  CheckRoom(*counter_, kind == kNestedRun ? kMaxRunDepth : kMaxEvaluationDepth);
  ++*counter_;
}

void Interp::CheckRunNestingRoom() const { CheckRoom(runDepth_, kMaxRunDepth); }

// ---- choosing the program ----

void Interp::ChooseProgram(const StartOptions& opts) {
  Options = opts;
  const std::vector<std::string>& args = opts.args;
  std::string start;
  try {
    // A script packed into this executable comes first.
    if (LoadBundleScript(opts.exePath)) return;
    ParseCommandLine(args, 0, start);
  } catch (const EMoru&) {
    // A damaged bundle or an unusable "-resource": no run.
    ShowErrorDialog();
    ExitStatus = 1;
    ProgramFile.clear();
    RequestClose();
    return;
  }
  if (FromContainer || closeRequested_) return;
  if (start.empty() && args.empty()) {
    std::string exe = opts.exePath;
    std::size_t dot = exe.rfind('.');
    std::size_t slash = exe.rfind('/');
    std::string def =
        (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? exe.substr(0, dot) : exe) + ".mrk";
    if (access(NativePath(def).c_str(), R_OK) == 0) {
      start = def;
      DefaultScript = true;
      ProgramIndex = 0;
    }
  }
  if (start.empty()) return;
  std::string ext;
  std::size_t dot = start.rfind('.');
  if (dot != std::string::npos) ext = start.substr(dot);
  ext = AsciiLower(ext);
  if (ext == ".exe" || ext == ".scr") return;
  LoadStartFile(start);
}

// The runtime's options come before the script; everything after the script
// (options too) belongs to the script (コマンドライン引数).
void Interp::ParseCommandLine(const std::vector<std::string>& args, std::size_t from, std::string& start) {
  for (std::size_t i = from; i < args.size() && start.empty(); ++i) {
    const std::string& a = args[i];
    // "-" names standard input; "-e" the program given on the command line.
    if (a.empty() || a[0] != '-' || a == "-" || (a == "-e" && Options.programText)) {
      if (start.empty()) {
        start = a;
        ProgramIndex = static_cast<int>(i) + 1;  // argv numbering: 0 is the executable
      }
    } else if (a == "-debug") {
      DebugMode = true;
    } else if (a == "-linestop") {
      LineStop = true;
    } else if (a == "-runtime") {
      RuntimeMode = true;
      bool loaded = false;
      if (i + 1 < args.size()) {
        try {
          loaded = LoadBundleScript(args[++i]);
        } catch (const EMoru&) {
          loaded = false;
        }
      }
      if (!loaded) {
        host_.ShowStartupFailure("指定されたプログラムファイルは壊れています。"_sj);
        ExitStatus = 1;
        start.clear();
        ProgramFile.clear();
        RequestClose();
        return;
      }
      if (start.empty()) start = args[i];
    } else if (a == "-resource") {
      if (!bundles_ || i + 1 >= args.size()) RaiseError("リソースファイルの取り込みに失敗しました。"_sj);
      bundles_->loadResource(*this, args[++i]);
    } else if (a == "-security" || a == "-security-floor") {
      // Kept for the security code, which reads them at its first check.
      if (i + 1 < args.size()) Options.given.emplace_back(a, args[++i]);
    }
  }
}

// The main script of the container carried by `exe`, as the program.
bool Interp::LoadBundleScript(const std::string& exe) {
  std::string script;
  if (!bundles_ || !bundles_->loadExecutable(*this, exe, script)) return false;
  SourceText = ProgramTextFromBytes(script, "moruka.mrk");
  ProgramFile = "moruka.mrk";
  FromContainer = true;
  ProgramIndex = RuntimeMode ? 2 : 0;
  return true;
}

namespace {
// The whole of standard input; later questions see its end.
bool ReadStandardInput(std::string& out) {
  std::string bytes;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) bytes.append(buf, n);
  if (std::ferror(stdin)) return false;
  out = ProgramTextFromBytes(bytes, "-");
  return true;
}
}  // namespace

// The start program: a file, standard input ("-") or the text of -e.
bool Interp::ReadStartText(const std::string& path, std::string& text) {
  if (path == "-e" && Options.programText) {
    text = ProgramTextFromBytes(*Options.programText, path);
    return true;
  }
  if (path == "-") return ReadStandardInput(text);
  return ReadProgramFile(path, text);
}

void Interp::LoadStartFile(const std::string& path) {
  std::string text;
  if (!ReadStartText(path, text)) {
    host_.ShowStartupFailure("起動ファイル「"_sj + path + "」が読込めません。"_sj);
    ProgramFile.clear();
    ExitStatus = 1;
    return;
  }
  SourceText = std::move(text);
  ProgramFile = path;
  std::string folder = FolderPart(path);
  // The program's folder as an absolute path, taken before the working folder moves there.
  startFolder_ = ScriptPath(AbsolutePath(NativePath(folder.empty() ? std::string(".") : folder)));
  if (startFolder_.empty() || startFolder_.back() != '/') startFolder_ += '/';
  if (!folder.empty()) {
    if (chdir(NativePath(folder).c_str()) != 0) {
      // The folder was readable a moment ago; stay where we are.
    }
  }
}

// ---- the run ----

void Interp::RegisterStartupVariables() {
  std::vector<std::string> argv;
  argv.push_back(Options.exePath);
  for (const std::string& a : Options.args) argv.push_back(a);
  std::size_t index = static_cast<std::size_t>(ProgramIndex);
  ProgramPath = index < argv.size() ? argv[index] : std::string();
  ProgramFolder = (ProgramPath == ProgramFile && !startFolder_.empty()) ? startFolder_ : FolderPart(ProgramPath);
  std::string joined;
  for (std::size_t i = index; i < argv.size(); ++i) joined += (i > index ? "\r\n" : "") + argv[i];
  auto set = [&](const char* name, const std::string& value) {
    if (THashNode* v = Words.Find(name, false)) v->Value = value;
  };
  set("コマンドライン引数"_sj, joined);
  set("母艦のパス"_sj, ProgramFolder);
  set("ランタイムのパス"_sj, FolderPart(Options.exePath));
}

void Interp::StartRun() {
  ClearErrorLog();
  Cursor = Pos();
  CurrentLine = 0;
  Words.Clear();
  CondValue = -1;
  EndFamilyStates();
  words_->AddWords(*this);
  vSore = Words.Find("それ"_sj, false);
  vSo = Words.Find("そ"_sj, false);
  vKaisu = Words.Find("回数"_sj, false);
  vErrMsg = Words.Find("エラーメッセージ"_sj, false);
  vErrLine = Words.Find("エラー行"_sj, false);
  vNoExit = Words.Find("終了不可能"_sj, false);
  RegisterStartupVariables();
  std::string text = SourceText;
  PrepareSource(text);
  ProgramTexts.clear();
  TextPtr prepared = AddProgramText(std::move(text));
  ScanLabels(prepared, ProgramFile);
  SourceText = *prepared;
  if (FindChar(*prepared, "母艦浮上"_sj) == std::string::npos) {
    host_.ShowMainWindow();
    host_.PumpEvents();
  }
}

void Interp::StartRoutine() {
  if (!firstRun_) return;
  firstRun_ = false;
  host_.PumpEvents();
  if (ProgramFile.empty()) {
    RequestClose();
    return;
  }
  try {
    StartRun();
    Cursor = Pos(ProgramTexts[0], 0);
    CurrentLine = 1;
  } catch (const EMoru&) {
    ShowErrorDialog();
    ExitStatus = 1;
    RequestClose();
    return;
  } catch (const EPlain& e) {
    AppendToErrorLog(FormatError(e.message()));
    ShowErrorDialog();
    ExitStatus = 1;
    RequestClose();
    return;
  }
  try {
    RunLoop();
  } catch (const std::exception& e) {
    if (Trim(ErrorLog()).empty()) host_.ShowMessage(FormatError("システムエラー:"_sj) + e.what());
    ExitStatus = 1;
  }
}

void Interp::RunLoop() {
  DepthGuard guard(*this, DepthGuard::kNestedRun);
  // A run nested in a step means that step ran code: the sentence it reads
  // is not one read from the text alone.
  struct OuterStep {
    int& pushes;
    bool& other;
    int saved;
    ~OuterStep() {
      pushes = saved;
      other = true;
    }
  } outerStep{textPushes_, otherPush_, textPushes_};
  Pos prev;
  SentenceRecording recording;
  while (!Cursor.none()) {
    if (StopRequested) return;
    if (Cursor.atEnd()) {
      if (LineEndHook && AtBlockEnd(Cursor) && HearLineEnd(Cursor)) {
        Cursor = Pos();
        return;
      }
      try {
        // A finished text: the run stack says where to go on.
        while (!Cursor.none() && Cursor.atEnd()) {
          if (RunStack.Depth() == 0) return;
          PopRunControl();
        }
        // A block's line ends were heard in it: the break after it is not heard again.
        if (LineEndHook && !Cursor.none() && !Cursor.atEnd() && (Cursor.ch() == '\r' || Cursor.ch() == '\n'))
          HeardAt = Cursor;
        prev = Pos();
      } catch (const EMoru& e) {
        HandleRunError(e.message());
      } catch (const EPlain& e) {
        HandleRunError(e.message());
      }
      continue;
    }
    try {
      if (RunStack.Depth() > 0xFFFF) RaiseError("実行が無限ループしている可能性があるので終了します。"_sj);
      if (Cursor == prev) {
        // No progress: leave the stuck sentence so the run cannot spin here.
        const std::string& t = *Cursor.text;
        while (Cursor.off < t.size() && t[Cursor.off] != '\r' && t[Cursor.off] != '\n' && t[Cursor.off] != ';')
          Cursor.off += CharLen(t, Cursor.off);
        if (Cursor.off < t.size()) ++Cursor.off;
        ArgStack.clear();
        RaiseError("特定できないシステムエラーです(ToT)"_sj);
      }
      prev = Cursor;
      {
        struct StepScope {
          int& depth;
          explicit StepScope(int& d) : depth(d) { ++depth; }
          ~StepScope() { --depth; }
        } step(stepDepth_);
        PlannedStep(Cursor, recording);
      }
      if (!pendingHandlers_.empty()) StartPendingHandlers();
      if (BusyHook) MaybeRunBusyHook();
      if (Options.maxSteps >= 0 && ++StepCount > Options.maxSteps) {
        AppendToErrorLog(
            FormatError("実行ステップ数が上限("_sj + IntText(Options.maxSteps) + ")に達したので終了します。"_sj));
        host_.ShowErrorDialog(ErrorLog(), false);
        ExitStatus = 1;
        RequestStop();
        RequestClose();
        return;
      }
    } catch (const EMoru& e) {
      HandleRunError(e.message());
    } catch (const EPlain& e) {
      if (e.invalid_operation) {
        if (!Trim(ErrorLog()).empty()) ErrorLog() += "\r\n";
        AppendToErrorLog(FormatError("プログラムで不正な操作がありました。"_sj + e.message()));
      }
      HandleRunError(e.message());
    } catch (const std::bad_alloc&) {
      AppendToErrorLog(FormatError("メモリが足りません"_sj));
      HandleRunError("メモリが足りません"_sj);
    } catch (const RunStopped&) {
      Cursor = Pos();
      return;
    }
  }
}

void Interp::RunHandler(const Pos& handler, HandlerHooks hooks) {
  if (StopRequested || handler.none()) {
    if (hooks.onEnd) hooks.onEnd();
    return;
  }
  if ((stepDepth_ > 0 || BusyPumping) && !Waiting()) {
    // Never move the cursor under a running step: the loop starts it after.
    pendingHandlers_.push_back({handler, std::move(hooks)});
    return;
  }
  if (!Waiting()) {
    pendingHandlers_.push_back({handler, std::move(hooks)});
    StartPendingHandlers();
    return;
  }
  TRunControl e = EnterEvent(handler);
  if (hooks.onEnd) e.Hooks = std::make_shared<EventHooks>(nullptr, std::move(hooks.onEnd));
  RunStack.Push(std::move(e));
  Cursor = handler;
  if (hooks.onStart) hooks.onStart();
  RunLoop();
}

// The run-stack entry of event code, in a scope of its own, returning to the cursor.
TRunControl Interp::EnterEvent(const Pos& handler) {
  Words.PushScope();
  TRunControl e;
  e.ControlKind = rcEvent;
  e.Start = Cursor;
  e.Continue = handler;
  e.FileName = ProgramFile;
  e.Line = CurrentLine;
  return e;
}

void Interp::MaybeRunBusyHook() {
  if (++busyCheck_ < 256) return;
  busyCheck_ = 0;
  const long long now = static_cast<long long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
  if (now - lastBusyMs_ < 100) return;
  lastBusyMs_ = now;
  BusyPumping = true;
  try {
    BusyHook();
  } catch (...) {
    BusyPumping = false;
    throw;
  }
  BusyPumping = false;
}

// Each queued handler returns to where the one before it starts, so the
// last to arrive runs first; the interrupted sentence keeps its arguments
// and それ.
void Interp::StartPendingHandlers() {
  std::vector<PendingHandler> handlers = std::move(pendingHandlers_);
  pendingHandlers_.clear();
  // The start of the handler pushed before: it starts when the next returns.
  std::function<void()> below;
  for (PendingHandler& h : handlers) {
    if (StopRequested) {
      if (h.hooks.onEnd) h.hooks.onEnd();
      continue;
    }
    TRunControl e = EnterEvent(h.handler);
    e.Saved = std::make_shared<SentenceState>();
    e.Saved->args = std::move(ArgStack);
    ArgStack.clear();
    e.Saved->lastKind = LastKind;
    e.Saved->condValue = CondValue;
    if (vSore) {
      e.Saved->sore = vSore->Value;
      e.Saved->soreTag = vSore->Tag;
    }
    if (below || h.hooks.onEnd) e.Hooks = std::make_shared<EventHooks>(std::move(below), std::move(h.hooks.onEnd));
    below = std::move(h.hooks.onStart);
    RunStack.Push(std::move(e));
    Cursor = h.handler;
  }
  if (below && !StopRequested) below();
}

void Interp::RequestStop() {
  StopRequested = true;
  Cursor = Pos();
}

void Interp::RequestClose() {
  closeRequested_ = true;
  host_.CloseMainWindow();
}

bool Interp::QueryClose() {
  Pos saved = Cursor;
  if (ExitHandler) {
    THashNode* h = ExitHandler;
    ExitHandler = nullptr;
    if (vNoExit) vNoExit->Value = "0";
    Cursor = h->Target;
    RunStack.PushContext();
    RunLoop();
    RunStack.PopContext();
  }
  if (vNoExit && vNoExit->Value == "1") {
    Cursor = saved;
    closeRequested_ = false;
    return false;
  }
  Cursor = Pos();
  StopRequested = true;
  return true;
}

void Interp::DoEnd() {
  RunStack.Clear();
  Cursor = Pos();
  RequestClose();
}

void Interp::DoWait() {
  WaitRequested = true;
  RunStack.Clear();
  Cursor = Pos();
}

}  // namespace moruka
