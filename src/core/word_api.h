// The one core header a word family includes: what a word routine may ask
// of the interpreter, and nothing more.
//
// A family is a table of its words, each (name as scripts write it, routine):
//
//   const WordDef kWords[] = {{"文字数"_sj, Length}, {"何文字目"_sj, CharPosition}};
//   const WordFamily kTextFamily{"text", kWords, kNoState, kComputeOnly};
//
// Registration joins each name to its row in the catalogue (words/catalogue.h),
// which keeps the command ids for `\N` calls, stored containers and `--words`;
// synonyms share their row's id and so the routine. The application lists the
// families it wants (src/app/families.cpp), as Lua's linit.c lists its
// libraries; GUI families live in src/gui and register the same way.
//
// The interpreter is opaque here (`Interp` is only declared): a routine
// receives it and hands it back to the functions below.
//
// Arguments: `Args a(in, word)` takes the word's arguments, one per item of
// its pattern, and reads them by position (`a.Text(0)` is the first item).
// An omitted first argument reads それ (`a.FirstOmitted()` tells).
//
// Results: `SetResultText`, `SetResultNumber` or `SetResult` (value and tag)
// leave the word's value in それ. Errors: `RaiseError` with the system's
// message; the binding code wraps it with the word's name.
//
// Per-run state. A family that keeps something open between words (a file,
// a key, a cursor, a window, a socket) derives its state from `FamilyState`
// and reaches it through `State<T>(in)`. The interpreter creates it at its
// first use in a run and destroys it when the run ends (a new run, or the
// interpreter going away after the end, an error, おわり or a signal), so
// destructors close what the run left open. Never keep such things in
// process-wide statics: a second interpreter would see them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/export.h"
#include "base/sjis_literal.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/word_record.h"

namespace moruka {

class Interp;
class ObjectAccess;
struct Pos;

// ---- families ----
using WordRoutine = void (*)(Interp&, THashNode& word);

// What a word family keeps for one run; its factory is also its key.
class MORUKA_API FamilyState {
 public:
  virtual ~FamilyState() = default;
  // True while the family can still deliver an event (an armed timer, a
  // socket): a console run that waits keeps its event loop going.
  virtual bool CanDeliverEvents() const { return false; }
  // At a console run's end, before the interpreter goes: work that ends by
  // itself (a sound that plays once) may finish here.
  virtual void Finish() {}
};
using StateFactory = std::unique_ptr<FamilyState> (*)(Interp&);

struct WordDef {
  const char* name;  // as scripts write it, CP932 ("…"_sj); any synonym of its row
  WordRoutine routine;
};

struct WordFamily {
  const char* name;  // for messages and tests, ASCII
  std::span<const WordDef> words;
  StateFactory state;              // its per-run state, or kNoState
  bool computeOnly;                // touches no file, process, network or window and never waits
  bool needsWindowSystem = false;  // its words draw, open windows or read the screen
};

inline constexpr StateFactory kNoState = nullptr;
inline constexpr bool kComputeOnly = true;
inline constexpr bool kActsOutside = false;
inline constexpr bool kNeedsWindowSystem = true;

// ---- per-run state ----
MORUKA_API FamilyState& StateFor(Interp& in, StateFactory make);

// The factory of a state type, which is also its key inside the interpreter.
// A state constructible from the interpreter gets the one it belongs to
// (for callbacks it wires, which must reach that run and no other).
template <class T>
std::unique_ptr<FamilyState> NewState(Interp& in) {
  if constexpr (std::is_constructible_v<T, Interp&>)
    return std::make_unique<T>(in);
  else
    return std::make_unique<T>();
}

// The run's state of type T, created at its first use in the run. The key
// is the address of NewState<T>, which the program and a module it loads
// each have their own copy of (the program hides its symbols): a state both
// use is reached through a function its owner exports (MORUKA_API).
template <class T>
T& State(Interp& in) {
  return static_cast<T&>(StateFor(in, &NewState<T>));
}

// True while the run's states end: callbacks of windows being closed must
// not reach (or recreate) a state then.
MORUKA_API bool StatesEnding(Interp& in);

// ---- arguments ----
// The arguments of the running word by position (0 = the pattern's first
// item). Takes one raw term per item of the word's pattern at construction;
// a term is evaluated each time it is read.
class MORUKA_API Args {
 public:
  Args(Interp& in, const THashNode& word);
  std::size_t size() const { return raw_.size(); }
  // The term as the sentence wrote it (a name, a literal in backquotes, …).
  const std::string& Raw(std::size_t i) const;
  std::string Text(std::size_t i);
  Num Number(std::size_t i);
  int Int(std::size_t i);  // Number truncated, range-checked to 32 bits
  // The variable the term names as a plain name, or null: words that write
  // back into their argument (…を置換 of a variable) use it.
  THashNode* Variable(std::size_t i) const;
  // The first item was not written and reads それ.
  bool FirstOmitted() const { return firstOmitted_; }
  // The word as the sentence wrote it (繰り返す, not its key 繰返), for messages.
  const std::string& WordName() const;

 private:
  Interp& in_;
  const THashNode& word_;
  std::vector<std::string> raw_;
  bool firstOmitted_;
};

// ---- numbers ----
// A text read as a number (0 when it is none), and a number as scripts see it.
MORUKA_API Num TextToNumber(std::string_view text);
MORUKA_API std::string FormatNumber(Num v);
// Integer texts: decimal, or "$" hexadecimal. False when the text is not one.
MORUKA_API bool ParseIntegerText(std::string_view text, int64_t& out);

// A value handed back to the sentence reader as one term: in backquotes,
// each "`" inside doubled (what a property write of a computed value takes).
MORUKA_API std::string QuoteValue(std::string_view v);

// Evaluates a raw term (as Args::Text does) or an expression text.
MORUKA_API std::string EvaluateTerm(Interp& in, std::string_view term);
MORUKA_API std::string EvaluateExpression(Interp& in, std::string_view text);

// ---- results and registers ----
MORUKA_API void SetResultText(Interp& in, std::string value);
MORUKA_API void SetResultNumber(Interp& in, Num value);
MORUKA_API void SetResult(Interp& in, std::string value, std::string tag);
MORUKA_API THashNode& Sore(Interp& in);  // それ, the result register
MORUKA_API THashNode& So(Interp& in);    // そ, the last-part register
// The kind tag of the last evaluated term.
MORUKA_API const std::string& LastKind(Interp& in);
MORUKA_API void SetLastKind(Interp& in, std::string tag);

// ---- more on numbers ----
// Checks a computed number: NaN and infinity raise the fault messages.
MORUKA_API Num CheckedNumber(Num v);
// Truncates to a 32-bit (64-bit) integer, raising the range error when it does not fit.
MORUKA_API int ToInt32(Num v);
MORUKA_API int64_t ToInt64(Num v);

// ---- words and variables ----
// The word bound to a name in the current scopes, or null.
MORUKA_API THashNode* FindWord(Interp& in, std::string_view name);
// A command's name for messages: as the running sentence wrote it.
MORUKA_API const std::string& WordName(Interp& in, const THashNode& word);
// The variable of that name; made (global, tagged `tag`, empty) when no
// word has the name yet.
MORUKA_API THashNode& FindOrCreateVariable(Interp& in, const std::string& name, std::string_view tag);
MORUKA_API void SetVariable(Interp& in, THashNode* v, std::string value, std::string tag);
// Words a family makes itself (GUI objects, menus): added to the global
// table, replacing a non-reserved word of the same name; or to the innermost
// local scope (the global table outside calls).
MORUKA_API THashNode& AddGlobalWord(Interp& in, std::unique_ptr<THashNode> word);
MORUKA_API THashNode& AddLocalWord(Interp& in, std::unique_ptr<THashNode> word);
// Removes a global word (a destroyed object's name), so sentences read anew.
MORUKA_API void RemoveGlobalWord(Interp& in, std::string_view name);

// ---- the run ----
MORUKA_API Host& HostOf(Interp& in);
MORUKA_API void Warn(Interp& in, std::string_view message);
// -w: a warning of what only the run sees, on standard error once per
// place; nothing without -w.
MORUKA_API void RunWarning(Interp& in, std::string_view message);
MORUKA_API bool RunWarningsOn(Interp& in);
MORUKA_API int64_t RunDepth(Interp& in);
// The run should stop (おわり, a signal, the main window closing).
MORUKA_API bool StopRequested(Interp& in);
// The main window is closing (its exit handler agreed).
MORUKA_API bool CloseRequested(Interp& in);
// Where the running sentence stands (event code and labels are kept as positions).
MORUKA_API const Pos& CurrentPosition(Interp& in);
// Runs a script file (取り込む): `readFrom`, when not empty, is where its
// text lies while `name` names it in messages.
MORUKA_API void IncludeFile(Interp& in, const std::string& name, const std::string& readFrom);
// Prepares script text of its own (event code given inline) as a program
// text is prepared before it runs.
MORUKA_API void PrepareSource(Interp& in, std::string& text);
// Runs event code at once when the program waits, else after the running step.
MORUKA_API void RunHandler(Interp& in, const Pos& handler);
// The same, telling the family when the handler starts (so the texts it reads
// are set then, not when the event came) and when it ends, however it ends
// (returned, or dropped by 待機, おわり or an error). Hooks never throw.
struct HandlerHooks {
  std::function<void()> onStart;
  std::function<void()> onEnd;
};
MORUKA_API void RunHandler(Interp& in, const Pos& handler, HandlerHooks hooks);
// The program being run: its folder (ending with "/"), its path, and the
// runtime executable's path (all CP932).
MORUKA_API const std::string& ProgramFolder(Interp& in);
MORUKA_API const std::string& ProgramPath(Interp& in);
MORUKA_API const std::string& ExecutablePath(Interp& in);
MORUKA_API int TabWidth(Interp& in);  // タブ文字の個数

// ---- files, processes and packaging ----
// The program file running now (an included file while it runs), CP932.
MORUKA_API const std::string& RunningFile(Interp& in);
// A message in the warning format ("[注　意] file(line行目): message").
MORUKA_API std::string WarningLine(Interp& in, std::string_view message);
// The plain message box (言う): tabs expanded, a long text cut.
MORUKA_API void ShowPlainMessage(Interp& in, const std::string& text);
// The run's debugger (core/debug_hook.h): shown now, with the row of
// `word` picked when one is named; true when it ended the run. False
// without a debugger.
MORUKA_API bool OpenDebugger(Interp& in, const std::string& word = std::string());
MORUKA_API bool HasDebugger(Interp& in);
// The debugger stops at every line end from now on.
MORUKA_API void StartLineStops(Interp& in);
// The GUI objects of the run (core/objects.h), or null without them.
MORUKA_API ObjectAccess* ObjectsOf(Interp& in);
// A term binding left beyond the pattern's items (作業ディレクトリ, which has
// none, assigned to): taken into `raw`; false when there is none.
MORUKA_API bool TakeExtraTerm(Interp& in, std::string& raw);
// The runtime's own arguments (CP932) as the command line gave them, and the
// value of a runtime option given before the script ("-security"), or empty.
MORUKA_API const std::vector<std::string>& RuntimeArguments(Interp& in);
MORUKA_API const std::string& StartOption(Interp& in, std::string_view option);
// The bundle of the run (packaging/bundle.h) is made at start-up, before the
// run's family states, and freed after them: the interpreter keeps its slot.
MORUKA_API std::unique_ptr<FamilyState>& BundleSlot(Interp& in);

// ---- declared library functions ----
// Runs a declared library function (a record of kind kDllFunction) once the
// core has bound its arguments; its errors are its own, not wrapped as a
// command's. The words that declare such functions install it on the run;
// without it the record is a broken link.
using ForeignCallFn = void (*)(Interp&, THashNode& word);
MORUKA_API void SetForeignCall(Interp& in, ForeignCallFn call);

// ---- registration (the vocabulary fills the dictionary of a run) ----
// The word a name means with its okurigana stripped, or null.
MORUKA_API THashNode* FindWordKey(Interp& in, std::string_view name);
// The particles of every pattern item, and those carrying a verb (へ飛ぶ).
MORUKA_API void SetSentenceEndings(Interp& in, const std::vector<std::string>& patternItems,
                                   const std::vector<std::string>& verbEndings);

}  // namespace moruka
