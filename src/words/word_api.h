// The one header a word family includes.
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
// Arguments. When a routine runs, binding has left one raw term per item of
// the word's pattern on the argument stack, in the pattern's order, so the
// LAST item is on top: `GetArgText` and `PopRaw` take the top. A routine of
// pattern "?を,?に" reads its に argument first, then its を argument. `Args`
// below reads them by position instead: `Args a(in, 2); a.Text(0)` is the を
// argument. An omitted first argument arrives as the term それ.
//
// Results: `SetResultText`, `SetResultNumber` or `SetResult` (value and tag)
// leave the word's value in それ. Errors: `RaiseError` (core/errors.h) with
// the system's message; the binding code wraps it with the word's name.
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
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/interp.h"
#include "core/sjis_literal.h"

namespace moruka {

struct WordDef {
  const char* name;  // as scripts write it, CP932 ("…"_sj); any synonym of its row
  WordRoutine routine;
};

struct WordFamily {
  const char* name;               // for messages and tests, ASCII
  std::span<const WordDef> words;
  StateFactory state;             // its per-run state, or kNoState
  bool computeOnly;               // touches no file, process, network or window and never waits
  bool needsWindowSystem = false; // its words draw, open windows or read the screen
};

inline constexpr StateFactory kNoState = nullptr;
inline constexpr bool kComputeOnly = true;
inline constexpr bool kActsOutside = false;
inline constexpr bool kNeedsWindowSystem = true;

// The factory of a state type, which is also its key inside the interpreter.
template <class T>
std::unique_ptr<FamilyState> NewState() {
  return std::make_unique<T>();
}

// The run's state of type T, created at its first use in the run.
template <class T>
T& State(Interp& in) {
  return static_cast<T&>(in.StateFor(&NewState<T>));
}

// The arguments of the running word by position (0 = the pattern's first
// item). Takes the word's `count` raw terms off the stack at construction;
// a term is evaluated each time it is read.
class Args {
 public:
  Args(Interp& in, std::size_t count);
  std::size_t size() const { return raw_.size(); }
  const std::string& Raw(std::size_t i) const;
  std::string Text(std::size_t i);
  Num Number(std::size_t i);
  int Int(std::size_t i);

 private:
  Interp& in_;
  std::vector<std::string> raw_;
};

}  // namespace moruka
