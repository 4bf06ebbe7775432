// The per-run interpreter state and the operations of the interpreter core.
//
// One `Interp` drives one run: it holds the dictionary, the cursor into the
// program text, the argument stack of the sentence being executed and the
// run-control stack of blocks, loops and calls. A step reads one term at the
// cursor; a sentence end pops the verb and runs it. Positions into texts are
// shared (core/position.h), so nothing that keeps one can dangle. Texts are
// CP932 throughout; the host converts at the edges.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/clipboard.h"
#include "core/debug_hook.h"
#include "core/dictionary.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/interp_setup.h"
#include "core/objects.h"
#include "core/position.h"
#include "core/word_api.h"

namespace moruka {

// The value of 条件分岐 when no case is pending.
extern const char* const kNoCase;
// Kinds of pieces a program text remembers per position.
inline constexpr uint64_t kSliceRest = 0;
inline constexpr uint64_t kSliceGroup = 1;
inline constexpr uint64_t kSliceCondition = 2;
inline constexpr uint64_t kSliceAppendedTerms = 3;
inline constexpr uint64_t kSliceArgument = 4;

class Interp;

// Where a prepared text came from, for tools that point into the source:
// the source offset of the character each prepared byte came from, and the
// source offsets of every 「 or " that closed a literal opened by 「.
struct PrepareMap {
  std::vector<std::size_t> source;
  std::vector<std::size_t> kagiClosers;
};

enum RcKind : unsigned char {
  rcThen = 0,
  rcElse = 1,
  rcCount = 2,
  rcRepeat = 3,
  rcCall = 4,
  rcEvent = 5,
  rcEach = 6,
  rcCase = 8,
  rcWhile = 9,
  rcLocal = 10,
};

// The hooks of an event's run-stack entry: its end, told when the entry goes
// (returned or dropped), and the start of the handler queued under it, told
// when it returns there.
struct EventHooks {
  std::function<void()> thenStart;
  std::function<void()> onEnd;
  EventHooks(std::function<void()> start, std::function<void()> end)
      : thenStart(std::move(start)), onEnd(std::move(end)) {}
  ~EventHooks() {
    if (onEnd) onEnd();
  }
  EventHooks(const EventHooks&) = delete;
  EventHooks& operator=(const EventHooks&) = delete;
};

// What an event handler injected into a running sentence saves of it.
struct SentenceState {
  std::vector<std::string> args;
  std::string lastKind;
  int condValue = -1;
  std::string sore, soreTag;  // それ, which the handler's words overwrite
};

struct TRunControl {
  Pos Start;     // block start; calls and events: the return position
  Pos Continue;  // after the construct; calls: the label's body
  int64_t Counter = 0;
  int64_t Limit = 0;
  RcKind ControlKind = rcThen;
  TextPtr Body;  // the copied block text; null for calls, events, local blocks
  bool HasBlock = false;
  std::string FileName;
  std::string Condition;
  THashNode* Item = nullptr;
  std::shared_ptr<const std::vector<std::string>> Items;  // 反復: the lines walked
  std::shared_ptr<SentenceState> Saved;                   // events injected mid-sentence
  std::shared_ptr<EventHooks> Hooks;                      // events a family follows
  int Line = 0;  // blocks: the line the body starts on; calls and events: the caller's line
};

// A もし construct as read at its position. What IfStatement reads there is
// the text alone (where the conditions and blocks stand, the lines they are
// on), so from the third pass on the conditions are evaluated and the block
// entered without reading the construct again.
struct IfShape {
  struct Branch {
    TextPtr condition;
    std::size_t after = 0;  // the cursor after the condition, where it is evaluated
    int line = 0;           // the current line there
    bool takesTrue = true;
    TRunControl block;
  };
  std::vector<Branch> branches;
  TRunControl elseBlock;
  std::size_t end = 0;  // the cursor after the construct
  int endLine = 0;
};

class TRunControlStack {
 public:
  void Push(TRunControl e) { current_.push_back(std::move(e)); }
  bool Pop(TRunControl& out);
  TRunControl* Top() { return current_.empty() ? nullptr : &current_.back(); }
  const TRunControl& Peek(std::size_t index) const { return current_[index]; }
  std::size_t Depth() const { return current_.size(); }
  void Clear() { current_.clear(); }
  void PushContext();
  void PopContext();
  void ClearAll();
  std::size_t ContextCount() const { return saved_.size(); }
  // How deep the run is in calls: each call or event entry and each nested run.
  std::size_t CallDepth() const;

 private:
  std::vector<TRunControl> current_;
  std::vector<std::vector<TRunControl>> saved_;
  static constexpr std::size_t kSpare = 16;
  std::vector<std::vector<TRunControl>> spare_;  // emptied, with their storage
};

// Options of the command line that belong to the run.
struct StartOptions {
  std::vector<std::string> args;  // the runtime's own arguments (CP932), without our --options
  std::string exePath;            // the running executable (CP932)
  long long maxSteps = -1;        // --max-steps
  // -e: the program itself (as given, UTF-8 or CP932); the script name "-e" stands for it.
  std::optional<std::string> programText;
  // Runtime options with a value given before the script, in order (the
  // option, its value as written): "-security", "-security-floor", …
  std::vector<std::pair<std::string, std::string>> given;
};

class Interp {
 public:
  explicit Interp(const InterpConfig& config);
  ~Interp();
  // The program ends with this interpreter: its dictionary is left to the
  // system instead of being freed record by record (what the run opened is
  // still closed).
  void LeaveMemoryAtExit() { leaveMemoryAtExit_ = true; }
  Interp(const Interp&) = delete;
  Interp& operator=(const Interp&) = delete;

  static Interp* Current();  // the interpreter of this process, when one exists
  Host& host() { return host_; }
  TextClipboard* Clipboard() const { return clipboard_; }

  // ---- start-up and run driver ----
  void ChooseProgram(const StartOptions& opts);
  bool HasProgram() const { return !ProgramFile.empty(); }
  void StartRun();
  // The start routine: prepare the run, then run the program to its first wait.
  void StartRoutine();
  void RunLoop();
  // Runs code in a fresh run-stack context (`enter` moves the cursor there),
  // then puts the cursor and the program file back.
  void RunNested(const std::function<void()>& enter);
  // Runs event code: at once when the program waits; otherwise queued and
  // started after the running step, before the rest of the interrupted code.
  void RunHandler(const Pos& handler, HandlerHooks hooks = {});
  // True while the program is between steps or waiting (no step is running).
  bool Waiting() const { return Cursor.none() || Cursor.atEnd(); }
  bool StepRunning() const { return stepDepth_ > 0; }
  // Whether some family can still deliver an event (FamilyState).
  bool CanDeliverEvents() const;
  // Lets every family state finish its work (FamilyState::Finish).
  void FinishFamilyStates();
  void RequestStop();
  // Closing the main window: runs the exit handler; false refuses the close.
  bool QueryClose();
  bool CloseRequested() const { return closeRequested_; }
  // The close asked for is not wanted after all (moruka -i after an error).
  void CancelClose() { closeRequested_ = false; }
  void RequestClose();

  // ---- source preparation ----
  // `markers`, when given, receives the offset of every line marker written;
  // `map`, when given, where each prepared byte came from.
  void PrepareSource(std::string& text, std::vector<std::size_t>* markers = nullptr, PrepareMap* map = nullptr);
  void ScanLabels(const TextPtr& text, const std::string& file);
  std::string ReadStringLiteral(Pos& cur);
  std::string ExpandLiteral(std::string_view raw);
  int LineNumber();
  // Runs a script file; `readFrom`, when given, is where its text lies (a
  // packed file's extracted copy) while `name` names it in messages.
  void IncludeFile(const std::string& name, const std::string& readFrom = std::string());
  void RunText(const std::string& text);
  TextPtr AddProgramText(std::string prepared);

  // ---- statements ----
  // A sentence being read term by term, to be remembered as a plan when
  // every term turns out to come from the text alone (core/sentence_plan.cpp).
  struct SentenceRecording {
    bool active = false;
    TextPtr text;
    std::size_t start = 0, end = 0;
    int steps = 0;
    uint64_t grammarEpoch = 0;
    std::vector<std::string> terms;
  };
  // One step of the run loop: a remembered sentence's terms pushed at once,
  // or ExecuteStep (recording the sentence when it starts one).
  void PlannedStep(Pos& cur, SentenceRecording& rec);
  void ExecuteStep(Pos& cur);
  void ExecuteVerb();
  // Fails with the too-many-arguments message when terms are left on
  // ArgStack after `name` has taken its own (and empties the stack).
  void CheckNoLeftoverTerms(const std::string& name);
  // `written`: the word as the sentence wrote it (繰り返す for the key 繰返),
  // the name its messages use; null for the record's own name.
  void InvokeWord(THashNode* w, const std::string* written = nullptr);
  std::string ReadRestOfSentence(Pos& cur);
  TextPtr ReadRestOfSentenceText(Pos& cur);
  std::string FunctionCall(const std::string& name, Pos& cur, bool push);

  // ---- binding and word invocation ----
  void BindArguments(THashNode& w);
  bool BindInOrder(const std::vector<std::string>& items);
  void DispatchCommand(THashNode& w, const std::string* written = nullptr);
  // A declared library function: its arguments bound, then the run's call handler.
  void CallForeign(THashNode& w);
  void SetForeignCall(ForeignCallFn call) { foreignCall_ = call; }
  // A command's name in messages: as the running sentence wrote it while
  // its routine runs, else the record's own name.
  const std::string& WordName(const THashNode& w) const {
    return &w == runningWord_ && runningWritten_ ? *runningWritten_ : w.Name;
  }
  std::string GetArgText();
  Num GetArgNumber();
  int GetArgInt();  // GetArgNumber truncated, range-checked to 32 bits
  std::string PopRaw();
  // The value of the next argument when it names a plain variable: popped
  // and read where it stands (no copy of a long text); null, nothing popped,
  // otherwise.
  const TValue* PopArgVariable();
  THashNode* PlainVariable(std::string_view term) const;
  THashNode* RequireObjectWord(bool create);
  void SetResult(std::string value, std::string tag);
  void SetResultNumber(Num v);
  void SetResultText(std::string v);

  // ---- control flow ----
  void PopRunControl();
  bool NextPassInPlace();
  void CallLabel(THashNode& label);
  void JumpToLabel(const std::string& name);
  void IfStatement(Pos& cur);
  void RunIfShape(const IfShape& shape, Pos& cur);
  void IfBranch(Pos& cur, bool keyword);
  void RepeatCount(const std::string& countTerm, Pos& cur);
  void CaseTerm(const std::string& x, Pos& cur);
  int64_t RunDepth() const { return static_cast<int64_t>(RunStack.Depth()); }

  // ---- errors ----
  std::string FormatError(std::string_view message);
  void Warn(std::string_view message);
  // -w: a warning line ("[注　意] file(line行目): message") on standard
  // error, once per place; nothing without -w.
  void RunWarning(int line, std::string_view message);
  // A message in the warning format ("[注　意] file(line行目): message").
  std::string WarningLine(std::string_view message);
  void HandleRunError(const std::string& message);
  void ShowErrorDialog();

  // ---- expressions and terms ----
  void EvaluateExpression(Pos& cur, std::string& result);
  std::string EvaluateExpressionText(std::string_view text);
  std::string ContinueExpression(const std::string& value, const std::string& kind, Pos& cur);
  std::string EvaluateTerm(std::string_view term);
  bool QuickTerm(std::string_view term, std::string& value);
  std::string EvaluateTermText(const TextPtr& text);
  std::string EvaluateTermUnplanned(const TextPtr& text);  // the same without its plan
  std::string EvaluateTermOn(const TextPtr& text);
  std::string ReadTerm(Pos& cur);
  bool AccessValue(std::string_view text, std::string& value);
  static std::string QuoteValue(std::string_view v);
  std::string ReadParenGroup(Pos& cur);
  TextPtr ReadParenGroupText(Pos& cur);
  std::string EvaluateExpressionOn(const TextPtr& text);
  // A program text evaluated through its compiled plan (core/plan.cpp), as a
  // term (EvaluateTermText) or as an expression (EvaluateExpressionOn): false,
  // with nothing changed, when the text has no plan or the plan cannot run.
  // With `integer`, a whole-number result is handed back there instead of
  // as text (kNoInteger there otherwise).
  static constexpr long long kNoInteger = INT64_MIN;
  bool PlannedValue(const TextPtr& text, bool asTerm, std::string& result, long long* integer = nullptr);
  const ValuePlan* PlanOf(const TextPtr& text, bool asTerm);
  // The value of a CSV table's cell or row as the index "#row#col" reads it
  // (col -1: the whole row), with its kind in LastKind.
  std::string CsvCellValue(const TCsvDb& db, int row, int col);
  std::string ReadNumberLiteral(Pos& cur, bool& ok);

  // ---- words ----
  THashNode* FindWord(std::string_view name) const { return Words.Find(name, false); }
  THashNode* FindCallable(std::string_view name) const;
  THashNode* CreateGlobalVariable(const std::string& name, std::string value, std::string tag, int level);
  void SetVar(THashNode* v, std::string value, std::string tag);
  const RoutineTable& Routines() const { return *routines_; }
  // The run's state of one family (words/word_api.h: State<T>).
  FamilyState& StateFor(StateFactory make);
  // Ends every family's state of the run, newest first.
  void EndFamilyStates();
  // True while the states end: callbacks of windows being closed must not
  // reach (or recreate) a state then.
  bool StatesEnding() const { return statesEnding_; }

  // Guards C++ recursion. Nested runs (a label used as a value, a function
  // call, もるかする, a handler) count against the script's nesting limit;
  // groups and evaluations inside one run against their own, larger one.
  // Raises the endless-loop message where one more nested run would not fit
  // (checked before the cursor moves, so the message names the calling line).
  void CheckRunNestingRoom() const;
  class DepthGuard {
   public:
    enum Kind { kEvaluation, kNestedRun };
    explicit DepthGuard(Interp& in, Kind kind = kEvaluation);
    ~DepthGuard() { --*counter_; }

   private:
    int* counter_;
  };

  // ---- state (fields named as the run state names them) ----
  std::string ProgramFile;
  std::string SourceText;
  bool RuntimeMode = false;
  bool FromContainer = false;
  bool DefaultScript = false;
  bool DebugMode = false;
  Pos Cursor;
  int CurrentLine = 0;
  THashHi Words;
  // The terms of the sentence being read, oldest first. An entry is the raw
  // text of one term followed by its particle (`Aを`, `3回`): a name, a
  // number, an expression in parentheses, or a value already computed and
  // written in backquotes (QuoteValue: "`" doubled inside), such as a
  // literal or a command's result; "\\N" stands for the command with id N.
  // Binding matches particles to the word's pattern and leaves one entry per
  // item, in the pattern's order, particles removed; the routine then
  // evaluates each (EvaluateTerm) as it pops it.
  std::vector<std::string> ArgStack;
  TRunControlStack RunStack;
  int CondValue = -1;
  bool StopRequested = false;
  bool PositionalBinding = false;
  bool FirstArgOmitted = false;
  std::string PendingCase;
  bool ErrorWarn = true;
  THashNode* ErrorHandler = nullptr;
  Pos ErrorResume;
  bool InErrorHandler = false;
  THashNode* ExitHandler = nullptr;
  bool LineStop = false;
  // The run's debugger, when one is offered (core/debug_hook.h), and the
  // same while it asks to hear of line ends; null otherwise.
  DebugHook* Debugger = nullptr;
  DebugHook* LineEndHook = nullptr;
  // -w: what hears every line end besides the debugger (the checker's
  // warnings as the run reaches their lines); LineEndHook while no debugger
  // listens.
  DebugHook* LineWatch = nullptr;
  bool WarnMode = false;  // -w
  // A line end already heard that the run reaches again at once (a call
  // returning to it, a block's end after its last verb): not heard twice.
  Pos HeardAt;
  std::vector<TextPtr> ProgramTexts;
  std::string ProgramFolder;
  std::string ProgramPath;
  std::vector<std::string> FuncArgs;
  std::string LastKind;
  int ExitStatus = 0;  // console: 1 once the run ended through an error
  // The bundle with its extracted files and temporary folder (packaging/bundle.h);
  // set at start-up, freed after the families' states when the run ends.
  std::unique_ptr<FamilyState> Bundle;
  bool WaitRequested = false;  // 待機 ran: the run goes on with events
  // Called about every 100 ms while steps run without pumping, so windows
  // still repaint and close; script events wait meanwhile (BusyPumping).
  std::function<void()> BusyHook;
  bool BusyPumping = false;

  // Cached records of system variables consulted on every statement.
  THashNode* vSore = nullptr;     // それ
  THashNode* vSo = nullptr;       // そ
  THashNode* vKaisu = nullptr;    // 回数
  THashNode* vErrMsg = nullptr;   // エラーメッセージ
  THashNode* vErrLine = nullptr;  // エラー行
  THashNode* vNoExit = nullptr;   // 終了不可能

  StartOptions Options;
  int ProgramIndex = 0;
  ObjectAccess* Objects = nullptr;  // GUI objects (core/objects.h), when the program has them
  long long StepCount = 0;
  // How the run took each sentence and value: which fast path, or the text
  // read again. Tests compare these between runs of different lengths to
  // see that a form keeps its fast path pass after pass.
  struct PathCounts {
    uint64_t sentencePlans = 0;    // a remembered sentence's terms pushed at once
    uint64_t assignmentPlans = 0;  // a remembered assignment
    uint64_t sentencesRead = 0;    // a sentence seen before, read term by term again
    uint64_t valuePlans = 0;       // a value computed by its compiled plan
    uint64_t valuesRead = 0;       // a value seen before, read again (no plan, or a plan's miss)
    uint64_t inPlacePasses = 0;    // a loop gone round in place
    uint64_t appendsInPlace = 0;   // X=X&… appended to X's own text
  } Paths;

 private:
  friend class DepthGuard;
  void RegisterStartupVariables();
  void LoadStartFile(const std::string& path);
  bool ReadStartText(const std::string& path, std::string& text);
  bool LoadBundleScript(const std::string& exe);
  void ParseCommandLine(const std::vector<std::string>& args, std::size_t from, std::string& start);
  void AfterTerm(Pos& cur, std::string term, bool plainWord, std::size_t termEnd, bool fromText);
  // The pieces of a step (ExecuteStep).
  void SentenceEndAtBreak(Pos& cur);
  void LiteralTerm(Pos& cur);
  bool NumberTerm(Pos& cur);
  [[noreturn]] void NotASentence(const Pos& cur, unsigned char c);
  // What a step pushed, for the sentence being recorded: terms read from the
  // text alone, and whether it pushed anything else.
  int textPushes_ = 0;
  bool otherPush_ = false;
  // The sentence being recorded during a step, for a sentence whose verb
  // runs in the step that pushes it (at a text's end, as in a one-line
  // block; もし and the loop words): it is remembered there, its terms
  // just pushed (RememberSentenceRunningNow).
  SentenceRecording* recording_ = nullptr;
  void RememberSentenceRunningNow(const Pos& cur, bool fromText, bool verbAtOnce);
  void RememberSentence(SentenceRecording& rec, std::vector<std::string> terms, std::size_t end, int steps,
                        bool verbAtOnce);
  // The remembered verb lookup of the sentence whose terms were just pushed
  // at once, for the verb step that follows; its text is held so the memo
  // lives until then.
  FindMemo* verbMemo_ = nullptr;
  TextPtr verbMemoText_;
  void NotePush(bool fromText);
  bool NamesOwner(const std::string& term) const;
  void Assign(const std::string& name, Pos& cur, const std::string* csvRow, const std::string* csvCol);
  void StoreAssignment(const std::string& name, const TextPtr& valueText, const std::string* csvRow,
                       const std::string* csvCol);
  bool RememberAssignment(Pos& cur, std::size_t wordStart, const std::string& name);
  void RunAssignmentPlan(const SentencePlan& plan, Pos& cur);
  void AssignMember(const std::string& member, Pos& cur);
  void CsvIndexTerm(Pos& cur);
  void ConditionMark(Pos& cur);
  void PushCallArguments(Pos& cur);
  std::string ReadParticle(Pos& cur);
  std::string ReadWordValue(const std::string& w, Pos& cur);
  std::string MemberAccess(THashNode* x, Pos& cur);
  std::string CsvIndexValue(const TCsvDb& db, Pos& cur);
  std::size_t CutSentenceWord(std::string_view span) const;
  bool SpanNamesWord(std::string_view span) const;
  std::size_t PropertyCut(std::string_view span) const;
  std::size_t EndingAt(std::string_view s, std::size_t i, bool needBoundary) const;
  bool WordMayStartAt(std::string_view s, std::size_t i) const;
  std::vector<std::string> endings_;
  uint64_t endingsVersion_ = 0;           // moves when the endings are set anew
  std::vector<std::string> verbEndings_;  // pattern endings that hold a verb (へ飛ぶ)
  std::size_t VerbEndingSpan(std::string_view span, const Pos& after) const;
  std::unordered_map<unsigned, std::vector<std::string>> endingIndex_;
  static unsigned FirstCharKey(std::string_view s, std::size_t i);
  void EventFallback(const std::string& verb);
  void JoinMemberTerm(std::string& term, bool plainWord);
  bool AssignCellInPlace(THashNode& v, int64_t row, int64_t col, bool hasCol, const std::string& value);
  bool TryAppendInPlace(const std::string& name, const TextPtr& valueText);
  bool AppendShapeFits(const TextPtr& text, std::size_t restBegin);
  bool MayCallWord(std::string_view text) const;
  std::size_t ArgumentExtent(const Pos& from);
  TextPtr ConditionAt(Pos& cur);
  std::string RunLabelAsValue(THashNode& label);
  std::string RunCommandAsValue(THashNode& cmd);

  Host& host_;
  TextClipboard* clipboard_;
  const BundleHooks* bundles_;
  const WordSource* words_;
  const RoutineTable* routines_;
  const WordFlags* windowWords_;
  bool windowSystemPrepared_ = false;
  ForeignCallFn foreignCall_ = nullptr;  // set by the first library declaration of the run
  std::vector<std::pair<StateFactory, std::unique_ptr<FamilyState>>> familyStates_;
  bool closeRequested_ = false;
  bool statesEnding_ = false;
  int stepDepth_ = 0;
  long long busyCheck_ = 0;  // steps since the clock was last read
  long long lastBusyMs_ = 0;
  void MaybeRunBusyHook();  // steps running (nested runs inside a step count too)
  struct PendingHandler {
    Pos handler;
    HandlerHooks hooks;
  };
  std::vector<PendingHandler> pendingHandlers_;  // event code that arrived inside a step
  void StartPendingHandlers();
  TRunControl EnterEvent(const Pos& handler);
  std::string startFolder_;                      // absolute folder of the start file
  const THashNode* runningWord_ = nullptr;       // the command whose routine is running
  const std::string* runningWritten_ = nullptr;  // its name as written, or null
  bool firstRun_ = true;
  bool leaveMemoryAtExit_ = false;
  std::set<std::string> warned_;  // the -w lines already shown
  int runDepth_ = 0;
  int evaluationDepth_ = 0;
  friend struct StatementAccess;

 public:
  // The text of a condition of もし, up to its branch keyword.
  std::string ReadConditionText(Pos& cur);
  // The condition of もし as the expression it is evaluated as.
  std::string RewriteCondition(std::string_view cond);
  // Helpers shared by the statement, term and control files.
  void SkipGaps(Pos& cur) const;
  void SkipTabsSpaces(Pos& cur) const;
  std::string ReadWord(Pos& cur);
  std::string ReadWordTerm(Pos& cur);
  std::string ReadSpan(Pos& cur);    // up to the next delimiter, no cutting
  std::string ReadEnding(Pos& cur);  // the longest ending at cur
  void ConsumeLineBreak(Pos& cur);
  bool HearLineEnd(const Pos& cur);
  bool AtBlockEnd(const Pos& cur) const;
  bool LineIsBlank(const Pos& cur) const;
  const std::vector<std::string>& Endings() const;
  void SetEndings(const std::vector<std::string>& patternItems, const std::vector<std::string>& verbEndings);
  bool StartsWithKeyword(const Pos& cur, std::string_view kw) const { return cur.startsWith(kw); }
  bool AtBranchKeyword(const Pos& cur) const;
  std::size_t BranchKeywordLength(const Pos& cur, unsigned prevCode) const;
  void EnterBlock(TRunControl& e, RcKind kind, const Pos& after);
  void ReturnFrom(TRunControl& e);
  void SetLoopCount(int64_t n);
  void ReadBlock(TRunControl& e, Pos& cur);
  void ReadBlockAndSkip(TRunControl& e, Pos& cur);
  void DoEnd();
  void ShowPlainMessage(const std::string& text);
  int TabWidth();  // タブ文字の個数
  void DoWait();
};

// Character classes of the sentence reader.
bool IsGapChar(unsigned char c);
bool IsWordDelimiter(unsigned char c);
bool IsOperatorChar(unsigned char c);

// The value of a `…` or "…" literal that embeds no term, or false.
bool SimpleLiteral(std::string_view raw, std::string& value);

// A row or column index of "A#row#col": a whole number in range, else -1.
int TableIndexOf(int64_t n);
int TableIndexOf(std::string_view text);

}  // namespace moruka
