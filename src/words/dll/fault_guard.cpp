// Guarded calls: our fault handlers for the length of one call, then the
// run's own again (fault_guard.h).
#include "words/dll/fault_guard.h"

#include <setjmp.h>
#include <signal.h>

#include <atomic>
#include <cstddef>

namespace moruka {

namespace {

constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kFaultCount = sizeof kFaults / sizeof kFaults[0];
constexpr std::size_t kHandlerStackSize = std::size_t{64} << 10;
// Linux's SS_AUTODISARM (linux/signal.h; glibc's headers lack it): the
// handler's stack is switched off while the handler runs, so a jump out of
// the handler counts as leaving it (which ASan checks).
constexpr int kAutoDisarm = static_cast<int>(1U << 31);

// Where a fault on this thread jumps to while a guarded call runs. Signal
// handlers reach nothing else, so this is the one thread-local they need.
thread_local sigjmp_buf* t_jump = nullptr;
// The handlers our own replaced, for a fault on another thread meanwhile:
// that fault is not ours to catch, so it gets the run's handler back and
// happens again there.
std::atomic<const struct sigaction*> g_replaced{nullptr};

void OnFault(int sig, siginfo_t*, void*) {
  if (sigjmp_buf* jump = t_jump) siglongjmp(*jump, 1);
  const struct sigaction* before = g_replaced.load();
  for (int i = 0; before && i < kFaultCount; ++i)
    if (kFaults[i] == sig) sigaction(sig, &before[i], nullptr);
}

// Kept apart so that nothing of the caller lives across the jump point.
bool CallWithJump(void (*call)(void*), void* data) {
  sigjmp_buf jump;
  if (sigsetjmp(jump, 1) != 0) {
    t_jump = nullptr;
    return false;
  }
  t_jump = &jump;
  call(data);
  t_jump = nullptr;
  return true;
}

}  // namespace

bool RunGuarded(void (*call)(void*), void* data) {
  // The handlers' stack lies in this frame, above everything the call uses:
  // a call that overflows its stack leaves it intact, and a jump from it
  // back to this frame stays on one stack (as sanitizers expect). What was
  // in it before a fault does not matter.
  alignas(16) char handlerStack[kHandlerStackSize];
  stack_t ours{};
  ours.ss_sp = handlerStack;
  ours.ss_size = sizeof handlerStack;
  ours.ss_flags = kAutoDisarm;
  stack_t theirs{};
  if (sigaltstack(&ours, &theirs) != 0) {  // a kernel before 4.7
    ours.ss_flags = 0;
    sigaltstack(&ours, &theirs);
  }
  struct sigaction before[kFaultCount];
  struct sigaction handler {};
  handler.sa_sigaction = OnFault;
  handler.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&handler.sa_mask);
  for (int i = 0; i < kFaultCount; ++i) sigaction(kFaults[i], &handler, &before[i]);
  g_replaced.store(before);
  const bool finished = CallWithJump(call, data);
  g_replaced.store(nullptr);
  for (int i = 0; i < kFaultCount; ++i) sigaction(kFaults[i], &before[i], nullptr);
  // An alternate stack that was off stays off.
  sigaltstack(&theirs, nullptr);
  return finished;
}

}  // namespace moruka
