/*
 * Opens libarchive once per run and hands out its function table: the first LibarchiveFor call
 * opens the library and fills every pointer, and later calls reuse the stored table or failure
 * reason.
 */
#include "archive/libarchive_api.h"

namespace moruka {

namespace {

constexpr const char* kNames[] = {
#define MORUKA_NAME(f) #f,
    MORUKA_LIBARCHIVE_FUNCTIONS(MORUKA_NAME)
#undef MORUKA_NAME
};

struct LibarchiveState : FamilyState {
  SharedLibrary library;
  Libarchive api{};
  std::string reason;
  bool tried = false;
};

}  // namespace

const Libarchive* LibarchiveFor(Interp& in, std::string& reason) {
  LibarchiveState& s = State<LibarchiveState>(in);
  // Only one attempt per run; a failed open is never retried.
  if (!s.tried) {
    s.tried = true;
    if (s.library.Open(kLibarchiveSoname, kNames, s.reason)) {
      FunctionFiller fill(s.library);
#define MORUKA_FILL(f) fill(s.api.f);
      MORUKA_LIBARCHIVE_FUNCTIONS(MORUKA_FILL)
#undef MORUKA_FILL
    }
  }
  if (!s.library.IsOpen()) {
    reason = s.reason;
    return nullptr;
  }
  return &s.api;
}

}  // namespace moruka
