// The debugger's console face: a prompt on standard error (standard output
// stays the script's), read through the console host's line reader.
#pragma once
#include <string>

#include "debugger/debugger.h"

namespace moruka {

class ConsoleHost;

class ConsoleDebugFace : public DebugFace {
 public:
  explicit ConsoleDebugFace(ConsoleHost& host) : host_(host) {}
  DebugAnswer Show(Debugger& debugger, StopReason why) override;
  // Prints the value of a word or an expression, as the command p does.
  void PrintValue(Debugger& debugger, const std::string& text);

 private:
  // Runs one command; true with `answer` set when it lets the run go on.
  bool Command(Debugger& debugger, const std::string& line, DebugAnswer& answer);
  void Say(const std::string& sjis);
  void Where(Debugger& debugger);
  void Table(Debugger& debugger);

  ConsoleHost& host_;
  std::string last_;  // an empty line repeats it
};

}  // namespace moruka
