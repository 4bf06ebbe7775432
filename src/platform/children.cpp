// One SIGCHLD handler collects the recorded children.
#include "platform/children.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

namespace moruka {

namespace {

// Plain arrays, read and written by the handler without allocating. A slot
// holds a pid to collect or 0.
constexpr int kSlots = 256;
volatile pid_t g_children[kSlots];
struct sigaction g_previous;

// Collects every recorded child that has ended (async-signal-safe).
void Sweep() {
  const int saved = errno;
  for (int i = 0; i < kSlots; ++i) {
    const pid_t pid = g_children[i];
    if (pid <= 0) continue;
    const pid_t r = waitpid(pid, nullptr, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) g_children[i] = 0;
  }
  errno = saved;
}

void OnChild(int sig, siginfo_t* info, void* context) {
  Sweep();
  if (g_previous.sa_flags & SA_SIGINFO) {
    if (g_previous.sa_sigaction) g_previous.sa_sigaction(sig, info, context);
  } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
    g_previous.sa_handler(sig);
  }
}

void InstallOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  struct sigaction sa {};
  sa.sa_sigaction = OnChild;
  sa.sa_flags = SA_SIGINFO | SA_RESTART | SA_NOCLDSTOP;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGCHLD, &sa, &g_previous);
}

// Runs a sweep with SIGCHLD held back, so the handler and we never work on
// the table at once.
class ChildSignalHeld {
 public:
  ChildSignalHeld() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGCHLD);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~ChildSignalHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

int FreeSlot() {
  for (int i = 0; i < kSlots; ++i)
    if (g_children[i] == 0) return i;
  return -1;
}

}  // namespace

bool CanCollectAnotherChild() {
  ChildSignalHeld held;
  Sweep();
  return FreeSlot() >= 0;
}

bool CollectWhenEnded(pid_t pid) {
  InstallOnce();
  ChildSignalHeld held;
  const int slot = FreeSlot();
  if (slot < 0) return false;
  g_children[slot] = pid;
  // It may have ended before it was recorded, its signal already gone.
  Sweep();
  return true;
}

}  // namespace moruka
