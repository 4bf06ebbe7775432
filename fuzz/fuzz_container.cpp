// The container reader and the search for data carried by an executable:
// any bytes either make a reader whose every entry reads back within the
// file, or are refused with the format message; never a crash or an
// allocation the file cannot back.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "packaging/appended.h"
#include "packaging/container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string path = [] {
    char tmpl[] = "/tmp/moruka-fuzz-container-XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd >= 0) close(fd);
    return std::string(tmpl);
  }();
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  try {
    moruka::TFileMixReader reader(path);
    for (const std::string& name : reader.Names()) {
      std::string bytes;
      if (!reader.ReadStream(name, bytes) || bytes.size() > size) abort();
    }
  } catch (const moruka::ContainerError& e) {
    if (std::string(e.what()) != moruka::MixFormatMessage(path)) abort();
  }
  std::uint64_t offset = 0, length = 0;
  if (moruka::FindAppendedData(path, offset, length) == moruka::Appended::Found && offset + length > size) abort();
  return 0;
}
