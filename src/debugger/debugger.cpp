// The debugger's core: when to stop, and what a stop shows.
#include "debugger/debugger.h"

#include <algorithm>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/dictionary.h"
#include "core/errors.h"
#include "core/interp.h"

namespace moruka {

namespace {

// The first `limit` characters of a text.
std::string CutText(const std::string& s, std::size_t limit) {
  std::size_t at = 0;
  for (std::size_t n = 0; at < s.size() && n < limit; ++n) at += CharLen(s, at);
  return s.substr(0, at);
}

bool Shown(const THashNode& w) { return w.Kind == kVariable || w.Kind == kObject || w.Kind == kDictionary; }

std::string ValueText(const THashNode& w) { return w.Kind == kDictionary && w.Dict ? w.Dict->AsText() : w.Value.str(); }

// The lowest level a filter shows; a text that is no integer counts as -1.
bool LowestLevel(const std::string& text, int& level) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  int64_t v = 0;
  level = ParseIntegerText(t, v) ? static_cast<int>(v) : -1;
  return true;
}

}  // namespace

Debugger::Debugger(Interp& in, DebugFace* face) : in_(in), face_(face) {
  in_.Debugger = this;
  Refresh();
}

Debugger::~Debugger() {
  if (in_.Debugger == this) in_.Debugger = nullptr;
  if (in_.LineEndHook == this) in_.LineEndHook = in_.LineWatch;
}

void Debugger::Refresh() {
  quiet_ = !in_.LineStop && !pause_ && mode_ == Mode::kRun;
  const bool listen = !quiet_ || !breakpoints_.empty();
  in_.LineEndHook = listen ? this : in_.LineWatch;
}

void Debugger::RequestPause() {
  if (showing_) return;
  pause_ = true;
  Refresh();
}

void Debugger::AtLineEnd(const Pos& at) {
  if (in_.LineWatch) in_.LineWatch->AtLineEnd(at);
  // The common case first: a loop passing again a line end that no breakpoint names.
  if (quiet_ && at.off == cachedOff_ && at.text == cachedText_ && !cachedHit_) return;
  if (showing_) return;  // one stop at a time
  if (quiet_) {
    if (AtBreakpoint(at)) StopAt(at, StopReason::kBreakpoint);
    return;
  }
  StopReason why = pause_ ? StopReason::kPause : StopReason::kLineStop;
  bool stop = pause_ || in_.LineStop;
  if (!stop) {
    const std::size_t depth = in_.RunStack.CallDepth();
    stop = mode_ == Mode::kNext ? depth <= depth_ : depth < depth_;
  }
  if (!stop && AtBreakpoint(at)) {
    stop = true;
    why = StopReason::kBreakpoint;
  }
  if (stop) StopAt(at, why);
}

void Debugger::StopAt(const Pos& at, StopReason why) {
  // An empty or comment line runs nothing: no stop there.
  if (!in_.LineIsBlank(at)) Open(why);
}

bool Debugger::OpenNow(bool afterError, const std::string& word) {
  picked_ = word;
  const bool ended = Open(afterError ? StopReason::kError : StopReason::kAsked);
  picked_.clear();
  return ended;
}

bool Debugger::Open(StopReason why) {
  if (showing_ || !face_) return false;
  // CurrentLine may be behind after a jump; after an error it is the error's line.
  if (why != StopReason::kError) {
    in_.LineNumber();
  } else if (in_.vErrLine) {
    int64_t line = 0;
    if (ParseIntegerText(in_.vErrLine->Value.str(), line)) in_.CurrentLine = static_cast<int>(line);
  }
  showing_ = true;
  stopFlag_ = false;
  pause_ = false;
  DebugAnswer answer = DebugAnswer::kContinue;
  try {
    answer = face_->Show(*this, why);
  } catch (...) {
    showing_ = false;
    throw;
  }
  showing_ = false;
  Apply(answer);
  if (!stopFlag_) return false;
  return CloseRunNow(in_);
}

bool CloseRunNow(Interp& in) {
  // The sentence that was stopped does not go on, and its terms are not the
  // exit handler's; kept for the run that goes on when the handler refuses.
  std::vector<std::string> pending;
  pending.swap(in.ArgStack);
  in.RequestClose();
  const bool ended = in.QueryClose();
  if (!ended) in.ArgStack.swap(pending);
  return ended;
}

void Debugger::Apply(DebugAnswer answer) {
  in_.LineStop = answer == DebugAnswer::kStep;
  mode_ = answer == DebugAnswer::kNext ? Mode::kNext : answer == DebugAnswer::kOut ? Mode::kOut : Mode::kRun;
  depth_ = in_.RunStack.CallDepth();
  stopFlag_ = answer == DebugAnswer::kStop;
  Refresh();
}

bool Debugger::AtBreakpoint(const Pos& at) {
  if (breakpoints_.empty()) return false;
  // A loop passes the same line end again and again: the answer is kept
  // with its place (the text too, so its address is not taken by another)
  // until the breakpoints change.
  if (at.off != cachedOff_ || at.text != cachedText_) {
    cachedText_ = at.text;
    cachedOff_ = at.off;
    cachedHit_ = BreakpointOnLine(in_.LineNumber());
  }
  return cachedHit_;
}

bool Debugger::BreakpointOnLine(int line) const {
  // The file's name only where a breakpoint has this line.
  bool maybe = false;
  for (const Breakpoint& b : breakpoints_) maybe |= b.line == line;
  if (!maybe) return false;
  const std::string file = FileName();
  return std::any_of(breakpoints_.begin(), breakpoints_.end(),
                     [&](const Breakpoint& b) { return b.line == line && b.file == file; });
}

void Debugger::ForgetPlace() {
  cachedText_.reset();
  cachedOff_ = 0;
  cachedHit_ = false;
}

void Debugger::AddBreakpoint(const std::string& file, int line) {
  Breakpoint b{file.empty() ? FileName() : FileNamePart(file), line};
  for (const Breakpoint& have : breakpoints_)
    if (have.file == b.file && have.line == b.line) return;
  breakpoints_.push_back(b);
  ForgetPlace();
  Refresh();
}

bool Debugger::RemoveBreakpoint(const std::string& file, int line) {
  const std::string name = file.empty() ? FileName() : FileNamePart(file);
  auto it = std::find_if(breakpoints_.begin(), breakpoints_.end(),
                         [&](const Breakpoint& b) { return b.file == name && b.line == line; });
  if (it == breakpoints_.end()) return false;
  breakpoints_.erase(it);
  ForgetPlace();
  Refresh();
  return true;
}

// ---- what a face shows ----

std::string Debugger::FileName() const { return FileNamePart(in_.ProgramFile); }

int Debugger::Line() const { return in_.CurrentLine; }

// The prepared text the cursor is in: the program or an included file, also
// from inside a block (a copy of part of one); else the text itself (a text
// run by a word).
const std::string& Debugger::RunningText() const {
  static const std::string none;
  const TextPtr& at = in_.Cursor.text;
  const std::vector<TextPtr>& texts = in_.ProgramTexts;
  if (!at) return texts.empty() ? none : *texts.front();
  for (const TextPtr& t : texts)
    if (t == at) return *t;
  for (auto t = texts.rbegin(); t != texts.rend(); ++t)
    if ((*t)->find(*at) != std::string::npos) return **t;
  return *at;
}

std::string Debugger::ShownText() const {
  // Each marker "N:" after a line break (0-based) becomes N + 1.
  const std::string& t = RunningText();
  std::string out = "1:";
  out.reserve(t.size() + t.size() / 16);
  std::size_t at = 0;
  while (at < t.size()) {
    const std::size_t br = t.find("\r\n", at);
    if (br == std::string::npos) {
      out.append(t, at, std::string::npos);
      break;
    }
    out.append(t, at, br + 2 - at);
    at = br + 2;
    std::size_t digits = at;
    while (digits < t.size() && t[digits] >= '0' && t[digits] <= '9') ++digits;
    if (digits > at && digits < t.size() && t[digits] == ':' && digits - at < 10) {
      out += IntText(std::stoll(t.substr(at, digits - at)) + 1);
      at = digits;
    }
  }
  return out;
}

std::string Debugger::LineText(int line) const {
  // Line N+1 starts after the marker "N:" that follows a line break.
  auto find = [line](const std::string& t, std::string& out) {
    std::size_t start = 0;
    if (line > 1) {
      const std::string marker = "\n" + IntText(line - 1) + ":";
      std::size_t at = t.find(marker);
      if (at == std::string::npos) return false;
      start = at + marker.size();
    } else if (line != 1) {
      return false;
    }
    std::size_t end = t.find_first_of("\r\n", start);
    out = t.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
  };
  std::string out;
  if (find(RunningText(), out)) return out;
  if (in_.Cursor.text && find(*in_.Cursor.text, out)) return out;
  return std::string();
}

std::string Debugger::RunControlName(int kind) {
  switch (kind) {
    case 0:
      return "もし、ならば"_sj;
    case 1:
      return "もし、違えば"_sj;
    case 2:
      return "繰り返す"_sj;
    case 3:
      return "回"_sj;
    case 4:
      return "呼ぶ"_sj;
    case 5:
      return "イベント"_sj;
    case 6:
      return "反復"_sj;
    case 7:
      return "不明"_sj;
    case 8:
      return "条件分岐"_sj;
    case 10:
      return "ここから"_sj;
    default:
      return "その他"_sj;
  }
}

std::vector<std::string> Debugger::RunStackNames() const {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < in_.RunStack.Depth(); ++i)
    names.push_back(IntText(static_cast<long long>(i) + 1) + ":" + RunControlName(in_.RunStack.Peek(i).ControlKind));
  return names;
}

std::vector<std::string> Debugger::Header() { return {"名前"_sj, "値"_sj, "型/説明"_sj, "宣言レベル"_sj}; }

namespace {

// A word's row; its value cut at `limit` characters.
VariableRow RowOf(const THashNode& w, std::size_t limit) {
  const std::string value = ValueText(w);
  return {w.Name, limit ? CutText(value, limit) : value, w.Tag, IntText(w.Id), w.Kind == kDictionary && w.Dict};
}

}  // namespace

std::vector<VariableRow> Debugger::Rows(const VariableFilter& filter) const {
  int lowest = 0;
  const bool byLevel = LowestLevel(filter.level, lowest);
  const std::string sore = "それ"_sj;
  std::vector<VariableRow> rows;
  auto add = [&](const THash& table) {
    for (const THashNode* w : table.AllRecords()) {
      if (!Shown(*w)) continue;
      if (w->Name != sore && byLevel && w->Id < lowest) continue;
      if (w->Kind == kObject && !filter.guiObjects) continue;
      rows.push_back(RowOf(*w, kRowValueLimit));
    }
  };
  add(in_.Words.Global());
  if (filter.locals)
    for (std::size_t i = 0; i < in_.Words.ScopeCount(); ++i)
      if (const THash* scope = in_.Words.Scope(i)) add(*scope);
  return rows;
}

std::vector<VariableRow> Debugger::WholeRows(WordSet set) const {
  const std::string sore = "それ"_sj;
  std::vector<VariableRow> rows;
  auto add = [&](const THash& table) {
    for (const THashNode* w : table.AllRecords()) {
      if (!Shown(*w) || w->Kind == kObject) continue;
      const bool system = w->Id < 0 && w->Name != sore;
      if (set == WordSet::kLocals || system == (set == WordSet::kSystem)) rows.push_back(RowOf(*w, 0));
    }
  };
  if (set != WordSet::kLocals) add(in_.Words.Global());
  if (set == WordSet::kLocals)
    for (std::size_t i = 0; i < in_.Words.ScopeCount(); ++i)
      if (const THash* scope = in_.Words.Scope(i)) add(*scope);
  return rows;
}

int Debugger::FindRow(const std::vector<VariableRow>& rows, std::string_view prefix) {
  const std::string p = Trim(prefix);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].name.compare(0, p.size(), p) == 0) return static_cast<int>(i);
  return -1;
}

bool Debugger::KeyRows(const std::vector<std::string>& path, std::vector<VariableRow>& rows) const {
  const THashNode* w = path.empty() ? nullptr : in_.Words.Find(path.front(), true);
  for (std::size_t i = 1; w && i < path.size(); ++i)
    w = w->Kind == kDictionary && w->Dict ? w->Dict->Find(path[i], false) : nullptr;
  if (!w || w->Kind != kDictionary || !w->Dict) return false;
  rows.clear();
  for (const THashNode* key : w->Dict->AllRecords()) rows.push_back(RowOf(*key, 0));
  return true;
}

bool Debugger::FullValue(const std::string& name, std::string& value) const {
  const THashNode* w = in_.Words.Find(name, true);
  if (!w || !Shown(*w)) return false;
  value = ValueText(*w);
  return true;
}

std::string Debugger::ValueOf(const std::string& text) {
  std::string value;
  if (FullValue(text, value)) return value;
  // An expression is evaluated where the run stopped; its errors are only shown.
  const std::string log = ErrorLog();
  try {
    value = in_.EvaluateExpressionText(text);
  } catch (const EMoru& e) {
    value = e.message();
  } catch (const EPlain& e) {
    value = e.message();
  }
  ErrorLog() = log;
  return value;
}

}  // namespace moruka
