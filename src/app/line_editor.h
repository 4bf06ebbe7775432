// Line editing and history for moruka -i on a terminal, by libedit (BSD
// licence), opened at first need so that other runs never load it.
#pragma once
#include <functional>
#include <string>

#include "platform/shared_library.h"

struct editline;
struct history;

namespace moruka {

class LineEditor {
 public:
  // `idle` runs while no key has come (events keep flowing); `interrupted`
  // takes a Ctrl+C heard meanwhile, which clears the line being typed.
  LineEditor(std::function<void()> idle, std::function<bool()> interrupted)
      : idle_(std::move(idle)), interrupted_(std::move(interrupted)) {}
  ~LineEditor();
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // Opens libedit and loads the history; false with the reason when it cannot.
  bool Open(std::string& reason);
  // One line (UTF-8, without its line break) edited after `prompt`; kept in
  // the history when not empty. False at the end of input.
  bool Read(const char* prompt, std::string& line);

 private:
  SharedLibrary lib_;
  std::function<void()> idle_;
  std::function<bool()> interrupted_;
  editline* el_ = nullptr;
  history* hist_ = nullptr;
  std::string historyFile_;
};

}  // namespace moruka
