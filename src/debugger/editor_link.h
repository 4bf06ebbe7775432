// The editor link: under -debug the run serves the DDE topic "command",
// whose macros (line, pause, break) an external editor sends, and tells the
// editor "razozov" which line runs. Every failure is silent.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "base/export.h"

namespace moruka {

class Interp;

// A topic being served; serving ends with it.
class DdeServing {
 public:
  virtual ~DdeServing() = default;
};

// The DDE transport as the link uses it; the Qt module provides it.
class DdeEndpoint {
 public:
  virtual ~DdeEndpoint() = default;
  // Serves `topic` under the run's own service, calling `onCommand` with
  // each command on the interpreter's thread. It keeps no wait alive. Null
  // when the run cannot listen.
  virtual std::unique_ptr<DdeServing> ServeTopic(Interp& in, const std::string& topic,
                                                 std::function<void(const std::string&)> onCommand) = 0;
  // Sends `command` to a service's topic as DDE送信 does; false when it
  // was not taken.
  virtual bool Send(Interp& in, const std::string& service, const std::string& topic, const std::string& command) = 0;
};

// Serves the topic "command" while the result lives (null when it cannot).
std::unique_ptr<DdeServing> StartEditorLink(Interp& in, DdeEndpoint& dde);
// Runs one macro: its lines joined, split at the first space into a
// command and an argument.
void RunEditorMacro(Interp& in, DdeEndpoint& dde, const std::string& macro);
// Sends "row N" (N the running line, counted from 1) to the editor; the
// debug window's エディタと同期 calls it too.
MORUKA_API bool SendRowToEditor(Interp& in, DdeEndpoint& dde);

}  // namespace moruka
