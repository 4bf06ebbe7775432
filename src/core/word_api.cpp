// The word API (core/word_api.h) and its host side (core/host_api.h): what
// word routines and hosts may ask of the interpreter, answered from its state.
#include "core/word_api.h"

#include <cmath>

#include "core/host_api.h"
#include "core/interp.h"

namespace moruka {

FamilyState& StateFor(Interp& in, StateFactory make) { return in.StateFor(make); }
bool StatesEnding(Interp& in) { return in.StatesEnding(); }

// Binding leaves the items on the argument stack with the last on top, so the loop fills raw_ from
// the highest index down: for items A, B, C it pops C into raw_[2], then B, then A into raw_[0].
// Exactly one term per item of ItemsCache is popped, and FirstArgOmitted is read now, at
// construction, not when FirstOmitted() is later called.
Args::Args(Interp& in, const THashNode& word)
    : in_(in), word_(word), raw_(word.ItemsCache.size()), firstOmitted_(in.FirstArgOmitted) {
  // Binding left the items in pattern order, the last on top.
  for (std::size_t i = raw_.size(); i-- > 0;) raw_[i] = in.PopRaw();
}

const std::string& Args::WordName() const { return in_.WordName(word_); }

// at() throws std::out_of_range for an index past the pattern's items, and Text, Number, Int and
// Variable all index the same way.
const std::string& Args::Raw(std::size_t i) const { return raw_.at(i); }
std::string Args::Text(std::size_t i) { return in_.EvaluateTerm(raw_.at(i)); }
// Number and Int go through Text, so each read evaluates the raw term again; reading one argument
// twice runs its term twice.
Num Args::Number(std::size_t i) { return TextToNumber(Text(i)); }
// The number is truncated toward zero before the range check, so -2.7 becomes -2 and 3.9 becomes
// 3.
int Args::Int(std::size_t i) { return ToInt32(std::trunc(Number(i))); }
THashNode* Args::Variable(std::size_t i) const { return in_.PlainVariable(raw_.at(i)); }

std::string QuoteValue(std::string_view v) { return Interp::QuoteValue(v); }

std::string EvaluateTerm(Interp& in, std::string_view term) { return in.EvaluateTerm(term); }
std::string EvaluateExpression(Interp& in, std::string_view text) { return in.EvaluateExpressionText(text); }

void SetResultText(Interp& in, std::string value) { in.SetResultText(std::move(value)); }
void SetResultNumber(Interp& in, Num value) { in.SetResultNumber(value); }
void SetResult(Interp& in, std::string value, std::string tag) { in.SetResult(std::move(value), std::move(tag)); }
THashNode& Sore(Interp& in) { return *in.vSore; }
THashNode& So(Interp& in) { return *in.vSo; }
const std::string& LastKind(Interp& in) { return in.LastKind; }
void SetLastKind(Interp& in, std::string tag) { in.LastKind = std::move(tag); }

THashNode* FindWord(Interp& in, std::string_view name) { return in.FindWord(name); }
const std::string& WordName(Interp& in, const THashNode& word) { return in.WordName(word); }
// Any word already bound to the name is returned as it is, whatever its kind or tag; `tag` and the
// current run depth are used only when a new global variable is made.
THashNode& FindOrCreateVariable(Interp& in, const std::string& name, std::string_view tag) {
  if (THashNode* v = in.FindWord(name)) return *v;
  return *in.CreateGlobalVariable(name, std::string(), std::string(tag), static_cast<int>(in.RunDepth()));
}
void SetVariable(Interp& in, THashNode* v, std::string value, std::string tag) {
  in.SetVar(v, std::move(value), std::move(tag));
}
THashNode& AddGlobalWord(Interp& in, std::unique_ptr<THashNode> word) { return *in.Words.Add(std::move(word)); }
THashNode& AddLocalWord(Interp& in, std::unique_ptr<THashNode> word) { return *in.Words.AddLocal(std::move(word)); }
// Only the global table is searched, so a local word of the same name stays; Touch is called after
// the removal.
void RemoveGlobalWord(Interp& in, std::string_view name) {
  in.Words.Global().Remove(name, false);
  in.Words.Touch();
}

Host& HostOf(Interp& in) { return in.host(); }
void Warn(Interp& in, std::string_view message) { in.Warn(message); }
bool RunWarningsOn(Interp& in) { return in.WarnMode; }
// The -w check is made here as well, so a caller may call this without first asking RunWarningsOn;
// the message is placed at the current line number.
void RunWarning(Interp& in, std::string_view message) {
  if (in.WarnMode) in.RunWarning(in.LineNumber(), message);
}
int64_t RunDepth(Interp& in) { return in.RunDepth(); }
bool StopRequested(Interp& in) { return in.StopRequested; }
bool CloseRequested(Interp& in) { return in.CloseRequested(); }
const Pos& CurrentPosition(Interp& in) { return in.Cursor; }
void IncludeFile(Interp& in, const std::string& name, const std::string& readFrom) { in.IncludeFile(name, readFrom); }
void PrepareSource(Interp& in, std::string& text) { in.PrepareSource(text); }
void RunHandler(Interp& in, const Pos& handler) { in.RunHandler(handler); }
void RunHandler(Interp& in, const Pos& handler, HandlerHooks hooks) { in.RunHandler(handler, std::move(hooks)); }
const std::string& ProgramFolder(Interp& in) { return in.ProgramFolder; }
const std::string& ProgramPath(Interp& in) { return in.ProgramPath; }
const std::string& ExecutablePath(Interp& in) { return in.Options.exePath; }
int TabWidth(Interp& in) { return in.TabWidth(); }

bool QueryClose(Interp& in) { return in.QueryClose(); }
bool StepRunning(Interp& in) { return in.StepRunning(); }
void SetBusyHook(Interp& in, std::function<void()> hook) { in.BusyHook = std::move(hook); }
bool BusyPumping(Interp& in) { return in.BusyPumping; }

const std::string& RunningFile(Interp& in) { return in.ProgramFile; }
std::string WarningLine(Interp& in, std::string_view message) { return in.WarningLine(message); }
void ShowPlainMessage(Interp& in, const std::string& text) { in.ShowPlainMessage(text); }
// Without a debugger this returns false at once and OpenNow is never called.
bool OpenDebugger(Interp& in, const std::string& word) { return in.Debugger && in.Debugger->OpenNow(false, word); }
bool HasDebugger(Interp& in) { return in.Debugger != nullptr; }
// LineStop is set even when no debugger is attached; Refresh is called only when one is.
void StartLineStops(Interp& in) {
  in.LineStop = true;
  if (in.Debugger) in.Debugger->Refresh();
}
ObjectAccess* ObjectsOf(Interp& in) { return in.Objects; }
// The stack is popped only when it is not empty, and on false `raw` is left as the caller gave it.
bool TakeExtraTerm(Interp& in, std::string& raw) {
  if (in.ArgStack.empty()) return false;
  raw = in.PopRaw();
  return true;
}
const std::vector<std::string>& RuntimeArguments(Interp& in) { return in.Options.args; }
// The given options are scanned from the end, so when an option appears twice the later value
// wins: "-security a" then "-security b" gives "b". When it is absent the answer is a reference to
// a function-local static empty string, which stays valid after the call returns.
const std::string& StartOption(Interp& in, std::string_view option) {
  static const std::string kNone;
  for (auto it = in.Options.given.rbegin(); it != in.Options.given.rend(); ++it)
    if (it->first == option) return it->second;
  return kNone;
}
std::unique_ptr<FamilyState>& BundleSlot(Interp& in) { return in.Bundle; }

void SetForeignCall(Interp& in, ForeignCallFn call) { in.SetForeignCall(call); }

THashNode* FindWordKey(Interp& in, std::string_view name) { return in.Words.Find(name, true); }
void SetSentenceEndings(Interp& in, const std::vector<std::string>& patternItems,
                        const std::vector<std::string>& verbEndings) {
  in.SetEndings(patternItems, verbEndings);
}

}  // namespace moruka
