// Pixel arithmetic of the image words, on 32-bit pictures (blue, green,
// red, fourth byte).
#include "gui/images/image_filters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/images/picture_memory.h"

namespace moruka {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Both constants keep the fourth byte at 0xFF, as every picture here does.
constexpr QRgb kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

uint8_t Clamp(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }
// Round to the nearest whole number, halves to even.
long Round(double v) { return std::lrint(v); }

QImage Blank(int width, int height, QRgb fill) {
  QImage image = NewPicture(QSize(width, height), QImage::Format_RGB32);
  image.fill(fill);
  return image;
}

// Gives the 4 bytes of pixel (x, y) with no bounds check; callers keep x and y inside the picture.
uint8_t* Pixel(QImage& image, int x, int y) { return image.scanLine(y) + x * 4; }
const uint8_t* Pixel(const QImage& image, int x, int y) { return image.constScanLine(y) + x * 4; }

}  // namespace

QImage FlipVertical(const QImage& image) { return image.mirrored(false, true); }
QImage FlipHorizontal(const QImage& image) { return image.mirrored(true, false); }

QImage TurnRight(const QImage& image) {
  const int w = image.width(), h = image.height();
  QImage out = NewPicture(QSize(h, w), QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // Source row y becomes output column h − 1 − y, so in a picture 2 rows high the top row lands
    // in column 1, the right edge.
    for (int x = 0; x < w; ++x) reinterpret_cast<QRgb*>(out.scanLine(x))[h - 1 - y] = row[x];
  }
  return out;
}

void MapColourBytes(QImage& image, const ByteTable& table) {
  for (int y = 0; y < image.height(); ++y) {
    uint8_t* p = image.scanLine(y);
    for (int x = 0; x < image.width(); ++x, p += 4)
      for (int c = 0; c < 3; ++c) p[c] = table[p[c]];
  }
}

ByteTable NegativeTable() {
  ByteTable t;
  for (int b = 0; b < 256; ++b) t[b] = static_cast<uint8_t>(255 - b);
  return t;
}

ByteTable SolariseTable() {
  ByteTable t;
  // 200 maps to 55 and 100 stays 100, so no output byte exceeds 127.
  for (int b = 0; b < 256; ++b) t[b] = static_cast<uint8_t>(std::min(b, 255 - b));
  return t;
}

ByteTable BrightnessTable(int amount) {
  ByteTable t;
  for (int b = 0; b < 256; ++b) t[b] = Clamp(b + amount);
  return t;
}

ByteTable GammaTable(double amount) {
  ByteTable t;
  // amount 2.2 leaves every byte unchanged. amount 4.4 squares: 128 gives 255 × 0.502² ≈ 64.25,
  // which becomes 64.
  for (int b = 0; b < 256; ++b) t[b] = Clamp(Round(255.0 * std::pow(b / 255.0, amount / 2.2)));
  return t;
}

void Grayscale(QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    uint8_t* p = image.scanLine(y);
    for (int x = 0; x < image.width(); ++x, p += 4) {
      const int sum = 30 * p[2] + 59 * p[1] + 11 * p[0];
      int q = sum / 100;
      const int rest = sum % 100;
      // Rounds halves to even in integers. A sum of 12350 gives q = 123 and rest 50; q is odd, so
      // the result is 124. A sum of 12250 stays 122.
      if (rest > 50 || (rest == 50 && q % 2)) ++q;
      p[0] = p[1] = p[2] = Clamp(q);
    }
  }
}

QImage PlaneRotate(const QImage& image, int degrees) {
  const int w = image.width(), h = image.height();
  const double theta = degrees * kPi / 180, c = std::cos(theta), s = std::sin(theta);
  // Size of the rotated picture's bounding box plus one. At 90° with w = 100 and h = 50: rw = 51,
  // rh = 101, so cx = 25 and cy = 50.
  const long rw = Round(std::fabs(c) * w + std::fabs(s) * h) + 1, rh = Round(std::fabs(s) * w + std::fabs(c) * h) + 1;
  const long cx = rw / 2, cy = rh / 2;
  // The rotated picture is drawn at (0,0) over the picture, which keeps its
  // size: only its top-left part is ever seen, so only that is worked out.
  QImage out = KeptPicture(image.copy());
  // Only the overlap of the picture and the rotated box is computed; pixels outside it keep the
  // copy's values.
  for (long j = 0; j < std::min<long>(h, rh); ++j) {
    QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(static_cast<int>(j)));
    for (long i = 0; i < std::min<long>(w, rw); ++i) {
      // Inverse mapping: each output pixel rotates back about the centres to find its source. In
      // the 90° example, (25, 50) maps to (50, 25), the source centre.
      const long x = Round(w / 2.0 + c * (i - cx) + s * (j - cy));
      const long y = Round(h / 2.0 - s * (i - cx) + c * (j - cy));
      row[i] = x >= 0 && y >= 0 && x < w && y < h ? image.pixel(static_cast<int>(x), static_cast<int>(y)) : kWhite;
    }
  }
  return out;
}

QImage Rotate(const QImage& image, int number) {
  const int w = image.width(), h = image.height();
  const double theta = number * kPi / 360;
  // Scaled by 1024. number 180 (90°) gives c = 0 and s = 1024.
  const int64_t c = Round(std::cos(theta) * 1024), s = Round(std::sin(theta) * 1024);
  const int64_t halfW = w / 2, halfH = h / 2;
  QImage out = Blank(w, h, kBlack);
  for (int y = 0; y < h; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const int64_t dy = y - halfH;
    for (int x = 0; x < w; ++x) {
      const int64_t dx = x - halfW;
      // Forward mapping: the shift drops the 1024 scale. At 90°, dx = 10 and dy = 0 land at
      // (halfW, halfH + 10). Places no source pixel reaches stay black.
      const int64_t tx = ((dx * c - dy * s) >> 10) + halfW, ty = ((dx * s + dy * c) >> 10) + halfH;
      if (tx >= 0 && tx < w && ty >= 0 && ty < h)
        reinterpret_cast<QRgb*>(out.scanLine(static_cast<int>(ty)))[tx] = row[x] | 0xFF000000u;
    }
  }
  return out;
}

QImage Edges(const QImage& image) {
  const int w = image.width(), h = image.height();
  QImage out = Blank(w, h, kBlack);
  // Pictures narrower or shorter than 4 pixels stay all black.
  if (w < 4 || h < 4) return out;
  for (int r = 1; r <= h - 3; ++r)
    for (int c = 1; c <= w - 3; ++c) {
      uint8_t* target = Pixel(out, c - 1, r);
      const uint8_t* below = Pixel(image, c - 1, r + 1);
      for (int k = 0; k < 3; ++k) {
        int sum = 0;
        for (int j = r - 1; j <= r + 1; ++j)
          for (int i = c - 1; i <= c + 1; ++i) sum += Pixel(image, i, j)[k];
        // The 3 × 3 sum around (c, r) minus 9 times the pixel below-left of it, stored one column
        // to the left. A flat area gives 0 (black); the last columns and rows stay black.
        target[k] = Clamp(sum - 9 * below[k]);
      }
    }
  return out;
}

void Blur(QImage& image, int64_t radius) {
  const int w = image.width(), h = image.height();
  if (radius <= 0 || w == 0 || h == 0) return;
  // A square wider than the picture covers the same pixels as one just as wide.
  const int r = static_cast<int>(std::min<int64_t>(radius, std::max(w, h)));
  // Column sums over the square's rows, of the current (partly blurred)
  // values, kept up to date as pixels change: linear time at any radius.
  for (int k = 0; k < 3; ++k) {
    std::vector<int64_t> column(w, 0);
    // Seeds the column sums with rows 0 to r, limited to the picture.
    for (int y = 0; y <= std::min(r, h - 1); ++y)
      for (int x = 0; x < w; ++x) column[x] += Pixel(image, x, y)[k];
    for (int y = 0; y < h; ++y) {
      if (y > 0) {
        for (int x = 0; x < w; ++x) {
          // Moving down drops row y − r − 1, already blurred, and adds row y + r, not yet touched.
          if (y - r - 1 >= 0) column[x] -= Pixel(image, x, y - r - 1)[k];
          if (y + r < h) column[x] += Pixel(image, x, y + r)[k];
        }
      }
      // Rows actually inside the square. With h = 10, r = 3 and y = 1 this is 4 − 0 + 1 = 5.
      const int64_t rows = std::min(h - 1, y + r) - std::max(0, y - r) + 1;
      int64_t window = 0;
      for (int x = 0; x <= std::min(r, w - 1); ++x) window += column[x];
      for (int x = 0; x < w; ++x) {
        const int64_t columns = std::min(w - 1, x + r) - std::max(0, x - r) + 1;
        uint8_t* p = Pixel(image, x, y) + k;
        // The integer mean truncates. Adding delta to column and window keeps both equal to the
        // current pixels, so the pixels that follow see this one blurred.
        const int64_t now = window / (rows * columns), delta = now - *p;
        *p = static_cast<uint8_t>(now);
        column[x] += delta;
        window += delta;
        // Slides the window one column right: column x − r leaves and column x + r + 1 enters.
        if (x - r >= 0) window -= column[x - r];
        if (x + r + 1 < w) window += column[x + r + 1];
      }
    }
  }
}

void Sharpen(QImage& image, int strength) {
  const int w = image.width(), h = image.height();
  // Works in place without the border rows and columns, so neighbours above and to the left are
  // read already sharpened.
  for (int y = 1; y <= h - 2; ++y)
    for (int x = 1; x <= w - 2; ++x) {
      uint8_t* p = Pixel(image, x, y);
      for (int k = 0; k < 3; ++k) {
        int sum = 0;
        for (int j = y - 1; j <= y + 1; ++j)
          for (int i = x - 1; i <= x + 1; ++i) sum += Pixel(image, i, j)[k];
        // A flat area is unchanged here: with every byte 100, (1100 − 900) / 2 = 100.
        const int s = Clamp((11 * p[k] - sum) / 2);
        // Mixes the sharpened and original values by strength/256 and (255 − strength)/256, each
        // truncated separately.
        p[k] = static_cast<uint8_t>(s * strength / 256 + p[k] * (255 - strength) / 256);
      }
    }
}

void Sepia(QImage& image, unsigned colour) {
  const int components[3] = {static_cast<int>(colour >> 16 & 255), static_cast<int>(colour >> 8 & 255),
                             static_cast<int>(colour & 255)};  // blue, green, red: the pixel's byte order
  ByteTable tables[3];
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 128; ++i) {
      // The lower half scales the component by l/128; with component 200, l = 64 gives 100. The
      // upper half rises from about the component at l = 128 to 253 at l = 255.
      tables[k][i] = static_cast<uint8_t>((i * components[k]) >> 7);
      tables[k][128 + i] = static_cast<uint8_t>(((255 * i) >> 7) + (((127 - i) * components[k]) >> 7));
    }
  for (int y = 0; y < image.height(); ++y) {
    uint8_t* p = image.scanLine(y);
    for (int x = 0; x < image.width(); ++x, p += 4) {
      // Luminance here is the plain mean of the three bytes.
      const int l = (p[0] + p[1] + p[2]) / 3;
      for (int k = 0; k < 3; ++k) p[k] = tables[k][l];
    }
  }
}

void BlendOnto(QImage& dest, const QImage& source, int x, int y, int alpha) {
  if (alpha <= 0) return;
  alpha = std::min(alpha, 255);
  // Clips only at dest's right and bottom edges; x and y must be at least 0.
  const int bottom = std::min(y + source.height(), dest.height()), right = std::min(x + source.width(), dest.width());
  for (int k = 0; y + k < bottom; ++k) {
    const uint8_t* s = source.constScanLine(k);
    uint8_t* d = dest.scanLine(y + k) + x * 4;
    // With α 128, source 200 and dest 100 give (25600 + 12800) >> 8 = 150. Even α 255 keeps 1/256
    // of dest.
    for (int i = 0; i < (right - x) * 4; ++i) d[i] = static_cast<uint8_t>((alpha * s[i] + (256 - alpha) * d[i]) >> 8);
  }
}

}  // namespace moruka
