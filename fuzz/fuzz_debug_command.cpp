// The console debugger's command reader over arbitrary lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "debugger/debug_command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const moruka::DebugCommand c = moruka::ParseDebugCommand(std::string(reinterpret_cast<const char*>(data), size));
  const bool located = c.kind == moruka::DebugCommand::kBreak || c.kind == moruka::DebugCommand::kClear;
  if (located && c.line < 1) __builtin_trap();  // a breakpoint's line counts from 1
  return 0;
}
