// The Content-Length frame reader over arbitrary bytes, frame after frame.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string body;
  while (moruka::ReadFrame(in, body) == moruka::FrameRead::kMessage)
    if (body.size() > size) __builtin_trap();  // a body is never longer than its input
  return 0;
}
