#include "check/run_warnings.h"

#include "check/checker.h"

namespace moruka {

namespace {

// The number of the line a line end at `at` ends: the marker after the break.
int LineEndingAt(const Pos& at) {
  const std::string& t = *at.text;
  std::size_t k = at.off;
  while (k < t.size() && t[k] != '\r' && t[k] != '\n') ++k;
  while (k < t.size() && (t[k] == '\r' || t[k] == '\n')) ++k;
  int line = 0;
  std::size_t d = k;
  while (d < t.size() && t[d] >= '0' && t[d] <= '9' && line < 100000000) line = line * 10 + (t[d++] - '0');
  return d > k && d < t.size() && t[d] == ':' ? line : -1;
}

}  // namespace

RunWarnings::RunWarnings(Interp& in, const WordSource& words) : in_(in), file_(in.ProgramFile) {
  // The check reads in the run's own interpreter, whose start empties the
  // dictionary and the texts again.
  const std::string source = in.SourceText;
  // Notes (a variable never read …) are for the checker alone.
  for (Finding& f : CheckScript(in, words, file_, source))
    if (!f.note) byLine_[f.line].push_back(std::move(f.message));
  in_.LineWatch = this;
  if (!in_.LineEndHook) in_.LineEndHook = this;
}

RunWarnings::~RunWarnings() {
  if (in_.LineEndHook == this) in_.LineEndHook = nullptr;
  if (in_.LineWatch == this) in_.LineWatch = nullptr;
}

void RunWarnings::AtLineEnd(const Pos& at) {
  if (in_.ProgramFile != file_ || byLine_.empty()) return;
  int line = LineEndingAt(at);
  if (line < 0) line = in_.CurrentLine;
  auto it = byLine_.find(line);
  if (it == byLine_.end()) return;
  for (const std::string& m : it->second) in_.RunWarning(line, m);
  byLine_.erase(it);
}

}  // namespace moruka
