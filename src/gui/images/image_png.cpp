// PNG through libpng: every colour type, 16-bit samples scaled to 8 bits,
// interlaced pictures, transparency (alpha or tRNS) flattened on white.
// libpng reports errors by longjmp: the frame that catches it holds no C++
// object, and the pixels go to a malloc'd buffer copied and freed outside.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "gui/images/image_decode.h"

namespace moruka {

namespace {

struct Reader {
  const unsigned char* data;
  size_t size;
  size_t at;
};

// libpng's read callback: a request for more bytes than remain raises png_error, which reaches
// OnError and longjmps back to DecodeRaw, so a truncated file is reported as broken and nothing
// past the end is ever read; `at` stays at most `size`, so `size - at` cannot wrap.
void ReadData(png_structp png, png_bytep out, png_size_t n) {
  Reader* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (n > r->size - r->at) png_error(png, "truncated");
  memcpy(out, r->data + r->at, n);
  r->at += n;
}

// png_longjmp returns to the setjmp in DecodeRaw; warnings are dropped.
void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

enum RawStatus { kRawOk, kRawBroken, kRawTooLarge };

// Plain C frame: RGBA rows into a malloc'd buffer, then flattened.
RawStatus DecodeRaw(Reader* reader, unsigned char** pixels, int* width, int* height) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return kRawBroken;
  png_infop info = png_create_info_struct(png);
  // Volatile so that values stored after setjmp are still seen by the error branch after a
  // longjmp; both start null, so that branch may free them at any stage.
  unsigned char* volatile rgba = nullptr;
  png_bytep* volatile rows = nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    free(rgba);
    free(rows);
    return kRawBroken;
  }
  png_set_read_fn(png, reader, ReadData);
  // libpng's default width and height limits are lifted so that ImageSizeOk alone decides; a zero
  // side counts as broken, a side over the caps as too large.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);  // our own caps decide, below
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (!ImageSizeOk(w, h)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return w && h ? kRawTooLarge : kRawBroken;
  }
  const int type = png_get_color_type(png, info);
  // These transforms turn every colour type into 8-bit RGBA: 16-bit samples are scaled, palette
  // and grey (1, 2 or 4 bits expanded first) become RGB, tRNS becomes alpha, and the filler adds
  // alpha 0xFF where none is present.
  png_set_scale_16(png);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // After the transforms each row must hold exactly 4 bytes a pixel, for example 400 bytes for a
  // width of 100, or the buffer below would not fit.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "unexpected row size");
  // A failed allocation is reported as too large, not broken.
  rgba = static_cast<unsigned char*>(malloc(static_cast<size_t>(w) * h * 4));
  rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * h));
  if (!rgba || !rows) {
    png_destroy_read_struct(&png, &info, nullptr);
    free(rgba);
    free(rows);
    return kRawTooLarge;
  }
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = rgba + static_cast<size_t>(y) * w * 4;
  // With interlace handling set, png_read_image merges all passes, so each row pointer into rgba
  // receives its final pixels.
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  free(rows);
  *pixels = rgba;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return kRawOk;
}

}  // namespace

DecodeResult DecodePng(std::string_view file, DecodedImage& out) {
  Reader reader{reinterpret_cast<const unsigned char*>(file.data()), file.size(), 0};
  unsigned char* rgba = nullptr;
  int w = 0, h = 0;
  const RawStatus s = DecodeRaw(&reader, &rgba, &w, &h);
  if (s == kRawTooLarge) return {false, ImageTooLargeMessage()};
  if (s != kRawOk) return {false, BrokenImageMessage()};
  AllocateImage(out, w, h);
  const std::size_t n = static_cast<std::size_t>(w) * h;
  // Each colour channel is combined with its alpha through OnWhite into 3-byte RGB.
  for (std::size_t i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) out.rgb[i * 3 + c] = OnWhite(rgba[i * 4 + c], rgba[i * 4 + 3]);
  free(rgba);
  return {true, ""};
}

}  // namespace moruka
