// FTP's listing lines and passive replies on any bytes: a name is never
// empty, a port always a real one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/ftp_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  for (const std::string& line : moruka::ListingLines(in)) {
    moruka::ListingEntry e;
    if (moruka::ParseListingLine(line, e) && e.name.empty()) std::abort();
  }
  const int port = moruka::PassivePort(in);
  if (port < 0 || port > 65535) std::abort();
  return 0;
}
