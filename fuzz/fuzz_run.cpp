// A whole run of an arbitrary script in the sandbox.
#include <cstddef>
#include <cstdint>

#include "sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  moruka::Sandbox box;
  box.in.SourceText.assign(reinterpret_cast<const char*>(data), size);
  box.in.StartRoutine();
  return 0;
}
