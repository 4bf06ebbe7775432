// How a network word waits: it lets events run (sockets, timers, windows)
// until its condition holds, the run or the progress window's stop button
// stops it, or a time limit passes.
//
// Limits: 20 s to connect and 60 s of silence, or MORUKA_NET_TIMEOUT
// seconds for both (tests use short ones).
#pragma once
#include <chrono>
#include <functional>
#include <string>

#include "core/word_api.h"

namespace moruka {

int ConnectLimitMs();
int SilenceLimitMs();

// Starts the event loop (the application, without a window) before the
// first socket of a run.
void PrepareSockets(Interp& in);

enum class WaitEnd { kDone, kTimedOut, kStopped };

class NetWait {
 public:
  NetWait(Interp& in, int limitMs);
  // Something arrived: the limit counts again from now.
  void Touch() { last_ = std::chrono::steady_clock::now(); }
  // The stop button: the wait ends with kStopped.
  void Stop() { stopped_ = true; }
  bool Stopped() const { return stopped_; }
  // Lets events run until `done` is true, the stop, or the limit.
  WaitEnd Until(const std::function<bool()>& done);

 private:
  Interp& in_;
  int limitMs_;
  bool stopped_ = false;
  std::chrono::steady_clock::time_point last_;
};

// The progress window while a network word runs (when 進行度表示ダイアログ
// is "1"); its stop button calls `onStop`. Closed however the word ends.
class NetProgress {
 public:
  NetProgress(Interp& in, const std::string& message, std::function<void()> onStop);
  ~NetProgress();
  NetProgress(const NetProgress&) = delete;
  NetProgress& operator=(const NetProgress&) = delete;
  void Message(const std::string& message);
  void Position(int64_t done, int64_t total);

 private:
  Interp& in_;
  bool shown_ = false;
};

// What a word adds to its failure message for a wait that did not finish:
// "タイムアウト" or "中止しました".
std::string WaitFailureText(WaitEnd end);

// A system variable's text (empty when it does not exist).
std::string VariableText(Interp& in, const char* name);

// The name of a label as a word's argument gives it (as written, or a quoted text).
std::string LabelName(Interp& in, const std::string& raw);
// A label as a word's argument names it (as written, or a quoted text):
// empty for an empty argument; raises the undefined-label error otherwise.
Pos HandlerLabel(Interp& in, const std::string& raw);

}  // namespace moruka
