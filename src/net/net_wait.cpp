// Waiting inside network words, and the limits they wait with.
#include "net/net_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>

#include "base/sjis.h"
#include "core/position.h"

namespace moruka {

namespace {

// MORUKA_NET_TIMEOUT in milliseconds, or `fallback`.
int LimitMs(int fallback) {
  const char* v = std::getenv("MORUKA_NET_TIMEOUT");
  if (!v || !*v) return fallback;
  char* end = nullptr;
  const double seconds = std::strtod(v, &end);
  // Fractions are taken ("1.5" gives 1500 ms); empty text, trailing junk, zero, negatives, NaN and
  // more than one day fall back, and a day in ms fits an int.
  if (end == v || *end || !(seconds > 0) || seconds > 86400) return fallback;
  return static_cast<int>(seconds * 1000);
}

}  // namespace

// The same variable overrides both the 20 s and the 60 s limits.
int ConnectLimitMs() { return LimitMs(20000); }
int SilenceLimitMs() { return LimitMs(60000); }

void PrepareSockets(Interp& in) { HostOf(in).PrepareEventLoop(); }

// last_ starts at construction, so silence counts from when the wait object is made.
NetWait::NetWait(Interp& in, int limitMs) : in_(in), limitMs_(limitMs), last_(std::chrono::steady_clock::now()) {}

WaitEnd NetWait::Until(const std::function<bool()>& done) {
  // Wakes the wait at least every 20 ms, so limits and stops are seen.
  QTimer tick;
  tick.start(20);
  for (;;) {
    // done is tested first, so a finished wait wins over a stop or timeout seen at the same
    // moment.
    if (done()) return WaitEnd::kDone;
    if (stopped_ || StopRequested(in_)) return WaitEnd::kStopped;
    const auto quiet = std::chrono::steady_clock::now() - last_;
    // The limit measures silence since last_, not the whole time spent in Until.
    if (quiet >= std::chrono::milliseconds(limitMs_)) return WaitEnd::kTimedOut;
    // Sleeps until an event comes, so a wait costs no CPU.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

NetProgress::NetProgress(Interp& in, const std::string& message, std::function<void()> onStop) : in_(in) {
  THashNode* v = FindWord(in, "進行度表示ダイアログ"_sj);
  // The dialog is shown when the variable is missing or is exactly "1".
  shown_ = !v || v->Value.str() == "1";
  if (shown_) HostOf(in).ShowProgress(message, std::move(onStop));
}

NetProgress::~NetProgress() {
  // Closing in the destructor ends the dialog on every way out, exceptions included.
  if (shown_) HostOf(in_).CloseProgress();
}

void NetProgress::Message(const std::string& message) {
  if (shown_) HostOf(in_).SetProgressMessage(message);
}

void NetProgress::Position(int64_t done, int64_t total) {
  if (shown_) HostOf(in_).SetProgress(done, total);
}

// kStopped picks the first text; every other value gives the second.
std::string WaitFailureText(WaitEnd end) { return end == WaitEnd::kStopped ? "中止しました"_sj : "タイムアウト"_sj; }

std::string VariableText(Interp& in, const char* name) {
  THashNode* v = FindWord(in, name);
  return v ? v->Value.str() : std::string();
}

std::string LabelName(Interp& in, const std::string& raw) {
  std::string name = Trim(raw);
  // A name opening with a quote or backquote is evaluated as an expression before unquoting.
  if (!name.empty() && (name[0] == '"' || name[0] == '`')) name = EvaluateTerm(in, name);
  return Unquote(Trim(name));
}

Pos HandlerLabel(Interp& in, const std::string& raw) {
  const std::string name = LabelName(in, raw);
  // An empty name gives a default Pos; an unknown word or one that is not a label raises an error.
  if (name.empty()) return Pos();
  THashNode* w = FindWord(in, name);
  if (!w || w->Kind != kLabel) RaiseError("未定義のラベル\"%s\"に、ジャンプしようとしました。"_sj, {name});
  return w->Target;
}

}  // namespace moruka
