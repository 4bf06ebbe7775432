// Our picture writers: BMP at the picture's own depth, JPEG through
// libjpeg-turbo at a quality of 1 to 100, PNG through libpng, and the icon
// writer (one 8-bit picture with its 1-bit mask). Each gives the file's
// bytes, which the caller writes through a temporary file and rename.
//
// A picture's depth is its QImage format: Format_Mono 1 bit, Format_Indexed8
// 8 bits (4 when its "bits" text says so), Format_RGB555 16, Format_RGB888
// 24, Format_RGB32 32; any other format counts as 24.
#pragma once
#include <QImage>
#include <string>

namespace moruka {

// The depth a picture is written at.
int PictureDepth(const QImage& image);
// The picture at `bits` per pixel (1, 4, 8, 16, 24 or 32).
QImage WithDepth(const QImage& image, int bits);

std::string EncodeBmp(const QImage& image);
// False when the quality is outside 1 to 100 or the library fails.
bool EncodeJpeg(const QImage& image, int quality, std::string& out);
bool EncodePng(const QImage& image, std::string& out);
// An icon file of `image` (taken at 256 colours); pixels of the colour
// `transparent` (0xRRGGBB) are transparent in its mask.
std::string EncodeIcon(const QImage& image, QRgb transparent);

}  // namespace moruka
