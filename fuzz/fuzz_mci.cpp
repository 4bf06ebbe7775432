// The MCI command reader: any text gives a request or one of its failures,
// and a request names its target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sound/mci.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  moruka::mci::Request q;
  auto failure = moruka::mci::Parse(std::string_view(reinterpret_cast<const char*>(data), size), q);
  if (failure == moruka::mci::Failure::kNone && q.target.empty()) std::abort();
  if (q.volume < 0 || q.volume > 1000) std::abort();
  return 0;
}
