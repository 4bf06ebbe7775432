// moruka -i: one sentence or block at a time, in one run that lives on.
#pragma once
#include <functional>
#include <string>

namespace moruka {

class ConsoleHost;
class Interp;

// What an input (Shift-JIS, lines joined by CR LF) still needs.
enum class InputNeed {
  kNothing,    // complete: run it
  kMore,       // a bracket, quote, comment or ここから is open, or it ends in "," or "&"
  kBlockLines  // it opens a block or a label: lines follow up to an empty one
};
InputNeed WhatInputNeeds(const std::string& sjis);

// Reads inputs from the console host and runs each in the started run `in`;
// prompts only on a terminal. `newInput` forgets a Ctrl+C typed before the
// input started; `takeInterrupt` takes one typed at the editor's prompt,
// which clears the line. Returns the exit status (0).
int RunInteractive(Interp& in, ConsoleHost& host, bool terminal, const std::function<void()>& newInput,
                   const std::function<bool()>& takeInterrupt);

}  // namespace moruka
