// The words that reach the run's debugger: DEBUG, 改行で実行を止める, _P
// and ログる.
// A run without a debugger (a window run before its debug window exists)
// shows nothing for DEBUG and _P's plain message for every argument.
#include <memory>
#include <vector>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/host.h"
#include "core/word_api.h"
#include "core/word_record.h"
#include "words/word_families.h"

namespace moruka {

namespace {

void Debug(Interp& in, THashNode&) { OpenDebugger(in); }

void StopAtLineEnds(Interp& in, THashNode&) { StartLineStops(in); }

// The argument names a word: the debugger opens at its row. Otherwise (or
// without a debugger) the text is shown with its value as an expression.
void ShowValue(Interp& in, THashNode& w) {
  const std::string text = Args(in, w).Text(0);
  const THashNode* named = FindWord(in, text);
  const bool shown = named && (named->Kind == kVariable || named->Kind == kObject || named->Kind == kDictionary);
  if (shown && HasDebugger(in)) {
    OpenDebugger(in, named->Name);
    return;
  }
  ShowPlainMessage(in,
                   "「"_sj + text + "」の内容は、"_sj + (shown ? named->Value.str() : EvaluateExpression(in, text)));
}

// ログる's records, one per variable name: the calls counted since the
// log was last shown, the count that shows it, and the values logged.
struct LogRecord {
  std::string name;
  int64_t count = 0;
  int64_t limit = 0;
  std::string log;
};

struct LogState : FamilyState {
  std::vector<LogRecord> records;
  LogRecord& For(const std::string& name) {
    for (LogRecord& r : records)
      if (r.name == name) return r;
    records.push_back(LogRecord{name, 0, 0, std::string()});
    return records.back();
  }
};

// Logs the variable's value; every `limit`-th call shows the log (a window
// run: in a memo, which cancelled or emptied opens the debugger; the
// console: on standard output, nothing read).
void LogValue(Interp& in, THashNode& w) {
  Args a(in, w);
  const std::string name = a.Raw(0);
  const std::string value = a.Text(0);
  LogRecord& r = State<LogState>(in).For(name);
  r.limit = static_cast<int64_t>(a.Number(1));
  ++r.count;
  if (r.limit < 1) return;  // never shown: nothing kept
  r.log += "\r\n(" + IntText(r.count) + ")=" + value;
  if (r.count != r.limit) return;
  const std::string log = std::move(r.log);
  r.log.clear();
  r.count = 0;
  Host& host = HostOf(in);
  if (host.IsConsole()) {
    host.ShowMessage("ログ - \""_sj + name + "\"\r\n" + log);
    return;
  }
  std::string kept;
  if (!host.EditMemo(log, kept, "ログ - \""_sj + name + "\"") || kept.empty()) OpenDebugger(in);
}

// A routine per command id: DEBUG and SHOW share the ids of デバッグ and _P.
// One routine per command id: DEBUG and SHOW share the ids of デバッグ and _P.
const WordDef kWords[] = {
    {"デバッグ"_sj, Debug},
    {"改行で実行を止める"_sj, StopAtLineEnds},
    {"_P", ShowValue},
    {"ログる"_sj, LogValue},
};

}  // namespace

const WordFamily kDebuggerFamily{"debugger", kWords, kNoState, kActsOutside};

}  // namespace moruka
