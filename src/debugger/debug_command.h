// The console debugger's command line, read without side effects.
#pragma once
#include <string>

namespace moruka {

struct DebugCommand {
  enum Kind {
    kNone,      // an empty line
    kStep,      // s(tep)
    kNext,      // n(ext)
    kOut,       // r(eturn)
    kContinue,  // c(ontinue)
    kQuit,      // q(uit)
    kList,      // b(reak) alone
    kBreak,     // b(reak) [file:]N
    kClear,     // cl(ear) [file:]N
    kBadLine,   // b or cl with no line number (for b, cl and this: `text` holds what was given)
    kPrint,     // p NAME or an expression: `text`
    kWhere,     // w(here)
    kTable,     // v
    kHelp,      // h, ?, help
    kUnknown,   // `text` holds the command word
  };
  Kind kind = kNone;
  std::string file;  // kBreak, kClear: empty for the running file
  int line = 0;      // kBreak, kClear: from 1
  std::string text;
};

// `line` as CP932 text.
DebugCommand ParseDebugCommand(const std::string& line);

}  // namespace moruka
