// `moruka --dap`: a Debug Adapter Protocol server on the original standard
// input and output. Descriptor 0 reads /dev/null and what the run writes to
// 1 and 2 goes to the client as output events, so nothing writes into the
// protocol. A reader thread parses requests and queues them; only the
// interpreter's thread answers them and touches the run: at once while it
// is stopped, between steps while it runs, in the host's pump while it waits.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace moruka {
class Debugger;
class DebugFace;
}  // namespace moruka

namespace moruka::dap {

// A launch request's arguments.
struct Launch {
  std::string program;  // a native path
  std::vector<std::string> args;
  bool stopOnEntry = false;
  bool noDebug = false;
  bool console = false;  // the console host whatever the display
};

// What a run reaches of the adapter, on the interpreter's thread.
class RunLink {
 public:
  virtual ~RunLink() = default;
  virtual DebugFace& Face() = 0;
  // The run's debugger is made: the breakpoints set so far, a stop on entry.
  virtual void Attach(Debugger& debugger) = 0;
  // Answers the requests that came meanwhile: between steps (`waiting`
  // false: a pause stops at the next line) or in the host's pump while the
  // run waits (a pause stops at once).
  virtual void Poll(bool waiting) = 0;
};

// Runs a launched script to its end and gives its exit status.
using Runner = std::function<int(const Launch&, RunLink&)>;

// Serves until the client disconnects or its input ends or breaks.
int Serve(const Runner& run);

}  // namespace moruka::dap
