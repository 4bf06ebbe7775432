// The script checker: reads and prepares a script with the interpreter's own
// reader, without running it, and reports what is most likely a mistake
// although the language accepts it (a condition that is always true, text
// dropped after a value, a misspelt name, a jump to no label …).
#pragma once
#include <string>
#include <vector>

#include "core/interp.h"
#include "core/interp_setup.h"

namespace moruka {

struct Finding {
  std::string file;  // the script as named (CP932)
  int line = 0;      // 1-based
  int column = 0;    // 1-based, in characters of the source line
  bool error = false;
  std::string message;  // CP932
  bool note = false;    // info level: likely harmless (a variable never read, a label never reached)
};

// Checks the script `source` (its file's bytes, CP932) named `file`. `in` is
// a fresh interpreter: it gets the run's words, and the script's labels and
// names, and runs nothing.
std::vector<Finding> CheckScript(Interp& in, const WordSource& words, const std::string& file,
                                 const std::string& source);

// "file:line:column: warning: message" (or note:, error:; UTF-8), the form
// editors read.
std::string FindingLine(const Finding& f);
// Every finding as one JSON array (UTF-8).
std::string FindingsJson(const std::vector<Finding>& all);

}  // namespace moruka
