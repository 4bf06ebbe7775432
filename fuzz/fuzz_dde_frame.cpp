// The DDE frame reader on arbitrary bytes in arbitrary chunks: frames never
// pass the limit, a broken stream keeps nothing, and the name checks take
// any text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/dde_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  (void)moruka::dde::IsTopicName(in);
  (void)moruka::dde::IsServiceName(in);
  (void)moruka::dde::ServiceOfProgram(in);
  // The first byte sets the chunk size and a small limit.
  const std::size_t chunk = size ? 1 + data[0] % 64 : 1;
  const std::size_t limit = size ? data[0] * 16u : 16u;
  moruka::dde::FrameReader r(limit);
  std::string frame;
  for (std::size_t i = 0; i < in.size(); i += chunk) {
    r.Feed(in.substr(i, chunk));
    while (r.Next(frame) == moruka::dde::FrameReader::Result::kFrame)
      if (frame.size() > limit) std::abort();
    if (r.Broken() && r.Pending() != 0) std::abort();
  }
  return 0;
}
