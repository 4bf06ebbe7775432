// The console debugger's commands, in the manner of pdb.
#include "debugger/debug_command.h"

#include "base/sjis.h"

namespace moruka {

namespace {

// Compares against the two spellings exactly, with no prefix matching, so "ste" or "brea" does not
// count.
bool Is(const std::string& command, const char* shortName, const char* longName) {
  return command == shortName || command == longName;
}

// "[file:]N": false when N is no line number.
bool ParseLocation(const std::string& text, std::string& file, int& line) {
  const std::size_t colon = text.rfind(':');
  file = colon == std::string::npos ? std::string() : text.substr(0, colon);
  const std::string number = colon == std::string::npos ? text : text.substr(colon + 1);
  // Accepts only nine digits or fewer and no sign, so stoi cannot overflow an int; a zero line is
  // then refused by the check below.
  if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) return false;
  line = std::stoi(number);
  return line > 0;
}

// A command that needs nothing after it.
DebugCommand::Kind Plain(const std::string& command) {
  struct Name {
    const char *shortName, *longName;
    DebugCommand::Kind kind;
  };
  // "v" and "?" have no longer spelling, so the same text fills both columns.
  static const Name kNames[] = {
      {"s", "step", DebugCommand::kStep},  {"n", "next", DebugCommand::kNext},
      {"r", "return", DebugCommand::kOut}, {"c", "continue", DebugCommand::kContinue},
      {"q", "quit", DebugCommand::kQuit},  {"w", "where", DebugCommand::kWhere},
      {"v", "v", DebugCommand::kTable},    {"h", "help", DebugCommand::kHelp},
      {"?", "?", DebugCommand::kHelp},
  };
  for (const Name& n : kNames)
    if (Is(command, n.shortName, n.longName)) return n.kind;
  return DebugCommand::kUnknown;
}

}  // namespace

DebugCommand ParseDebugCommand(const std::string& line) {
  DebugCommand c;
  const std::string t = Trim(line);
  // Only a space separates the command word from its argument, and the argument is trimmed: "b
  // x.moru:5" gives "b" and "x.moru:5".
  const std::size_t space = t.find(' ');
  const std::string command = t.substr(0, space);
  const std::string argument = space == std::string::npos ? std::string() : Trim(t.substr(space + 1));
  if (command.empty()) return c;
  // "p" has no long form, and an empty argument is kept as empty text.
  if (command == "p") {
    c.kind = DebugCommand::kPrint;
    c.text = argument;
  } else if (Is(command, "b", "break") || Is(command, "cl", "clear")) {
    const bool add = Is(command, "b", "break");
    // Only "b" without an argument lists the breakpoints. An empty "cl" fails ParseLocation and
    // becomes kBadLine.
    if (add && argument.empty())
      c.kind = DebugCommand::kList;
    else if (ParseLocation(argument, c.file, c.line))
      c.kind = add ? DebugCommand::kBreak : DebugCommand::kClear;
    else
      c.kind = DebugCommand::kBadLine;
    // Whichever kind results, the raw argument is kept for the face to echo.
    c.text = argument;
  } else {
    c.kind = Plain(command);
    // For an unknown command only the word is kept, and the argument is dropped.
    if (c.kind == DebugCommand::kUnknown) c.text = command;
  }
  return c;
}

}  // namespace moruka
