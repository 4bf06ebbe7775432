/*
 * Runs the work on a detached thread while the caller waits on a condition variable in 10 ms
 * slices, pumping events between slices. The wait ends when the work finishes, the limit passes or
 * a stop is requested. The shared outcome outlives whichever side returns first.
 */
#include "words/system/background_work.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace moruka {

std::optional<std::string> RunWhilePumping(Interp& in, std::chrono::milliseconds limit,
                                           std::function<std::string()> work) {
  struct Outcome {
    std::mutex m;
    std::condition_variable done;
    bool finished = false;
    std::string text;
  };
  auto outcome = std::make_shared<Outcome>();
  std::thread([outcome, work = std::move(work)] {
    std::string text = work();
    std::lock_guard<std::mutex> lock(outcome->m);
    outcome->text = std::move(text);
    outcome->finished = true;
    outcome->done.notify_one();
  }).detach();
  const auto until = std::chrono::steady_clock::now() + limit;
  std::unique_lock<std::mutex> lock(outcome->m);
  while (!outcome->finished && std::chrono::steady_clock::now() < until && !StopRequested(in)) {
    outcome->done.wait_for(lock, std::chrono::milliseconds(10));
    // The lock is released while pumping so the worker can post its result meanwhile.
    lock.unlock();
    HostOf(in).PumpEvents();
    lock.lock();
  }
  if (!outcome->finished) return std::nullopt;
  return std::move(outcome->text);
}

}  // namespace moruka
