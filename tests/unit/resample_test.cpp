// ResampleBitmap's arithmetic: values worked out by hand from the cubic
// weights in 2^20 fixed point and from the covered fractions of the
// reducing spans, the clamping of overshoot, and the two passes on a picture.
#include "gui/images/resample.h"

#include <gtest/gtest.h>

#include <QImage>
#include <vector>

namespace moruka {
namespace {

std::vector<int> Resample(const std::vector<uint8_t>& in, int m) {
  std::vector<uint8_t> out(m);
  ResampleLine(in.data(), static_cast<int>(in.size()), 1, out.data(), m, 1);
  return {out.begin(), out.end()};
}

TEST(Resample, EnlargingByHand) {
  struct Case {
    std::vector<uint8_t> in;
    int m;
    std::vector<int> want;
  };
  const std::vector<Case> cases = {
      // Half way between 0 and 255, with the edge sample repeated on either
      // side: weights 589824 twice and -65535 (truncated) twice; 128.
      {{0, 255}, 3, {0, 128, 255}},
      // A ramp: the first half step repeats sample 0 before it, so it is
      // 44 (43.75 by the fixed-point sum), not 50; the last is 156.
      {{0, 100, 200}, 5, {0, 44, 100, 156, 200}},
      // Where s is whole the input sample comes through unchanged.
      {{10, 200, 30, 90}, 7, {10, 116, 200, 123, 30, 49, 90}},
      // A step overshoots below 0 and above 255: clamped.
      {{0, 0, 255, 255}, 7, {0, 0, 0, 128, 255, 255, 255}},
      // One sample fills the line.
      {{77}, 4, {77, 77, 77, 77}},
  };
  for (const Case& c : cases) EXPECT_EQ(Resample(c.in, c.m), c.want) << c.in.size() << " to " << c.m;
}

TEST(Resample, ReducingAveragesCoveredFractions) {
  struct Case {
    std::vector<uint8_t> in;
    int m;
    std::vector<int> want;
  };
  const std::vector<Case> cases = {
      {{10, 20, 30, 40}, 2, {15, 35}},
      // 3 to 2: each span covers one sample and half of the middle one.
      {{0, 90, 180}, 2, {30, 150}},
      // 5 to 2: two whole samples and half of the middle one each.
      {{0, 0, 100, 200, 200}, 2, {20, 180}},
      {{0, 1}, 1, {1}},  // halves round up
      {{5, 6, 7}, 3, {5, 6, 7}},
  };
  for (const Case& c : cases) EXPECT_EQ(Resample(c.in, c.m), c.want) << c.in.size() << " to " << c.m;
}

TEST(Resample, ConstantStaysConstantAtAnySize) {
  for (int n : {1, 2, 3, 7, 50})
    for (int m : {1, 2, 5, 13, 49, 120}) {
      const std::vector<uint8_t> in(n, 255);
      EXPECT_EQ(Resample(in, m), std::vector<int>(m, 255)) << n << " to " << m;
      const std::vector<uint8_t> dark(n, 1);
      EXPECT_EQ(Resample(dark, m), std::vector<int>(m, 1)) << n << " to " << m;
    }
}

TEST(Resample, BitmapRowsThenColumnsEachChannel) {
  // Red a checker of 0 and 255, green constant, blue a ramp across.
  QImage image(2, 2, QImage::Format_RGB32);
  image.setPixel(0, 0, qRgb(0, 40, 0));
  image.setPixel(1, 0, qRgb(255, 40, 255));
  image.setPixel(0, 1, qRgb(255, 40, 0));
  image.setPixel(1, 1, qRgb(0, 40, 255));
  ResampleBitmap(image, 3, 3);
  ASSERT_EQ(image.size(), QSize(3, 3));
  EXPECT_EQ(image.format(), QImage::Format_RGB888);
  const int red[3][3] = {{0, 128, 255}, {128, 128, 128}, {255, 128, 0}};
  const int blue[3] = {0, 128, 255};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      const QRgb p = image.pixel(x, y);
      EXPECT_EQ(qRed(p), red[y][x]) << x << "," << y;
      EXPECT_EQ(qGreen(p), 40) << x << "," << y;
      EXPECT_EQ(qBlue(p), blue[x]) << x << "," << y;
    }
  // Back down to 1 × 1: the average of the nine, row by row.
  ResampleBitmap(image, 1, 1);
  ASSERT_EQ(image.size(), QSize(1, 1));
  EXPECT_EQ(qRed(image.pixel(0, 0)), 128);
  EXPECT_EQ(qBlue(image.pixel(0, 0)), 128);
}

TEST(Resample, EmptyAndDegenerateSizes) {
  QImage empty;
  ResampleBitmap(empty, 10, 10);
  EXPECT_TRUE(empty.isNull());
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(qRgb(1, 2, 3));
  QImage same = image;
  ResampleBitmap(same, 4, 3);
  EXPECT_EQ(same.format(), QImage::Format_RGB888);
  EXPECT_EQ(same.convertToFormat(QImage::Format_RGB32), image);
  for (QSize size : {QSize(0, 3), QSize(4, 0), QSize(-5, 2)}) {
    QImage shrunk = image;
    ResampleBitmap(shrunk, size.width(), size.height());
    EXPECT_TRUE(shrunk.isNull()) << size.width() << "x" << size.height();
  }
}

}  // namespace
}  // namespace moruka
