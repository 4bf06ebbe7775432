// The picture readers of our own (BMP, ICO, PE icons, and the check of what
// image plug-ins give: a bitmap header with its palette, then the rows): any
// input gives a picture or a message, never a crash, a hang or a huge
// allocation; a picture always has the size it says.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gui/images/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  auto check = [](const moruka::DecodeResult& r, const moruka::DecodedImage& image) {
    if (r.ok != r.message.empty()) std::abort();
    if (r.ok && image.rgb.size() != static_cast<size_t>(image.width) * image.height * 3) std::abort();
  };
  for (auto decode : {moruka::DecodeBmp, moruka::DecodeIco, moruka::DecodePeIcon}) {
    moruka::DecodedImage image;
    check(decode(file, image), image);
  }
  // A plug-in's two buffers: the info part is as long as its header says
  // (at least 40 bytes), the rest are the rows.
  if (size >= 4) {
    const std::size_t infoSize =
        std::min<std::size_t>(size, std::max<uint32_t>(40, moruka::LittleU32(file, 0) & 0xFFFF));
    moruka::DecodedImage image;
    check(moruka::DecodeDibParts(file.substr(0, infoSize), file.substr(infoSize), image), image);
  }
  return 0;
}
