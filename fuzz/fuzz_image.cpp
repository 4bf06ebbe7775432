// The picture readers of our own (BMP, ICO, PE icons): any input gives a
// picture or a message, never a crash, a hang or a huge allocation; a
// picture always has the size it says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gui/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  for (auto decode : {moruka::DecodeBmp, moruka::DecodeIco, moruka::DecodePeIcon}) {
    moruka::DecodedImage image;
    const moruka::DecodeResult r = decode(file, image);
    if (r.ok != r.message.empty()) std::abort();
    if (r.ok && image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3) std::abort();
  }
  return 0;
}
