// Texts handed to foreign code, each in a mapping of its own that ends
// right after the text's NUL at a page the code cannot touch: a write past
// the text faults (and is caught, words/dll/fault_guard.h) instead of
// silently overwriting the runtime's memory.
//
// The mappings are kept for the run and reused by later calls, grown when a
// text does not fit.
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

namespace moruka {

class GuardedTexts {
 public:
  GuardedTexts() = default;
  ~GuardedTexts();
  GuardedTexts(const GuardedTexts&) = delete;
  GuardedTexts& operator=(const GuardedTexts&) = delete;

  // Copies `text` and a NUL into slot `slot` (0, 1, … for one call's
  // arguments) and gives the copy's address, valid until the slot is
  // filled again.
  char* Place(std::size_t slot, std::string_view text);

 private:
  struct Mapping {
    char* base = nullptr;
    std::size_t usable = 0;  // bytes before the guard page
  };
  std::vector<Mapping> slots_;
};

}  // namespace moruka
