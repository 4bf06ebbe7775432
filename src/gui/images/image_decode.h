// Our picture decoders: BMP, ICO and icons inside PE executables by our own
// code, JPEG through libjpeg-turbo and PNG through libpng.
//
// Every decoder takes the whole file in memory and gives 24-bit RGB rows,
// top row first; transparency is flattened on white, since the runtime's
// pictures have no alpha. Sizes are checked against kMaxImagePixels before
// anything is allocated, and every offset, palette index and run is checked
// against the file, so a bad file gives a message, never a crash or a huge
// allocation. No Qt here: the fuzz targets build these files alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace moruka {

// The largest picture we decode: at most 65535 pixels on a side and 64 Mi
// pixels in all (192 MiB of RGB).
inline constexpr uint64_t kMaxImageSide = 65535;
inline constexpr uint64_t kMaxImagePixels = 1ull << 26;

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width × height × 3, rows top first
};

// What went wrong, as the runtime says it (CP932); empty on success.
struct DecodeResult {
  bool ok = false;
  std::string message;
};

// Messages of the decoders (CP932).
const char* BrokenImageMessage();    // the data is not a valid picture
const char* ImageTooLargeMessage();  // past kMaxImagePixels: "メモリが足りません"

// True when a size is neither empty nor past the caps.
inline bool ImageSizeOk(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}
// Checks a size against the caps; false with the message when it fails.
bool ImageSizeFits(uint64_t width, uint64_t height, DecodeResult& r);
// Allocates the RGB buffer (white) of a checked size.
void AllocateImage(DecodedImage& out, int width, int height);
// Little-endian fields of the file formats (the caller checks the bounds).
inline uint32_t LittleU16(std::string_view d, std::size_t at) {
  return static_cast<uint8_t>(d[at]) | static_cast<uint32_t>(static_cast<uint8_t>(d[at + 1])) << 8;
}
inline uint32_t LittleU32(std::string_view d, std::size_t at) { return LittleU16(d, at) | LittleU16(d, at + 2) << 16; }

// One pixel with alpha flattened on white.
inline uint8_t OnWhite(unsigned c, unsigned a) {
  return static_cast<uint8_t>((c * a + 255u * (255u - a) + 127u) / 255u);
}

DecodeResult DecodeBmp(std::string_view file, DecodedImage& out);
DecodeResult DecodeIco(std::string_view file, DecodedImage& out);
DecodeResult DecodePeIcon(std::string_view file, DecodedImage& out);
// The icon of the `index`-th icon group of a PE executable (0 the first).
DecodeResult DecodePeIconAt(std::string_view file, uint64_t index, DecodedImage& out);
DecodeResult DecodeJpeg(std::string_view file, DecodedImage& out);
DecodeResult DecodePng(std::string_view file, DecodedImage& out);

// A device-independent bitmap without the file header (as in icons):
// `dib` starts at its BITMAPINFOHEADER. With `iconMasks` the height holds the
// colour rows and the AND mask, whose set bits are transparent.
DecodeResult DecodeDib(std::string_view dib, bool iconMasks, DecodedImage& out);
// A device-independent bitmap in two parts, as image plug-ins give it: the
// header with its palette, and the rows. Neither part is read past its end.
DecodeResult DecodeDibParts(std::string_view info, std::string_view rows, DecodedImage& out);

}  // namespace moruka
