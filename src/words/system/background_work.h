// Work that may block (a name lookup, a network browse) run on a thread of
// its own while the run's events go on.
#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "core/word_api.h"

namespace moruka {

// Runs `work` on a worker thread and waits at most `limit`, or until the
// run's stop, pumping events meanwhile. The work's text, or nothing when it
// did not finish in time. A late worker is left to finish alone, so `work`
// must own (hold copies or shared pointers of) everything it uses.
std::optional<std::string> RunWhilePumping(Interp& in, std::chrono::milliseconds limit,
                                           std::function<std::string()> work);

}  // namespace moruka
