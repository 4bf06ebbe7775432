// The debugger's core, without a window system: breakpoints, stepping by
// call depth, a pause request and the stop flag, and the data a face shows
// (the running line, the run stack, the variable table). A face (the
// window, the console prompt) shows a stop and answers how the run goes on.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "base/export.h"
#include "core/debug_hook.h"

namespace moruka {

class Interp;
class Debugger;

enum class DebugAnswer { kContinue, kStep, kNext, kOut, kStop };

// Why the debugger stops.
enum class StopReason { kAsked, kLineStop, kBreakpoint, kPause, kError };

// The variable table's filters, as a face starts them.
struct VariableFilter {
  std::string level = "0";  // the lowest declaration level shown; "" shows every level
  bool locals = true;
  bool guiObjects = false;
};

struct VariableRow {
  std::string name, value, type, level;
  bool dictionary = false;  // its keys can be listed
};

// The words the debug adapter lists apart: the locals of every scope, the
// script's globals (with それ), the system variables.
enum class WordSet { kLocals, kGlobals, kSystem };

struct Breakpoint {
  std::string file;  // the file's name part
  int line = 0;
};

// Closes the main window the normal way from inside a step (its exit
// handler may refuse); nothing more of the stopped sentence runs. True when
// the run ends.
bool CloseRunNow(Interp& in);

class DebugFace {
 public:
  virtual ~DebugFace() = default;
  virtual DebugAnswer Show(Debugger& debugger, StopReason why) = 0;
};

// Exported: the window face lives in the Qt module.
class MORUKA_API Debugger : public DebugHook {
 public:
  // Installs itself as the run's debugger; the face may be set later.
  explicit Debugger(Interp& in, DebugFace* face = nullptr);
  ~Debugger() override;
  Debugger(const Debugger&) = delete;
  Debugger& operator=(const Debugger&) = delete;

  void SetFace(DebugFace* face) { face_ = face; }
  Interp& Run() { return in_; }
  // Shows the face now. 実行中断 closes the main window the normal way (its
  // exit handler may refuse); true when the run ends.
  bool Open(StopReason why = StopReason::kAsked);
  void AtLineEnd(const Pos& at) override;
  void Refresh() override;
  bool OpenNow(bool afterError, const std::string& word) override;
  // The word whose row a stop picks (_P), or empty.
  const std::string& Picked() const { return picked_; }
  // Stops at the next line end (ignored while a face is open).
  void RequestPause();
  // A pause is asked for and not taken yet.
  bool PausePending() const { return pause_; }

  // An empty file: the file running now.
  void AddBreakpoint(const std::string& file, int line);
  bool RemoveBreakpoint(const std::string& file, int line);
  const std::vector<Breakpoint>& Breakpoints() const { return breakpoints_; }
  bool StopFlag() const { return stopFlag_; }

  // ---- what a face shows ----
  std::string FileName() const;  // of the text running now
  int Line() const;              // counted from 1
  // The text of a line of the program text running now, without its marker.
  std::string LineText(int line) const;
  // The program text running now with every line behind its number ("1:"
  // first), lines separated by CR LF.
  std::string ShownText() const;
  // The run stack, outermost first: "N:" and the entry's name.
  std::vector<std::string> RunStackNames() const;
  static std::string RunControlName(int kind);
  static std::vector<std::string> Header();
  // Rows cut their values at kRowValueLimit characters.
  static constexpr std::size_t kRowValueLimit = 1000;
  std::vector<VariableRow> Rows(const VariableFilter& filter) const;
  // The first row whose name starts with the trimmed prefix, or -1.
  static int FindRow(const std::vector<VariableRow>& rows, std::string_view prefix);
  // A set's rows with their whole values (GUI objects left out).
  std::vector<VariableRow> WholeRows(WordSet set) const;
  // The keys of a dictionary with their whole values: `path` names a visible
  // dictionary, then a key of it that holds a dictionary, and so on; false
  // when it names none.
  bool KeyRows(const std::vector<std::string>& path, std::vector<VariableRow>& rows) const;
  // The whole value of a visible word (a dictionary as its text); false when none.
  bool FullValue(const std::string& name, std::string& value) const;
  // The whole value of a word, else the value of the text as an expression
  // where the run stopped, else the expression's error message.
  std::string ValueOf(const std::string& text);

 private:
  enum class Mode { kRun, kNext, kOut };
  bool AtBreakpoint(const Pos& at);
  bool BreakpointOnLine(int line) const;
  void ForgetPlace();
  void StopAt(const Pos& at, StopReason why);
  const std::string& RunningText() const;
  void Apply(DebugAnswer answer);

  Interp& in_;
  DebugFace* face_;
  std::vector<Breakpoint> breakpoints_;
  Mode mode_ = Mode::kRun;
  std::size_t depth_ = 0;  // the call depth of the last stop
  bool pause_ = false;
  // Whether a breakpoint is at the last line end asked about.
  TextPtr cachedText_;
  std::size_t cachedOff_ = 0;
  bool cachedHit_ = false;
  // No line stop, pause or stepping: only breakpoints stop.
  bool quiet_ = true;
  bool showing_ = false;
  bool stopFlag_ = false;
  std::string picked_;
};

}  // namespace moruka
