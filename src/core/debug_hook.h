// What the interpreter asks of a debugger. The run holds two pointers to
// one: `Interp::Debugger`, installed for the whole run by whoever offers a
// debugger, and `Interp::LineEndHook`, which the debugger sets only while
// it wants to hear of line ends (a line stop, a breakpoint, a pause), so a
// run without them pays one test per line.
#pragma once
#include <string>

#include "core/position.h"

namespace moruka {

class DebugHook {
 public:
  virtual ~DebugHook() = default;
  // A line ends at `at` (a break, or a block's end), before its sentence's
  // verb runs. When the run is stopped on return, nothing more of the
  // sentence runs.
  virtual void AtLineEnd(const Pos& at) = 0;
  // LineStop (or another reason to stop at line ends) may have changed.
  virtual void Refresh() = 0;
  // Shows the debugger now (a script's request, the error dialog's debug
  // choice), with the row of `word` picked when one is named. True when it
  // ended the run.
  virtual bool OpenNow(bool afterError, const std::string& word) = 0;
};

}  // namespace moruka
