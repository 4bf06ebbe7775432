// 待つ waits with events running and 取り込む runs a script file: kept apart
// from the control words, which only compute.
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "base/sjis.h"
#include "core/word_api.h"
#include "packaging/bundle.h"
#include "words/files/file_paths.h"
#include "words/word_families.h"

namespace moruka {

namespace {

// Milliseconds of the monotonic clock. (<chrono> cannot be compiled with CP932 literals.)
int64_t NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void Wait(Interp& in, THashNode& word) {
  Num sec = Args(in, word).Number(0);
  if (!(sec > 0)) sec = 0;
  if (sec > 86400.0L * 365) sec = 86400.0L * 365;
  const int64_t target = NowMs() + static_cast<int64_t>(sec * 1000);
  HostOf(in).PumpEvents();
  while (!StopRequested(in)) {
    int64_t left = target - NowMs();
    if (left <= 0) break;
    HostOf(in).PumpEvents();
    usleep(static_cast<useconds_t>(std::min<int64_t>(left, 100) * 1000));
  }
}

// The file as found; else a packed file of that name; else found again.
void Include(Interp& in, THashNode& word) {
  std::string name = ResolveFilePath(in, Trim(Args(in, word).Text(0)));
  std::string packed = PackedFilePath(in, name);
  IncludeFile(in, name, packed.empty() ? ResolveFilePath(in, name) : packed);
}

const WordDef kWords[] = {
    {"待つ"_sj, Wait},
    {"取り込む"_sj, Include},
};

}  // namespace

const WordFamily kWaitIncludeFamily{"wait and include", kWords, kNoState, kActsOutside};

}  // namespace moruka
