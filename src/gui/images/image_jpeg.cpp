// JPEG through libjpeg-turbo: baseline and progressive, gray, YCbCr and
// (Adobe) CMYK. The library's default error handler would end the process,
// so ours longjmps back to a frame that holds no C++ object; the pixels go
// to a malloc'd buffer that the C++ side copies and frees.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// libjpeg needs FILE and size_t declared before it, and jpeglib.h before jerror.h.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "base/sjis_literal.h"
#include "gui/images/image_decode.h"

namespace moruka {

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf back;
};

void OnError(j_common_ptr cinfo) {
  ErrorManager* e = reinterpret_cast<ErrorManager*>(cinfo->err);
  longjmp(e->back, 1);
}

// Warnings stay silent, except those of a file cut short or broken off
// inside its data: the library would fill the rest with grey.
void OnMessage(j_common_ptr cinfo, int level) {
  const int code = cinfo->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) OnError(cinfo);
}

enum RawStatus { kRawOk, kRawBroken, kRawTooLarge };

// Plain C: only POD in this frame, so the longjmp skips no destructor.
RawStatus DecodeRaw(const unsigned char* data, unsigned long size, unsigned char** pixels, int* width, int* height) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  unsigned char* volatile buffer = nullptr;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  err.base.emit_message = OnMessage;
  if (setjmp(err.back)) {
    jpeg_destroy_decompress(&cinfo);
    free(buffer);
    return kRawBroken;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, size);
  jpeg_read_header(&cinfo, TRUE);
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  cinfo.dct_method = JDCT_ISLOW;
  if (!ImageSizeOk(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return cinfo.image_width && cinfo.image_height ? kRawTooLarge : kRawBroken;
  }
  jpeg_start_decompress(&cinfo);
  const unsigned w = cinfo.output_width, h = cinfo.output_height, comps = cinfo.output_components;
  buffer = static_cast<unsigned char*>(malloc(static_cast<size_t>(w) * h * 3));
  unsigned char* row = static_cast<unsigned char*>(
      (*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, static_cast<size_t>(w) * comps));
  if (!buffer) {
    jpeg_destroy_decompress(&cinfo);
    return kRawTooLarge;
  }
  const bool inverted = cmyk && cinfo.saw_Adobe_marker;  // Adobe writes CMYK inverted
  while (cinfo.output_scanline < h) {
    const unsigned y = cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
    unsigned char* out = buffer + static_cast<size_t>(y) * w * 3;
    for (unsigned x = 0; x < w; ++x) {
      if (comps == 3) {
        memcpy(out + x * 3, row + x * 3, 3);
        continue;
      }
      // C, M, Y and K: each colour is (1 − c)(1 − k).
      unsigned v[4];
      for (int c = 0; c < 4; ++c) v[c] = inverted ? 255u - row[x * 4 + c] : row[x * 4 + c];
      for (int c = 0; c < 3; ++c)
        out[x * 3 + c] = static_cast<unsigned char>(((255 - v[c]) * (255 - v[3]) + 127) / 255);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  *pixels = buffer;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return kRawOk;
}

}  // namespace

DecodeResult DecodeJpeg(std::string_view file, DecodedImage& out) {
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  const RawStatus s = DecodeRaw(reinterpret_cast<const unsigned char*>(file.data()),
                                static_cast<unsigned long>(file.size()), &pixels, &w, &h);
  if (s == kRawTooLarge) return {false, ImageTooLargeMessage()};
  if (s != kRawOk) return {false, BrokenImageMessage()};
  out.width = w;
  out.height = h;
  out.rgb.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 3);
  free(pixels);
  return {true, ""};
}

}  // namespace moruka
