// The console face of the debugger: commands in the manner of pdb.
#include "app/console_debug_face.h"

#include "app/console_host.h"
#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/errors.h"
#include "core/interp.h"
#include "platform/encoding.h"

namespace moruka {

namespace {

// The word before the first space, and the trimmed rest.
void Split(const std::string& line, std::string& command, std::string& argument) {
  const std::string t = Trim(line);
  const std::size_t space = t.find(' ');
  command = t.substr(0, space);
  argument = space == std::string::npos ? std::string() : Trim(t.substr(space + 1));
}

bool Is(const std::string& command, const char* shortName, const char* longName) {
  return command == shortName || command == longName;
}

// "[file:]N": false when N is no line number.
bool ParseLocation(const std::string& text, std::string& file, int& line) {
  const std::size_t colon = text.rfind(':');
  file = colon == std::string::npos ? std::string() : text.substr(0, colon);
  const std::string number = colon == std::string::npos ? text : text.substr(colon + 1);
  if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) return false;
  line = std::stoi(number);
  return line > 0;
}

// A value on one line, cut after `limit` characters with "…".
std::string OneLine(const std::string& value, std::size_t limit) {
  std::string out;
  std::size_t n = 0;
  for (std::size_t i = 0; i < value.size(); ++n) {
    if (n == limit) return out + "…"_sj;
    const std::size_t len = CharLen(value, i);
    if (value[i] == '\r' || value[i] == '\n') {
      if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
      out += ' ';
      ++i;
      continue;
    }
    out.append(value, i, len);
    i += len;
  }
  return out;
}

const char* kHelp =
    "s(tep)        次の行で止まる\n"
    "n(ext)        この深さか浅いところの次の行で止まる\n"
    "r(eturn)      呼び出し元に戻ったところで止まる\n"
    "c(ontinue)    連続実行\n"
    "b(reak) [ファイル:]N  N行目で止まる (Nなし: 一覧)\n"
    "cl(ear) [ファイル:]N  N行目の停止を外す\n"
    "p 名前か式    値を全部表示する\n"
    "w(here)       実行制御の一覧 (外側から)\n"
    "v             変数の一覧\n"
    "q(uit)        実行中断\n"
    "h, ?          このヘルプ\n"
    "空行は前のコマンドを繰り返します。\n";

}  // namespace

void ConsoleDebugFace::Say(const std::string& sjis) { host_.WriteDebugText(sjis); }

DebugAnswer ConsoleDebugFace::Show(Debugger& debugger, StopReason /*why*/) {
  const int line = debugger.Line();
  Say("[デバッグ] "_sj + debugger.FileName() + "(" + IntText(line) + "行目)\n"_sj);
  Say(IntText(line) + ": " + debugger.LineText(line) + "\n");
  if (!debugger.Picked().empty()) {
    Say(debugger.Picked() + ": ");
    PrintValue(debugger, debugger.Picked());
  }
  for (;;) {
    Say("デバッグ> "_sj);
    std::string input;
    if (!host_.ReadDebugLine(input)) {
      Say("\n");
      return DebugAnswer::kContinue;  // end of input: a piped run never hangs
    }
    if (Trim(input).empty()) input = last_;
    last_ = input;
    DebugAnswer answer;
    if (Command(debugger, input, answer)) return answer;
  }
}

bool ConsoleDebugFace::Command(Debugger& debugger, const std::string& line, DebugAnswer& answer) {
  std::string command, argument;
  Split(line, command, argument);
  if (command.empty()) return false;
  if (Is(command, "s", "step")) {
    answer = DebugAnswer::kStep;
  } else if (Is(command, "n", "next")) {
    answer = DebugAnswer::kNext;
  } else if (Is(command, "r", "return")) {
    answer = DebugAnswer::kOut;
  } else if (Is(command, "c", "continue")) {
    answer = DebugAnswer::kContinue;
  } else if (Is(command, "q", "quit")) {
    answer = DebugAnswer::kStop;
  } else {
    if (Is(command, "b", "break") || Is(command, "cl", "clear"))
      Breakpoints(debugger, command, argument);
    else if (command == "p")
      PrintValue(debugger, argument);
    else if (Is(command, "w", "where"))
      Where(debugger);
    else if (command == "v")
      Table(debugger);
    else if (command == "h" || command == "?" || command == "help")
      Say(SjisFromUtf8(kHelp));
    else
      Say("コマンドが分かりません: "_sj + command + "(h でヘルプ)\n"_sj);
    return false;
  }
  return true;
}

void ConsoleDebugFace::Breakpoints(Debugger& debugger, const std::string& command, const std::string& argument) {
  const bool add = Is(command, "b", "break");
  if (add && argument.empty()) {
    for (const Breakpoint& b : debugger.Breakpoints()) Say(b.file + ":" + IntText(b.line) + "\n");
    return;
  }
  std::string file;
  int line = 0;
  if (!ParseLocation(argument, file, line)) {
    Say("行番号を指定してください: "_sj + argument + "\n");
    return;
  }
  if (add)
    debugger.AddBreakpoint(file, line);
  else if (!debugger.RemoveBreakpoint(file, line))
    Say("その行に停止はありません: "_sj + argument + "\n");
}

void ConsoleDebugFace::PrintValue(Debugger& debugger, const std::string& text) {
  std::string value;
  if (debugger.FullValue(text, value)) {
    Say(value + "\n");
    return;
  }
  Interp& in = debugger.Run();
  // An expression is evaluated where the run stopped; its errors are only shown.
  const std::string log = ErrorLog();
  try {
    value = in.EvaluateExpressionText(text);
  } catch (const EMoru& e) {
    value = e.message();
  } catch (const EPlain& e) {
    value = e.message();
  }
  ErrorLog() = log;
  Say(value + "\n");
}

void ConsoleDebugFace::Where(Debugger& debugger) {
  Interp& in = debugger.Run();
  const std::vector<std::string> names = debugger.RunStackNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const TRunControl& e = in.RunStack.Peek(i);
    Say(names[i] + " " + FileNamePart(e.FileName) + "(" + IntText(e.Line) + "行目)\n"_sj);
  }
}

void ConsoleDebugFace::Table(Debugger& debugger) {
  std::string out;
  for (const std::string& h : Debugger::Header()) out += (out.empty() ? "" : "\t") + h;
  Say(out + "\n");
  for (const VariableRow& r : debugger.Rows(VariableFilter{}))
    Say(r.name + "\t" + OneLine(r.value, 100) + "\t" + OneLine(r.type, 100) + "\t" + r.level + "\n");
}

}  // namespace moruka
