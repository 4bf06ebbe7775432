// The console face of the debugger: commands in the manner of pdb.
#include "app/console_debug_face.h"

#include "app/console_host.h"
#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/interp.h"
#include "debugger/debug_command.h"
#include "platform/encoding.h"

namespace moruka {

namespace {

// A value on one line, cut after `limit` characters with "…".
std::string OneLine(const std::string& value, std::size_t limit) {
  // Counts characters rather than bytes, and a CR LF pair counts as one character. For example,
  // with limit 3, "ab\r\ncd" goes a, b, then the pair as a space, and at the fourth character it
  // returns "ab …".
  std::string out;
  std::size_t n = 0;
  for (std::size_t i = 0; i < value.size(); ++n) {
    // The ellipsis is added only when characters remain, because the loop stops at the end of the
    // value first.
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

// Written in UTF-8 and converted to CP932 when printed, since Say takes CP932 text.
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

// Prints the stop position, its source line and the picked expression's value, then reads commands
// until one of them resumes the run.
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
    // A blank line runs the previous command again, so repeated steps take only Enter.
    if (Trim(input).empty()) input = last_;
    last_ = input;
    DebugAnswer answer;
    if (Command(debugger, input, answer)) return answer;
  }
}

// Only the resuming commands (step, next, return, continue, quit) return true. Every other command
// prints its result and returns false, so Show prompts again.
bool ConsoleDebugFace::Command(Debugger& debugger, const std::string& line, DebugAnswer& answer) {
  const DebugCommand c = ParseDebugCommand(line);
  switch (c.kind) {
    case DebugCommand::kStep:
      answer = DebugAnswer::kStep;
      return true;
    case DebugCommand::kNext:
      answer = DebugAnswer::kNext;
      return true;
    case DebugCommand::kOut:
      answer = DebugAnswer::kOut;
      return true;
    case DebugCommand::kContinue:
      answer = DebugAnswer::kContinue;
      return true;
    case DebugCommand::kQuit:
      answer = DebugAnswer::kStop;
      return true;
    case DebugCommand::kNone:
      break;
    case DebugCommand::kList:
      for (const Breakpoint& b : debugger.Breakpoints()) Say(b.file + ":" + IntText(b.line) + "\n");
      break;
    case DebugCommand::kBreak:
      debugger.AddBreakpoint(c.file, c.line);
      break;
    case DebugCommand::kClear:
      if (!debugger.RemoveBreakpoint(c.file, c.line)) Say("その行に停止はありません: "_sj + c.text + "\n");
      break;
    case DebugCommand::kBadLine:
      Say("行番号を指定してください: "_sj + c.text + "\n");
      break;
    case DebugCommand::kPrint:
      PrintValue(debugger, c.text);
      break;
    case DebugCommand::kWhere:
      Where(debugger);
      break;
    case DebugCommand::kTable:
      Table(debugger);
      break;
    case DebugCommand::kHelp:
      Say(SjisFromUtf8(kHelp));
      break;
    case DebugCommand::kUnknown:
      Say("コマンドが分かりません: "_sj + c.text + "(h でヘルプ)\n"_sj);
      break;
  }
  return false;
}

void ConsoleDebugFace::PrintValue(Debugger& debugger, const std::string& text) { Say(debugger.ValueOf(text) + "\n"); }

void ConsoleDebugFace::Where(Debugger& debugger) {
  // Relies on RunStackNames having no more entries than the run stack, because entry i of the
  // names is paired with Peek(i).
  Interp& in = debugger.Run();
  const std::vector<std::string> names = debugger.RunStackNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const TRunControl& e = in.RunStack.Peek(i);
    Say(names[i] + " " + FileNamePart(e.FileName) + "(" + IntText(e.Line) + "行目)\n"_sj);
  }
}

void ConsoleDebugFace::Table(Debugger& debugger) {
  std::string out;
  // Joins the header columns with tabs, with no tab before the first column.
  for (const std::string& h : Debugger::Header()) out += (out.empty() ? "" : "\t") + h;
  Say(out + "\n");
  // Value and type are flattened and cut to 100 characters so each variable stays on one
  // tab-separated row; name and level are printed as they are.
  for (const VariableRow& r : debugger.Rows(VariableFilter{}))
    Say(r.name + "\t" + OneLine(r.value, 100) + "\t" + OneLine(r.type, 100) + "\t" + r.level + "\n");
}

}  // namespace moruka
