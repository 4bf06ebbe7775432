// Our BMP reader: every header (core, info, V2 to V5, OS/2 2.x), depths 1,
// 2, 4, 8, 16, 24 and 32, bottom-up and top-down rows, RLE4 and RLE8, bit
// fields; and the device-independent bitmaps inside icons with their masks.
#include <algorithm>
#include <cstring>

#include "base/sjis_literal.h"
#include "gui/images/image_decode.h"

namespace moruka {

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

DecodeResult Fail(const char* message) { return {false, message}; }
DecodeResult Broken() { return Fail(BrokenImageMessage()); }

// One channel of a bit-field mask: shift and width, scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  explicit Channel(uint32_t m = 0) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (bits + shift < 32 && ((m >> (shift + bits)) & 1)) ++bits;
  }
  // Fewer than 8 bits are widened by repeating them (5 bits abcde become
  // abcdeabc), so full intensity stays 255.
  uint8_t Of(uint32_t v) const {
    if (!mask) return 0;
    const uint32_t x = (v & mask) >> shift;
    if (bits >= 8) return static_cast<uint8_t>(x >> (bits - 8));
    uint32_t out = 0;
    for (int filled = 0; filled < 8; filled += bits) out = out << bits | x;
    return static_cast<uint8_t>(out >> (((8 + bits - 1) / bits) * bits - 8));
  }
};

struct Header {
  int64_t width = 0, height = 0;
  bool topDown = false;
  unsigned bpp = 0;
  uint32_t compression = kRgb;
  uint32_t colours = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  std::size_t paletteAt = 0;         // offset of the palette in the DIB
  unsigned paletteEntry = 4;         // bytes per palette entry
};

// Bytes of one uncompressed row: padded to 4 bytes.
uint64_t Stride(const Header& h) { return (static_cast<uint64_t>(h.width) * h.bpp + 31) / 32 * 4; }

DecodeResult ReadHeader(std::string_view dib, Header& h) {
  if (dib.size() < 12) return Broken();
  const uint32_t size = LittleU32(dib, 0);
  if (size == 12) {  // core header
    h.width = LittleU16(dib, 4);
    h.height = static_cast<int16_t>(LittleU16(dib, 6));
    h.bpp = LittleU16(dib, 10);
    h.paletteEntry = 3;
  } else if (size >= 16 && size <= 124) {
    if (dib.size() < size || dib.size() < 16) return Broken();
    h.width = static_cast<int32_t>(LittleU32(dib, 4));
    h.height = static_cast<int32_t>(LittleU32(dib, 8));
    h.bpp = LittleU16(dib, 14);
    if (size >= 20) h.compression = LittleU32(dib, 16);
    if (size >= 36) h.colours = LittleU32(dib, 32);
    // OS/2 2.x headers (16 or 64 bytes) number their compressions apart.
    if ((size == 16 || size == 64) && h.compression >= kBitFields) return Fail("未対応の圧縮形式です。"_sj);
  } else {
    return Broken();
  }
  h.paletteAt = size;
  if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
    const int n = h.compression == kAlphaBitFields ? 4 : 3;
    if (size >= 52) {
      for (int i = 0; i < 4 && 40 + 4 * i + 4 <= static_cast<int>(size); ++i) h.masks[i] = LittleU32(dib, 40 + 4 * i);
    } else {  // the masks follow a 40-byte header
      if (dib.size() < size + 4u * n) return Broken();
      for (int i = 0; i < n; ++i) h.masks[i] = LittleU32(dib, size + 4 * i);
      h.paletteAt = size + 4 * n;
    }
  } else if (size >= 56 && (h.bpp == 32 || h.bpp == 16)) {
    h.masks[3] = LittleU32(dib, 52);  // an alpha mask beside plain rows (V3 and later)
  }
  if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN) return Broken();
  if (h.height < 0) {
    h.topDown = true;
    h.height = -h.height;
  }
  switch (h.bpp) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return Broken();
  }
  const bool fields = h.compression == kBitFields || h.compression == kAlphaBitFields;
  if (h.compression == kRle8 && h.bpp != 8) return Broken();
  if (h.compression == kRle4 && h.bpp != 4) return Broken();
  if (fields && h.bpp != 16 && h.bpp != 32) return Broken();
  if (h.compression > kAlphaBitFields || h.compression == 4 || h.compression == 5)
    return Fail("未対応の圧縮形式です。"_sj);
  if ((h.compression == kRle8 || h.compression == kRle4) && h.topDown) return Broken();
  if (!fields && h.bpp == 16) {
    h.masks[0] = 0x7C00;
    h.masks[1] = 0x03E0;
    h.masks[2] = 0x001F;
  } else if (!fields && h.bpp == 32) {
    h.masks[0] = 0x00FF0000;
    h.masks[1] = 0x0000FF00;
    h.masks[2] = 0x000000FF;
  }
  return {true, ""};
}

// The palette: as many entries as the header says (all the depth allows when
// it says 0), each checked against the data.
DecodeResult ReadPalette(std::string_view dib, const Header& h, std::vector<uint32_t>& palette) {
  if (h.bpp > 8) return {true, ""};
  uint64_t count = h.colours ? h.colours : (1u << h.bpp);
  count = std::min<uint64_t>(count, 1u << h.bpp);
  if (h.paletteAt + count * h.paletteEntry > dib.size()) return Broken();
  palette.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = h.paletteAt + i * h.paletteEntry;
    palette[i] = static_cast<uint8_t>(dib[at + 2]) << 16 | static_cast<uint8_t>(dib[at + 1]) << 8 |
                 static_cast<uint8_t>(dib[at]);
  }
  return {true, ""};
}

void Put(DecodedImage& out, int x, int y, uint32_t rgb) {
  uint8_t* p = &out.rgb[(static_cast<std::size_t>(y) * out.width + x) * 3];
  p[0] = static_cast<uint8_t>(rgb >> 16);
  p[1] = static_cast<uint8_t>(rgb >> 8);
  p[2] = static_cast<uint8_t>(rgb);
}

// Uncompressed rows from the DIB's `at` (all in the file: the caller checked); alpha, when the format
// carries it, goes to `alpha` (one byte a pixel, 255 when none).
DecodeResult ReadRows(std::string_view dib, std::size_t at, const Header& h, const std::vector<uint32_t>& palette,
                      DecodedImage& out, std::vector<uint8_t>& alpha) {
  const uint64_t stride = Stride(h);
  const Channel r(h.masks[0]), g(h.masks[1]), b(h.masks[2]), a(h.masks[3]);
  for (int64_t row = 0; row < h.height; ++row) {
    const int y = static_cast<int>(h.topDown ? row : h.height - 1 - row);
    const std::string_view line = dib.substr(at + row * stride, stride);
    for (int x = 0; x < out.width; ++x) {
      uint32_t rgb;
      if (h.bpp <= 8) {
        const uint64_t bit = static_cast<uint64_t>(x) * h.bpp;
        const unsigned byte = static_cast<uint8_t>(line[bit / 8]);
        const unsigned index = (byte >> (8 - h.bpp - bit % 8)) & ((1u << h.bpp) - 1);
        if (index >= palette.size()) return Fail("パレットの範囲を超える色があります。"_sj);
        rgb = palette[index];
      } else if (h.bpp == 24) {
        rgb = static_cast<uint8_t>(line[x * 3 + 2]) << 16 | static_cast<uint8_t>(line[x * 3 + 1]) << 8 |
              static_cast<uint8_t>(line[x * 3]);
      } else {
        const uint32_t v = h.bpp == 16 ? LittleU16(line, x * 2) : LittleU32(line, x * 4);
        rgb = r.Of(v) << 16 | g.Of(v) << 8 | b.Of(v);
        if (h.masks[3]) alpha[static_cast<std::size_t>(y) * out.width + x] = a.Of(v);
      }
      Put(out, x, y, rgb);
    }
  }
  return {true, ""};
}

// RLE8 and RLE4 rows (bottom-up): runs, absolute runs, line ends, deltas.
// Pixels a run skips keep the first palette colour; a run that would write
// below the last row or past the data is a broken file.
DecodeResult ReadRle(std::string_view dib, std::size_t at, const Header& h, const std::vector<uint32_t>& palette,
                     DecodedImage& out) {
  if (palette.empty()) return Broken();
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) Put(out, x, y, palette[0]);
  const bool four = h.compression == kRle4;
  int64_t x = 0, row = 0;
  std::size_t i = at;
  auto pixel = [&](unsigned index) -> bool {
    if (index >= palette.size()) return false;
    if (x < out.width) Put(out, static_cast<int>(x), static_cast<int>(out.height - 1 - row), palette[index]);
    ++x;
    return true;
  };
  for (;;) {
    if (i + 2 > dib.size()) return Broken();
    const unsigned n = static_cast<uint8_t>(dib[i]), v = static_cast<uint8_t>(dib[i + 1]);
    i += 2;
    if (n > 0) {  // a run of n pixels
      if (row >= out.height) return Broken();
      for (unsigned k = 0; k < n; ++k)
        if (!pixel(four ? (k % 2 ? v & 15 : v >> 4) : v)) return Fail("パレットの範囲を超える色があります。"_sj);
      continue;
    }
    if (v == 0) {  // end of line
      x = 0;
      ++row;
    } else if (v == 1) {  // end of bitmap
      return {true, ""};
    } else if (v == 2) {  // delta
      if (i + 2 > dib.size()) return Broken();
      x += static_cast<uint8_t>(dib[i]);
      row += static_cast<uint8_t>(dib[i + 1]);
      i += 2;
    } else {  // v pixels as they are, padded to a 16-bit boundary
      const std::size_t bytes = four ? (v + 1) / 2 : v;
      if (row >= out.height || i + bytes > dib.size()) return Broken();
      for (unsigned k = 0; k < v; ++k) {
        const unsigned byte = static_cast<uint8_t>(dib[i + (four ? k / 2 : k)]);
        if (!pixel(four ? (k % 2 ? byte & 15 : byte >> 4) : byte))
          return Fail("パレットの範囲を超える色があります。"_sj);
      }
      i += bytes + (bytes & 1);
    }
    if (row > out.height) return Broken();
  }
}

// The AND mask of an icon: set bits are transparent (white).
DecodeResult ApplyIconMask(std::string_view dib, std::size_t at, DecodedImage& out, std::vector<uint8_t>& alpha) {
  const uint64_t stride = (static_cast<uint64_t>(out.width) + 31) / 32 * 4;
  if (at > dib.size() || stride * out.height > dib.size() - at) return {true, ""};  // no mask: opaque
  for (int row = 0; row < out.height; ++row) {
    const int y = out.height - 1 - row;
    for (int x = 0; x < out.width; ++x) {
      const unsigned byte = static_cast<uint8_t>(dib[at + row * stride + x / 8]);
      if ((byte >> (7 - x % 8)) & 1) alpha[static_cast<std::size_t>(y) * out.width + x] = 0;
    }
  }
  return {true, ""};
}

void Flatten(DecodedImage& out, const std::vector<uint8_t>& alpha) {
  for (std::size_t i = 0; i < alpha.size(); ++i)
    for (int c = 0; c < 3; ++c) out.rgb[i * 3 + c] = OnWhite(out.rgb[i * 3 + c], alpha[i]);
}

}  // namespace

const char* BrokenImageMessage() { return "画像の形式が正しくありません。"_sj; }
const char* ImageTooLargeMessage() { return "画像が大きすぎます。メモリが足りません"_sj; }

bool ImageSizeFits(uint64_t width, uint64_t height, DecodeResult& r) {
  if (!ImageSizeOk(width, height)) {
    r = {false, width == 0 || height == 0 ? BrokenImageMessage() : ImageTooLargeMessage()};
    return false;
  }
  return true;
}

void AllocateImage(DecodedImage& out, int width, int height) {
  out.width = width;
  out.height = height;
  out.rgb.assign(static_cast<std::size_t>(width) * height * 3, 255);
}

namespace {

constexpr std::size_t kAfterPalette = SIZE_MAX;

// A DIB whose rows start at `rowsAt` (kAfterPalette: right after the palette).
DecodeResult DecodeFrom(std::string_view dib, std::size_t rowsAt, bool iconMasks, DecodedImage& out) {
  Header h;
  DecodeResult r = ReadHeader(dib, h);
  if (!r.ok) return r;
  if (iconMasks) {
    if (h.topDown || h.height % 2) return Broken();
    h.height /= 2;
    if (h.bpp == 32 && !h.masks[3]) h.masks[3] = 0xFF000000;  // icons keep alpha in the fourth byte
  }
  if (!ImageSizeFits(h.width, h.height, r)) return r;
  std::vector<uint32_t> palette;
  if (!(r = ReadPalette(dib, h, palette)).ok) return r;
  if (rowsAt == kAfterPalette) rowsAt = h.paletteAt + palette.size() * h.paletteEntry;
  // Plain rows must all be in the file before the picture is allocated.
  const bool rle = h.compression == kRle8 || h.compression == kRle4;
  if (rowsAt > dib.size() || (!rle && Stride(h) * h.height > dib.size() - rowsAt)) return Broken();
  AllocateImage(out, static_cast<int>(h.width), static_cast<int>(h.height));
  std::vector<uint8_t> alpha(static_cast<std::size_t>(h.width) * h.height, 255);
  if (rle)
    r = ReadRle(dib, rowsAt, h, palette, out);
  else
    r = ReadRows(dib, rowsAt, h, palette, out, alpha);
  if (!r.ok) return r;
  // Alpha that is zero everywhere means an opaque picture (or one whose
  // icon mask says what is transparent).
  const bool hasAlpha = h.masks[3] && std::any_of(alpha.begin(), alpha.end(), [](uint8_t a) { return a != 0; });
  if (!hasAlpha) std::fill(alpha.begin(), alpha.end(), 255);
  if (iconMasks && !hasAlpha) {
    ApplyIconMask(dib, rowsAt + Stride(h) * h.height, out, alpha);
  }
  Flatten(out, alpha);
  return {true, ""};
}

}  // namespace

DecodeResult DecodeDib(std::string_view dib, bool iconMasks, DecodedImage& out) {
  return DecodeFrom(dib, kAfterPalette, iconMasks, out);
}

DecodeResult DecodeDibParts(std::string_view info, std::string_view rows, DecodedImage& out) {
  // The header and its palette must lie in the info part, never in the rows.
  Header h;
  std::vector<uint32_t> palette;
  DecodeResult r = ReadHeader(info, h);
  if (!r.ok || !(r = ReadPalette(info, h, palette)).ok) return r;
  if (info.size() < 12 || LittleU32(info, 0) > info.size()) return Broken();
  std::string dib(info);
  dib.append(rows);
  return DecodeFrom(dib, info.size(), false, out);
}

DecodeResult DecodeBmp(std::string_view file, DecodedImage& out) {
  if (file.size() < 14 + 12 || file[0] != 'B' || file[1] != 'M') return Broken();
  const uint32_t bits = LittleU32(file, 10);
  if (bits < 14) return Broken();
  return DecodeFrom(file.substr(14), bits - 14, false, out);
}

}  // namespace moruka
