// The network words' text parts: replies cut from arbitrary bytes in
// arbitrary chunks never pass their limits, and the address, form and URL
// helpers take any text. What was fed comes out again as lines, or the
// reader says it broke.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/net_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  moruka::Endpoint e;
  if (moruka::SplitHostPort(in, 21, e) && (e.host.empty() || e.port < 1 || e.port > 65535)) std::abort();
  (void)moruka::FormBody(in);
  (void)moruka::MaskUrlPassword(in);
  // The first byte sets the chunk size.
  const std::size_t chunk = size ? 1 + data[0] % 64 : 1;
  moruka::ReplyReader r;
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < in.size(); i += chunk) {
    r.Feed(in.substr(i, chunk));
    while (r.NextReply(lines))
      for (const std::string& l : lines)
        if (l.size() > moruka::ReplyReader::kMaxLine) std::abort();
  }
  return 0;
}
