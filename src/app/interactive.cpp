// moruka -i: inputs read until complete, each prepared and run nested in the
// one run, its labels kept for later inputs; それ shown after each.
#include "app/interactive.h"

#include <cctype>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "app/console_host.h"
#include "app/line_editor.h"
#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/errors.h"
#include "core/interp.h"
#include "platform/encoding.h"

namespace moruka {

namespace {

// The input without its literals and comments, and what is left open.
struct Scan {
  std::string code;  // outside literals and comments; lines end in '\n'
  int parens = 0;
  bool open = false;  // a literal or comment not closed
};

bool At(const std::string& s, std::size_t i, const std::string& what) { return s.compare(i, what.size(), what) == 0; }

Scan ScanInput(const std::string& s) {
  static const std::string kOpenKagi = "「"_sj, kCloseKagi = "」"_sj, kOpenDouble = "『"_sj;
  static const std::string kCloseDouble = "』"_sj, kOpenParen = "（"_sj, kCloseParen = "）"_sj;
  Scan out;
  std::string closer;  // of the literal or comment we are in ("\n": a line comment)
  int kagi = 0;        // 「」 nest
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = CharLen(s, i);
    if (!closer.empty()) {
      if (closer == kCloseKagi && At(s, i, kOpenKagi)) ++kagi;
      if (At(s, i, closer) && (closer != kCloseKagi || --kagi == 0)) {
        i += closer.size();
        if (closer == "\n") out.code += '\n';
        closer.clear();
      } else {
        i += len;
      }
      continue;
    }
    if (At(s, i, kOpenKagi)) {
      closer = kCloseKagi;
      kagi = 1;
    } else if (At(s, i, kOpenDouble)) {
      closer = kCloseDouble;
    } else if (s[i] == '"' || s[i] == '`') {
      closer = std::string(1, s[i]);
    } else if (At(s, i, "/*")) {
      closer = "*/";
    } else if (At(s, i, "//") || s[i] == '\'') {
      closer = "\n";
    } else if (s[i] == '{') {
      closer = "}";
    }
    if (!closer.empty()) {
      i += closer == "*/" || At(s, i, "//") ? 2 : len;
      continue;
    }
    if (s[i] == '(' || At(s, i, kOpenParen)) ++out.parens;
    if (s[i] == ')' || At(s, i, kCloseParen)) --out.parens;
    if (s[i] != '\r') out.code.append(s, i, len);
    i += len;
  }
  out.open = !closer.empty() && closer != "\n";
  return out;
}

// Occurrences of `word` starting on a character of `s`.
int Count(const std::string& s, const std::string& word) {
  int n = 0;
  for (std::size_t i = 0; i < s.size(); i += CharLen(s, i))
    if (At(s, i, word)) ++n;
  return n;
}

// Whether `s` ends with `word` on a character boundary.
bool EndsWith(const std::string& s, const std::string& word) {
  if (word.size() > s.size()) return false;
  std::size_t i = 0;
  while (i < s.size() - word.size()) i += CharLen(s, i);
  return i == s.size() - word.size() && At(s, i, word);
}

// A one-line input that reads as a value rather than a sentence: outside
// its literals only ASCII (no particle, no verb), no "=" outside brackets
// (that line is an assignment), and it ends in a digit or a closing bracket
// or quote, or has an operator and ends in a letter. Such an input is
// evaluated and its value shown.
bool LooksLikeExpression(const std::string& input) {
  const Scan scan = ScanInput(input);
  const std::string code = Trim(scan.code);
  const std::string t = Trim(input);
  if (t.empty() || code.find('\n') != std::string::npos) return false;
  int depth = 0;
  bool op = false;
  for (char c : code) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    if (depth == 0 && c == '=') return false;
    op |= depth == 0 && std::string_view("+-*/%^<>").find(c) != std::string_view::npos;
  }
  const unsigned char last = static_cast<unsigned char>(t.back());
  if (std::isdigit(last) || last == ')' || last == '"' || last == '`') return true;
  const std::string closers[] = {"」"_sj, "』"_sj, "）"_sj};
  for (const std::string& close : closers)
    if (EndsWith(t, close)) return true;
  return op && std::isalnum(last);
}

bool StartsWithLabel(const std::string& input) {
  const std::string t = Trim(input);
  return !t.empty() && (t[0] == '*' || At(t, 0, "＊"_sj));
}

}  // namespace

InputNeed WhatInputNeeds(const std::string& sjis) {
  const Scan scan = ScanInput(sjis);
  if (scan.open || scan.parens > 0) return InputNeed::kMore;
  if (Count(scan.code, "ここから"_sj) > Count(scan.code, "ここまで"_sj)) return InputNeed::kMore;
  const std::string code = Trim(scan.code);
  const std::string tails[] = {",", "&", "，"_sj, "＆"_sj};
  for (const std::string& tail : tails)
    if (EndsWith(code, tail)) return InputNeed::kMore;
  if (StartsWithLabel(code)) return InputNeed::kBlockLines;
  const std::size_t lineStart = code.rfind('\n');
  const std::string last = Trim(lineStart == std::string::npos ? code : code.substr(lineStart + 1));
  for (const char* opener : {"ならば", "違えば", "回", "間", "反復", "繰り返す", "ループ", "条件分岐"})
    if (EndsWith(last, SjisFromUtf8(opener))) return InputNeed::kBlockLines;
  return InputNeed::kNothing;
}

namespace {

// Reads one line (Shift-JIS) after a prompt; false at end of input.
using ReadFn = std::function<bool(const char* prompt, std::string& line)>;

// One input read to its end; false at end of input with nothing read.
bool ReadInput(const ReadFn& read, std::string& input) {
  std::string line;
  if (!read("もるか> ", line)) return false;
  input = line;
  InputNeed need = WhatInputNeeds(input);
  while (need == InputNeed::kMore) {
    if (!read("…> ", line)) return true;
    input += "\r\n" + line;
    need = WhatInputNeeds(input);
  }
  if (need == InputNeed::kBlockLines) {
    while (read("…> ", line) && !Trim(line).empty()) input += "\r\n" + line;
  }
  return true;
}

// The reader of a run: on a terminal libedit's editor with its history (or,
// when libedit cannot be opened, plain lines after a prompt); else plain lines.
ReadFn MakeReader(ConsoleHost& host, bool terminal, std::unique_ptr<LineEditor>& editor,
                  const std::function<bool()>& takeInterrupt) {
  auto plain = [&host, terminal](const char* prompt, std::string& line) {
    if (terminal) std::cout << prompt << std::flush;
    return host.ReadDebugLine(line);
  };
  if (!terminal) return plain;
  editor = std::make_unique<LineEditor>([&host] { host.PumpEvents(); }, takeInterrupt);
  std::string reason;
  if (!editor->Open(reason)) {
    std::fprintf(stderr, "moruka: no line editing (%s)\n", reason.c_str());
    editor.reset();
    return plain;
  }
  LineEditor* e = editor.get();
  return [e](const char* prompt, std::string& line) {
    std::string utf8;
    if (!e->Read(prompt, utf8)) return false;
    line = SjisFromUtf8(utf8);
    return true;
  };
}

// Evaluates an input that looks like a value into それ; false when it is
// not one or fails (it then runs as a sentence, which reports its error).
bool EvaluateInput(Interp& in, const std::string& input) {
  if (!LooksLikeExpression(input) || !in.vSore) return false;
  const std::string savedFile = in.ProgramFile;
  in.ProgramFile = "-i";
  bool done = false;
  try {
    std::string text = input;
    in.PrepareSource(text);
    in.vSore->Value = in.EvaluateExpressionText(Trim(text));
    done = true;
  } catch (const EMoru&) {
  } catch (const EPlain&) {
  }
  in.ProgramFile = savedFile;
  ClearErrorLog();
  return done;
}

// Runs one input nested in the run, named "-i" in messages. True when the
// run should go on (an error or Ctrl+C returns to the prompt; おわり ends).
bool RunInput(Interp& in, const std::string& input) {
  ClearErrorLog();
  if (in.vSore) in.vSore->Value = std::string();
  const std::string savedFile = in.ProgramFile;
  try {
    // Read as a file's lines are: each ends in a line break.
    std::string text = input + "\r\n";
    in.ArgStack.clear();
    in.ProgramFile = "-i";
    in.PrepareSource(text);
    TextPtr prepared = MakeProgramText(std::move(text));
    in.ScanLabels(prepared, "-i");
    // A label typed is defined, not run: later inputs call it.
    if (!StartsWithLabel(input)) {
      in.RunNested([&] {
        in.ProgramFile = "-i";
        in.Cursor = Pos(prepared, 0);
        in.CurrentLine = 1;
      });
    }
  } catch (const RunStopped&) {
    // おわり, or the stop an error's dialog asked for: handled below.
  } catch (const EMoru&) {
    in.ShowErrorDialog();
  } catch (const EPlain& e) {
    AppendToErrorLog(in.FormatError(e.message()));
    in.ShowErrorDialog();
  }
  in.ProgramFile = savedFile;
  const bool failed = !Trim(ErrorLog()).empty() && in.ExitStatus != 0;
  if (in.CloseRequested() && !failed) return false;  // おわり
  // An error's dialog asked to end the run; Ctrl+C stopped the input: the run goes on.
  in.StopRequested = false;
  in.ExitStatus = 0;
  in.CancelClose();
  return true;
}

}  // namespace

int RunInteractive(Interp& in, ConsoleHost& host, bool terminal, const std::function<void()>& newInput,
                   const std::function<bool()>& takeInterrupt) {
  std::unique_ptr<LineEditor> editor;
  const ReadFn read = MakeReader(host, terminal, editor, takeInterrupt);
  std::string input;
  while (ReadInput(read, input)) {
    if (Trim(input).empty()) continue;
    newInput();
    if (!EvaluateInput(in, input) && !RunInput(in, input)) break;
    if (in.vSore && !in.vSore->Value.empty()) host.ShowMessage("= " + in.vSore->Value);
  }
  if (terminal) std::cout << '\n' << std::flush;
  return 0;
}

}  // namespace moruka
