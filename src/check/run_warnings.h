// -w: the checker's warnings as the run reaches their lines. The start
// script is checked before it runs (in an interpreter of its own); each
// warning is shown when the run ends a sentence on its line, once.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/debug_hook.h"
#include "core/interp.h"
#include "core/interp_setup.h"

namespace moruka {

class RunWarnings : public DebugHook {
 public:
  // Checks `in`'s start script (its file and source text, chosen but not yet
  // started) and starts listening to `in`'s line ends.
  RunWarnings(Interp& in, const WordSource& words);
  ~RunWarnings() override;
  RunWarnings(const RunWarnings&) = delete;
  RunWarnings& operator=(const RunWarnings&) = delete;
  void AtLineEnd(const Pos& at) override;
  void Refresh() override {}
  bool OpenNow(bool, const std::string&) override { return false; }

 private:
  Interp& in_;
  std::string file_;
  std::map<int, std::vector<std::string>> byLine_;  // messages not yet shown
};

}  // namespace moruka
