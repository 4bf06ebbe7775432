// Guarded copies of the texts a foreign call receives (guarded_texts.h).
#include "words/dll/guarded_texts.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace moruka {

namespace {

// The page size is read once and cached for all later calls.
std::size_t PageSize() {
  static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

}  // namespace

// Each mapping covers its usable bytes plus the trailing guard page, so both are unmapped.
GuardedTexts::~GuardedTexts() {
  for (Mapping& m : slots_)
    if (m.base) munmap(m.base, m.usable + PageSize());
}

char* GuardedTexts::Place(std::size_t slot, std::string_view text) {
  if (slot >= slots_.size()) slots_.resize(slot + 1);
  Mapping& m = slots_[slot];
  const std::size_t need = text.size() + 1;
  if (need > m.usable) {
    const std::size_t page = PageSize();
    // Rounding up adds less than one page and the guard adds one, so this bound keeps usable +
    // page from overflowing.
    if (need > SIZE_MAX - 2 * page) throw std::bad_alloc();
    const std::size_t usable = (need + page - 1) / page * page;
    void* p = mmap(nullptr, usable + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    char* base = static_cast<char*>(p);
    if (mprotect(base + usable, page, PROT_NONE) != 0) {
      munmap(p, usable + page);
      throw std::bad_alloc();
    }
    // The old mapping is freed only after the new one is ready, so a throw leaves the slot as it
    // was.
    if (m.base) munmap(m.base, m.usable + page);
    m.base = base;
    m.usable = usable;
  }
  // The NUL lands on the last usable byte: with usable 4096, "abc" needs 4 and starts at
  // base+4092.
  char* at = m.base + m.usable - need;
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  at[text.size()] = '\0';
  return at;
}

}  // namespace moruka
