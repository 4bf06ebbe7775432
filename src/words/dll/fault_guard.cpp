// Guarded calls: our fault handlers for the length of one call, then the
// run's own again (fault_guard.h).
#include "words/dll/fault_guard.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <new>

namespace moruka {

namespace {

constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kFaultCount = sizeof kFaults / sizeof kFaults[0];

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

FaultStack::FaultStack() : size_(std::size_t{64} << 10) {
  base_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base_ == MAP_FAILED) throw std::bad_alloc();
}

FaultStack::~FaultStack() { munmap(base_, size_); }

bool RunGuarded(FaultStack& stack, void (*call)(void*), void* data) {
  stack_t ours{};
  ours.ss_sp = stack.base();
  ours.ss_size = stack.size();
  stack_t theirs{};
  sigaltstack(&ours, &theirs);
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
