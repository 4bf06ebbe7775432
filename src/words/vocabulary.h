// The vocabulary an application builds from the families it lists: the
// catalogue's records for the dictionary and, per command id, the routine a
// family names. Words no family names fail loudly with the broken-link
// message when a script runs them.
#pragma once
#include <span>
#include <string>
#include <vector>

#include "core/interp_setup.h"
#include "core/word_api.h"

namespace moruka {

class Vocabulary : public WordSource {
 public:
  explicit Vocabulary(std::span<const WordFamily* const> families);
  // Families added later (a library loaded on first need). Their routines
  // replace the stand-in, and so reach interpreters already running.
  void Add(std::span<const WordFamily* const> families);
  // Every command of the Qt module (kInQtModule in the catalogue) runs
  // `standIn` until Add gives it its routine; DropStandIns then leaves the
  // rest without one. Other words without a routine fail at once.
  void StandInForModuleWords(WordRoutine standIn);
  void DropStandIns();
  void AddWords(Interp& in) const override;
  const RoutineTable& Routines() const override { return routines_; }
  const WordFlags& WindowWords() const override { return windowWords_; }
  // Names no catalogue command has, and ids two families both claim
  // (the first family keeps the id). Empty for a sound list.
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  RoutineTable routines_{};
  WordFlags windowWords_;
  WordFlags standIns_;
  std::vector<std::string> owner_ = std::vector<std::string>(kMaxCommandId + 1);
  std::vector<std::string> problems_;
};

// The catalogue id of a command name as scripts write it, or -1.
int CommandIdOf(const char* name);

}  // namespace moruka
