// Picture writers: BMP and icons by our own code, JPEG by libjpeg-turbo,
// PNG by libpng. The libraries report errors by longjmp: their frames hold
// plain data only, and their output is copied out afterwards.
#include "gui/images/image_encode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

// libjpeg needs FILE and size_t declared before it.
// clang-format off
#include <jpeglib.h>
#include <png.h>
// clang-format on

namespace moruka {

namespace {

// Text key that marks a Format_Indexed8 picture as 4-bit: WithDepth writes "4" under it, and
// PictureDepth reads it back to tell a 4-bit picture from an 8-bit one.
const char kBitsKey[] = "moruka-bits";

// Writes the low 16 bits least significant byte first, and Le32 writes two such halves, so
// Le32(40) gives the bytes 40, 0, 0, 0.
std::string Le16(uint32_t v) { return std::string{static_cast<char>(v & 255), static_cast<char>(v >> 8 & 255)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// The 16 colours of a 4-bit picture.
QList<QRgb> SixteenColours() {
  // Colour table for WithDepth(4). Converting to it keeps every index in 0 to 15, which is why Dib
  // can keep just the low nibble of each index byte.
  return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
          qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
          qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
          qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// Passed to the indexed and mono conversions so that Qt chooses threshold dithering rather than
// error diffusion, and skips dithering when the colours already fit the table.
constexpr Qt::ImageConversionFlags kNoDither = Qt::ThresholdDither | Qt::AvoidDither;

// The bitmap information header, the colour table and the rows (bottom-up)
// of a picture at `bits` per pixel; `heightFactor` 2 for icons.
std::string Dib(const QImage& picture, int bits, int heightFactor, std::size_t extraImageBytes) {
  const int w = picture.width(), h = picture.height();
  // Each row is padded to a multiple of 4 bytes. For example, 10 pixels at 4 bits give (40 + 31) /
  // 32 × 4 = 8 bytes, and at 24 bits give 32 bytes, of which 30 are used.
  const std::size_t stride = (static_cast<std::size_t>(w) * bits + 31) / 32 * 4;
  std::vector<QRgb> palette;
  if (bits <= 8) {
    const QList<QRgb> table = picture.colorTable();
    palette.assign(table.begin(), table.end());
    // The palette is padded with black, or cut, to exactly 2^bits entries. EncodeBmp counts on
    // this when it works out where the rows start: 4 << bits bytes of palette.
    palette.resize(std::size_t{1} << bits, 0);
  }
  // Fields in order: header size 40, width, height times heightFactor (colour rows plus mask rows
  // for icons), 1 plane, bits, no compression, image size including any mask bytes the caller
  // appends, both resolutions, palette count, and 0.
  std::string out = Le32(40) + Le32(static_cast<uint32_t>(w)) + Le32(static_cast<uint32_t>(h * heightFactor)) +
                    Le16(1) + Le16(static_cast<uint32_t>(bits)) + Le32(0) +
                    Le32(static_cast<uint32_t>(stride * h + extraImageBytes)) + Le32(3780) + Le32(3780) +
                    Le32(static_cast<uint32_t>(palette.size())) + Le32(0);
  // Each palette entry is written as blue, green, red and a zero byte.
  for (QRgb c : palette) out += std::string{char(qBlue(c)), char(qGreen(c)), char(qRed(c)), '\0'};
  std::string row(stride, '\0');
  for (int y = h - 1; y >= 0; --y) {
    // The row must be cleared on each pass because the 1-bit and 4-bit cases OR their bits into
    // it.
    std::fill(row.begin(), row.end(), '\0');
    const uchar* line = picture.constScanLine(y);
    for (int x = 0; x < w; ++x) {
      switch (bits) {
        case 1:
          // The leftmost pixel goes in the most significant bit. For example, x = 10 sets 0x80 >>
          // 2 = 0x20 in byte 1.
          if (picture.pixelIndex(x, y)) row[x / 8] = static_cast<char>(row[x / 8] | 0x80 >> (x % 8));
          break;
        case 4:
          // An even x fills the high nibble and an odd x the low one, so x = 3 goes in the low
          // nibble of byte 1.
          row[x / 2] = static_cast<char>(row[x / 2] | (line[x] & 15) << (x % 2 ? 0 : 4));
          break;
        case 8:
          row[x] = static_cast<char>(line[x]);
          break;
        case 16: {
          const QRgb c = picture.pixel(x, y);
          // Five bits per channel, red at bit 10, and the top bit left 0. Pure red gives 31 << 10
          // = 0x7C00, written as 0x00, 0x7C.
          const uint32_t v = (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | qBlue(c) >> 3;
          row[x * 2] = static_cast<char>(v & 255);
          row[x * 2 + 1] = static_cast<char>(v >> 8);
          break;
        }
        // Covers 24 and 32 bits: blue, green, red at x × 3 or x × 4, plus a zero fourth byte at 32
        // bits.
        default: {
          const QRgb c = picture.pixel(x, y);
          const std::size_t at = static_cast<std::size_t>(x) * (bits / 8);
          row[at] = static_cast<char>(qBlue(c));
          row[at + 1] = static_cast<char>(qGreen(c));
          row[at + 2] = static_cast<char>(qRed(c));
          if (bits == 32) row[at + 3] = '\0';
        }
      }
    }
    out += row;
  }
  return out;
}

// ---- JPEG ----

struct JpegError {
  // base comes first so that cinfo->err, which points at base, can be cast back to the whole
  // JpegError in OnJpegError.
  jpeg_error_mgr base;
  jmp_buf back;
};

// error_exit must not return to the library. The longjmp lands in JpegRaw's setjmp with the value
// 1.
void OnJpegError(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegError*>(cinfo->err)->back, 1); }

// Plain data only in this frame: the longjmp skips no destructor.
bool JpegRaw(const unsigned char* rgb, int width, int height, int quality, unsigned char** out, unsigned long* size) {
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnJpegError;
  if (setjmp(err.back)) {
    // setjmp returns nonzero only when OnJpegError jumps back. The library's state is then
    // destroyed and the caller still frees whatever *out holds.
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  // The library allocates the output buffer and reports it through *out and *size; EncodeJpeg
  // releases it with std::free.
  jpeg_mem_dest(&cinfo, out, size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so the colour space must be set before this call.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // Each jpeg_write_scanlines call moves next_scanline on by one, so the row pointer steps width
    // × 3 bytes through the packed buffer. The library only reads the row, which the const_cast
    // relies on.
    JSAMPROW row = const_cast<unsigned char*>(rgb + static_cast<std::size_t>(cinfo.next_scanline) * width * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// ---- PNG ----

void OnPngWrite(png_structp png, png_bytep data, png_size_t length) {
  // The io pointer is the std::string given to png_set_write_fn, and every chunk of output is
  // appended to it.
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void OnPngFlush(png_structp) {}
// Error handlers must not return; png_longjmp goes back to the setjmp in PngRaw.
void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

bool PngRaw(const unsigned char* rgb, int width, int height, std::string* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // The setjmp is reached again after any libpng error. Both paths destroy whatever was created,
  // and a null info is accepted.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, OnPngWrite, OnPngFlush);
  // Set up as 8 bits per channel, 3 channels, no interlace, matching the rows that PackedRgb
  // gives.
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rgb + static_cast<std::size_t>(y) * width * 3);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Packed RGB rows (no padding), top row first.
std::vector<unsigned char> PackedRgb(const QImage& image) {
  // RGB888 scan lines are padded to 4 bytes, so each row copies only width × 3 bytes. For example,
  // 5 pixels use 15 bytes of a 16-byte line.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(rgb.width()) * rgb.height() * 3);
  for (int y = 0; y < rgb.height(); ++y)
    std::copy_n(rgb.constScanLine(y), static_cast<std::size_t>(rgb.width()) * 3,
                bytes.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * rgb.width() * 3));
  return bytes;
}

}  // namespace

int PictureDepth(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
      return 1;
    case QImage::Format_Indexed8:
      // An Indexed8 picture is 8-bit unless its kBitsKey text is exactly "4".
      return image.text(kBitsKey) == QLatin1String("4") ? 4 : 8;
    case QImage::Format_RGB555:
      return 16;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
      return 32;
    default:
      return 24;
  }
}

QImage WithDepth(const QImage& image, int bits) {
  QImage out;
  switch (bits) {
    case 1:
      out = image.convertToFormat(QImage::Format_Mono, kNoDither);
      break;
    case 4:
      out = image.convertToFormat(QImage::Format_Indexed8, SixteenColours(), kNoDither);
      break;
    case 8:
      out = image.convertToFormat(QImage::Format_Indexed8, kNoDither);
      break;
    case 16:
      out = image.convertToFormat(QImage::Format_RGB555);
      break;
    case 32:
      out = image.convertToFormat(QImage::Format_RGB32);
      break;
    default:
      out = image.convertToFormat(QImage::Format_RGB888);
      break;
  }
  // Any depth other than 4 stores an empty text, which PictureDepth then reads as 8.
  out.setText(kBitsKey, bits == 4 ? QStringLiteral("4") : QString());
  return out;
}

std::string EncodeBmp(const QImage& image) {
  const int bits = PictureDepth(image);
  QImage picture = image;
  if (bits == 1 && picture.format() != QImage::Format_Mono) picture = picture.convertToFormat(QImage::Format_Mono);
  const std::string dib = Dib(picture, bits, 1, 0);
  // Offset of the rows: 14-byte file header, 40-byte info header and 4 bytes per palette entry. At
  // 8 bits that is 14 + 40 + 1024 = 1078.
  const uint32_t rowsAt = 14 + 40 + (bits <= 8 ? 4u << bits : 0u);
  // Writes "BM", the total file size, two zero reserved halves and the row offset, followed by the
  // DIB.
  return "BM" + Le32(static_cast<uint32_t>(14 + dib.size())) + Le32(0) + Le32(rowsAt) + dib;
}

bool EncodeJpeg(const QImage& image, int quality, std::string& out) {
  // Fails without touching out when the quality is outside 1 to 100 or the picture is null.
  if (quality < 1 || quality > 100 || image.isNull()) return false;
  const std::vector<unsigned char> rgb = PackedRgb(image);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok = JpegRaw(rgb.data(), image.width(), image.height(), quality, &buffer, &size);
  // out is written only on success, and the library's buffer is freed on both paths.
  if (ok) out.assign(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return ok;
}

bool EncodePng(const QImage& image, std::string& out) {
  if (image.isNull()) return false;
  const std::vector<unsigned char> rgb = PackedRgb(image);
  // Cleared first because OnPngWrite appends. After a failure, out keeps whatever was written
  // before the error.
  out.clear();
  return PngRaw(rgb.data(), image.width(), image.height(), &out);
}

std::string EncodeIcon(const QImage& image, QRgb transparent) {
  // Transparent pixels are black in the colour image (the screen shows
  // through an AND mask of 1 and a colour of 0).
  QImage colour = image.convertToFormat(QImage::Format_RGB32);
  std::vector<bool> clear(static_cast<std::size_t>(colour.width()) * colour.height());
  for (int y = 0; y < colour.height(); ++y)
    for (int x = 0; x < colour.width(); ++x)
      if ((colour.pixel(x, y) & 0xFFFFFF) == (transparent & 0xFFFFFF)) {
        clear[static_cast<std::size_t>(y) * colour.width() + x] = true;
        colour.setPixel(x, y, qRgb(0, 0, 0));
      }
  const QImage indexed = colour.convertToFormat(QImage::Format_Indexed8, kNoDither);
  const int w = indexed.width(), h = indexed.height();
  // The mask has 1 bit per pixel with rows padded to 4 bytes, so 32 pixels take 4 bytes and 33
  // take 8.
  const std::size_t maskStride = (static_cast<std::size_t>(w) + 31) / 32 * 4;
  std::string mask;
  // Mask rows run bottom-up like the colour rows, and a set bit marks a transparent pixel.
  for (int y = h - 1; y >= 0; --y) {
    std::string row(maskStride, '\0');
    for (int x = 0; x < w; ++x)
      if (clear[static_cast<std::size_t>(y) * w + x]) row[x / 8] = static_cast<char>(row[x / 8] | 0x80 >> (x % 8));
    mask += row;
  }
  // heightFactor 2 counts the mask rows in the height, and the mask's size is added to the image
  // size. The mask follows the colour rows directly.
  const std::string data = Dib(indexed, 8, 2, mask.size()) + mask;
  // The 6-byte directory (0, type 1, one entry) and one 16-byte entry, holding the low bytes of
  // width and height and ending with the data size and offset 22 = 6 + 16, so the data starts
  // right after.
  return Le16(0) + Le16(1) + Le16(1) + std::string{static_cast<char>(w & 255), static_cast<char>(h & 255)} +
         Le16(1 * 8) + Le16(0) + Le16(0) + Le32(static_cast<uint32_t>(data.size())) + Le32(22) + data;
}

}  // namespace moruka
