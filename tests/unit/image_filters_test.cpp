// The image filters' arithmetic on small pictures: values worked out from
// the written rules (edges, in-place sharpening and blur, sepia, gamma,
// grayscale halves), a blur against the plain square average at several
// radii, the rotations against turns and mirrors, and the blend.
#include "gui/images/image_filters.h"

#include <gtest/gtest.h>

#include <QImage>
#include <random>
#include <vector>

namespace moruka {
namespace {

// A gray picture from rows of values (all three colour bytes the same).
QImage Gray(const std::vector<std::vector<int>>& rows) {
  QImage image(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(rows[y][x], rows[y][x], rows[y][x]));
  return image;
}

std::vector<std::vector<int>> Blues(const QImage& image) {
  std::vector<std::vector<int>> rows(image.height(), std::vector<int>(image.width()));
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) rows[y][x] = qBlue(image.pixel(x, y));
  return rows;
}

QImage Noise(int w, int h, unsigned seed) {
  std::mt19937 random(seed);
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(random() % 256, random() % 256, random() % 256));
  return image;
}

const std::vector<std::vector<int>> kDots = {
    {0, 0, 0, 0, 0}, {0, 0, 0, 200, 0}, {20, 0, 90, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};

TEST(ImageFilters, EdgesSharpenAndBlurByTheirRules) {
  EXPECT_EQ(Blues(Edges(Gray(kDots))),
            (std::vector<std::vector<int>>{
                {0, 0, 0, 0, 0}, {0, 255, 0, 0, 0}, {110, 255, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}));
  QImage sharp = Gray(kDots);
  Sharpen(sharp, 200);
  EXPECT_EQ(Blues(sharp),
            (std::vector<std::vector<int>>{
                {0, 0, 0, 0, 0}, {0, 0, 0, 241, 0}, {20, 0, 218, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}));
  // In place: pixels above and to the left enter the sums already blurred.
  QImage blurred = Gray(kDots);
  Blur(blurred, 1);
  EXPECT_EQ(Blues(blurred),
            (std::vector<std::vector<int>>{
                {0, 0, 33, 38, 59}, {3, 16, 41, 51, 24}, {6, 17, 23, 15, 15}, {3, 5, 6, 6, 6}, {2, 2, 3, 3, 3}}));
  // Pictures smaller than 4 on a side have no edges.
  EXPECT_EQ(Blues(Edges(Gray({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}))),
            (std::vector<std::vector<int>>{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
}

// The blur's running sums against the square average taken pixel by pixel.
TEST(ImageFilters, BlurEqualsTheSquareAverageInPlace) {
  for (int radius : {1, 2, 5, 40}) {
    QImage fast = Noise(11, 7, 7), slow = fast;
    Blur(fast, radius);
    for (int y = 0; y < slow.height(); ++y)
      for (int x = 0; x < slow.width(); ++x) {
        int sums[3] = {0, 0, 0}, count = 0;
        for (int j = std::max(0, y - radius); j <= std::min(slow.height() - 1, y + radius); ++j)
          for (int i = std::max(0, x - radius); i <= std::min(slow.width() - 1, x + radius); ++i) {
            const QRgb p = slow.pixel(i, j);
            sums[0] += qRed(p), sums[1] += qGreen(p), sums[2] += qBlue(p);
            ++count;
          }
        slow.setPixel(x, y, qRgb(sums[0] / count, sums[1] / count, sums[2] / count));
      }
    EXPECT_EQ(fast, slow) << "radius " << radius;
  }
  QImage same = Noise(5, 5, 1), before = same;
  Blur(same, 0);
  EXPECT_EQ(same, before);
}

TEST(ImageFilters, TablesGrayscaleAndSepia) {
  EXPECT_EQ(NegativeTable()[30], 225);
  EXPECT_EQ(SolariseTable()[200], 55);
  EXPECT_EQ(SolariseTable()[100], 100);
  EXPECT_EQ(BrightnessTable(50)[230], 255);
  EXPECT_EQ(BrightnessTable(-50)[30], 0);
  EXPECT_EQ(GammaTable(1.1)[128], 181);
  EXPECT_EQ(GammaTable(1.1)[0], 0);
  EXPECT_EQ(GammaTable(1.1)[255], 255);
  // (30 r + 59 g + 11 b) / 100, halves to even: 1.5 → 2, 4.5 → 4.
  QImage gray(3, 1, QImage::Format_RGB32);
  gray.setPixel(0, 0, qRgb(5, 0, 0));
  gray.setPixel(1, 0, qRgb(15, 0, 0));
  gray.setPixel(2, 0, qRgb(100, 200, 50));  // 3000 + 11800 + 550 = 153.5 → 154
  Grayscale(gray);
  EXPECT_EQ(gray.pixel(0, 0), qRgb(2, 2, 2));
  EXPECT_EQ(gray.pixel(1, 0), qRgb(4, 4, 4));
  EXPECT_EQ(gray.pixel(2, 0), qRgb(154, 154, 154));
  // Toward orange (red 255, green 128, blue 0): l = 100 and l = 200.
  QImage sepia = Gray({{100, 200}});
  Sepia(sepia, 255 + 128 * 256);
  EXPECT_EQ(sepia.pixel(0, 0), qRgb(199, 100, 0));
  EXPECT_EQ(sepia.pixel(1, 0), qRgb(252, 198, 143));
}

TEST(ImageFilters, RotationsAgainstTurnsAndMirrors) {
  const QImage square = Noise(5, 5, 3), wide = Noise(6, 4, 4);
  // 画像回転 by 180 is a quarter turn: on an odd square every pixel lands.
  EXPECT_EQ(Rotate(square, 180), TurnRight(square));
  EXPECT_EQ(Rotate(wide, 0), wide);
  EXPECT_EQ(TurnRight(wide).size(), QSize(4, 6));
  EXPECT_EQ(TurnRight(wide).pixel(3, 0), wide.pixel(0, 0));  // top-left to top-right
  // Plane rotation keeps the size; 0 degrees on even sides changes nothing.
  EXPECT_EQ(PlaneRotate(wide, 0), wide);
  // 180 degrees: the picture mirrored both ways, one pixel off, white where
  // it falls outside.
  const QImage half = PlaneRotate(wide, 180);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(half.pixel(i, j), i == 0 || j == 0 ? qRgb(255, 255, 255) : wide.pixel(6 - i, 4 - j)) << i << "," << j;
  // 90 degrees on a square: (i, j) shows (j, 4 − i).
  const QImage four = Noise(4, 4, 5), quarter = PlaneRotate(four, 90);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(quarter.pixel(i, j), i == 0 ? qRgb(255, 255, 255) : four.pixel(j, 4 - i)) << i << "," << j;
}

TEST(ImageFilters, BlendOfAllFourBytes) {
  QImage dest = Gray({{10, 10, 10}, {10, 10, 10}}), source = Gray({{250, 250}, {250, 250}, {250, 250}});
  QImage same = dest;
  BlendOnto(same, source, 0, 0, 0);
  EXPECT_EQ(same, dest);
  BlendOnto(dest, source, 2, 1, 256);  // counts as 255; only the pixel (2,1) is covered
  EXPECT_EQ(dest.pixel(2, 1), qRgb((255 * 250 + 10) >> 8, (255 * 250 + 10) >> 8, (255 * 250 + 10) >> 8));
  EXPECT_EQ(dest.pixel(1, 1), qRgb(10, 10, 10));
  EXPECT_EQ(dest.pixel(2, 0), qRgb(10, 10, 10));
  EXPECT_EQ(qAlpha(dest.pixel(2, 1)), 255);
}

}  // namespace
}  // namespace moruka
