// Shapes on pictures, pixel by pixel: lines in every direction without their
// last pixel, boxes with exclusive right and bottom edges whatever the
// corner order, wide pens centred, dashes of fixed pixels at every width,
// hatches leaving their gaps alone, far-away lines clipped.
#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "gui/images/shapes.h"

namespace moruka {
namespace {

// The picture is RGB32 and filled with pure white, so Ink's exact comparison against black sees
// only pixels a shape painted in the pen colour.
QImage White(int w = 120, int h = 120) {
  QImage im(w, h, QImage::Format_RGB32);
  im.fill(Qt::white);
  return im;
}

// Only exact black counts, so the red brush and any grey in-between shade are never taken for ink.
bool Ink(const QImage& im, int x, int y) { return im.pixel(x, y) == qRgb(0, 0, 0); }

int InkCount(const QImage& im) {
  int n = 0;
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x) n += Ink(im, x, y);
  return n;
}

// The pen is black and the brush red with bsClear, so any fill that did paint would show red and
// stay out of Ink and InkCount; the hatch test keeps this red brush and changes only its style.
ShapeStyle Pen(int width, int style = psSolid) {
  ShapeStyle s;
  s.pen = Qt::black;
  s.penWidth = width;
  s.penStyle = style;
  s.brush = Qt::red;
  s.brushStyle = bsClear;
  return s;
}

// The lengths of the ink and gap runs along row y from x = from.
std::vector<int> Runs(const QImage& im, int y, int from, int to) {
  std::vector<int> runs;
  // The first run takes whatever colour lies at `from`, so runs alternate from there: ink, gap,
  // ink for a line that starts at x = 0.
  bool ink = Ink(im, from, y);
  int n = 0;
  // `to` is exclusive; for example ink, ink, gap at x = 0..2 with to = 3 gives {2, 1}, the last
  // run being pushed after the loop.
  for (int x = from; x < to; ++x) {
    if (Ink(im, x, y) == ink) {
      ++n;
    } else {
      runs.push_back(n);
      ink = !ink;
      n = 1;
    }
  }
  runs.push_back(n);
  return runs;
}

TEST(Shapes, ThinLinesLeaveOutTheirLastPixelInEveryDirection) {
  const QPoint c(60, 60);
  for (QPoint d : {QPoint(30, 0), QPoint(-30, 0), QPoint(0, 30), QPoint(0, -30), QPoint(30, 30), QPoint(-30, -30),
                   QPoint(30, -11), QPoint(-11, 30), QPoint(-30, 17), QPoint(7, -30)}) {
    QImage im = White();
    DrawLine(im, Pen(1), c, c + d);
    EXPECT_TRUE(Ink(im, c.x(), c.y())) << d.x() << "," << d.y();
    EXPECT_FALSE(Ink(im, c.x() + d.x(), c.y() + d.y())) << d.x() << "," << d.y();
    // The count is the longer of the two spans, e.g. (30, -11) gives 30 pixels from c inclusive to
    // the end exclusive.
    EXPECT_EQ(InkCount(im), std::max(std::abs(d.x()), std::abs(d.y()))) << d.x() << "," << d.y();
  }
  // A line whose two ends are the same point draws nothing at all.
  QImage none = White();
  DrawLine(none, Pen(1), c, c);
  EXPECT_EQ(InkCount(none), 0);
}

TEST(Shapes, BoxEdgesAreExclusiveWhateverTheCornerOrder) {
  QImage first = White();
  DrawRectangle(first, Pen(1), BoxOf(10, 20, 50, 40));
  EXPECT_TRUE(Ink(first, 10, 30));
  EXPECT_TRUE(Ink(first, 49, 30));
  EXPECT_FALSE(Ink(first, 50, 30));
  EXPECT_TRUE(Ink(first, 30, 20));
  EXPECT_TRUE(Ink(first, 30, 39));
  EXPECT_FALSE(Ink(first, 30, 40));
  EXPECT_FALSE(Ink(first, 30, 30));  // clear brush
  // The box spans x 10..49 and y 20..39: two rows of 40, two columns of 20, less the 4 corners
  // counted twice, which is 116.
  EXPECT_EQ(InkCount(first), 2 * 40 + 2 * 20 - 4);
  // Each remaining corner order must give the very same picture as the first.
  for (QRect box : {BoxOf(50, 40, 10, 20), BoxOf(10, 40, 50, 20), BoxOf(50, 20, 10, 40)}) {
    QImage other = White();
    DrawRectangle(other, Pen(1), box);
    EXPECT_EQ(other, first);
  }
}

// The smallest box holding every ink pixel.
QRect InkBox(const QImage& im) {
  // A default QRect is null and |= with a null rect yields the other one, so the first ink pixel
  // starts the box; an inkless picture gives a null rect.
  QRect r;
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x)
      if (Ink(im, x, y)) r |= QRect(x, y, 1, 1);
  return r;
}

TEST(Shapes, RoundShapesReachTheEdgesTheRectangleOfTheirBoxReaches) {
  // The last box covers the whole 120 × 120 picture, so the exclusive right and bottom edges fall
  // exactly on its border.
  for (QRect box : {BoxOf(10, 10, 110, 110), BoxOf(5, 20, 100, 61), BoxOf(40, 40, 43, 47), BoxOf(0, 0, 120, 120)}) {
    QImage rect = White(), ellipse = White(), round = White();
    DrawRectangle(rect, Pen(1), box);
    DrawEllipse(ellipse, Pen(1), box);
    DrawRoundRect(round, Pen(1), box, QSize(10, 10));
    EXPECT_EQ(InkBox(ellipse), InkBox(rect)) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    EXPECT_EQ(InkBox(round), InkBox(rect)) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
  }
}

TEST(Shapes, OddWidePensSpreadEvenlyAroundTheOutline) {
  for (int w : {3, 5, 7, 9}) {
    QImage im = White();
    DrawRectangle(im, Pen(w), BoxOf(30, 30, 90, 90));
    // For example w = 5 gives half = 2: ink on x 28..32 around the left edge, with 27 and 33 left
    // white.
    const int half = w / 2;
    // Left edge at x = 30, right edge at x = 89, through the middle row.
    EXPECT_FALSE(Ink(im, 30 - half - 1, 60)) << w;
    for (int x = 30 - half; x <= 30 + half; ++x) EXPECT_TRUE(Ink(im, x, 60)) << w << " x " << x;
    EXPECT_FALSE(Ink(im, 30 + half + 1, 60)) << w;
    EXPECT_FALSE(Ink(im, 89 - half - 1, 60)) << w;
    for (int x = 89 - half; x <= 89 + half; ++x) EXPECT_TRUE(Ink(im, x, 60)) << w << " x " << x;
    EXPECT_FALSE(Ink(im, 89 + half + 1, 60)) << w;
  }
}

TEST(Shapes, EvenWidePensReachLeftAndUpAndStayInsideRightAndDown) {
  for (int w : {2, 4, 6}) {
    QImage im = White();
    DrawRectangle(im, Pen(w), BoxOf(30, 30, 90, 90));
    const int half = w / 2;
    // Left edge at x = 30: from 30 − w/2 to 30 + w/2 − 1; right edge at 89 likewise.
    EXPECT_FALSE(Ink(im, 30 - half - 1, 60)) << w;
    // For example w = 4 gives half = 2: ink on x 28..31, while x 32 stays white.
    for (int x = 30 - half; x <= 30 + half - 1; ++x) EXPECT_TRUE(Ink(im, x, 60)) << w << " x " << x;
    EXPECT_FALSE(Ink(im, 30 + half, 60)) << w;
    for (int x = 89 - half; x <= 89 + half - 1; ++x) EXPECT_TRUE(Ink(im, x, 60)) << w << " x " << x;
    EXPECT_FALSE(Ink(im, 89 + half, 60)) << w;
    for (int y = 89 - half; y <= 89 + half - 1; ++y) EXPECT_TRUE(Ink(im, 60, y)) << w << " y " << y;
    EXPECT_FALSE(Ink(im, 60, 89 + half)) << w;
  }
  // The default pen (2): a box (10,10)-(50,50) never paints x = 50.
  QImage im = White();
  DrawRectangle(im, Pen(2), BoxOf(10, 10, 50, 50));
  EXPECT_TRUE(Ink(im, 10, 30));
  EXPECT_TRUE(Ink(im, 49, 30));
  EXPECT_FALSE(Ink(im, 50, 30));
  EXPECT_FALSE(Ink(im, 30, 50));
}

TEST(Shapes, DashesAreFixedPixelsAtEveryWidth) {
  struct Case {
    int style;
    std::vector<int> runs;  // the first ink and gap runs
  } cases[] = {{psDash, {18, 6, 18, 6}},
               {psDot, {3, 3, 3, 3}},
               {psDashDot, {9, 6, 3, 6, 9}},
               {psDashDotDot, {9, 3, 3, 3, 3, 3, 9}}};
  for (const Case& c : cases) {
    for (int w : {1, 3, 5}) {
      QImage im = White(200, 40);
      // Row 20 is the line's centre, so at wide widths the runs are read through the middle of the
      // stroke.
      DrawLine(im, Pen(w, c.style), QPoint(0, 20), QPoint(199, 20));
      std::vector<int> runs = Runs(im, 20, 0, 199);
      ASSERT_GE(runs.size(), c.runs.size()) << c.style << " width " << w;
      // Only the leading runs are compared; the runs near the line's end depend on where the
      // pattern is cut off.
      runs.resize(c.runs.size());
      EXPECT_EQ(runs, c.runs) << c.style << " width " << w;
    }
  }
  QImage clear = White();
  // psClear paints nothing for a line or an outline, whatever the width.
  DrawLine(clear, Pen(5, psClear), QPoint(0, 20), QPoint(100, 20));
  DrawRectangle(clear, Pen(1, psClear), BoxOf(10, 10, 50, 50));
  EXPECT_EQ(InkCount(clear), 0);
}

TEST(Shapes, HatchesPaintTheirLinesAndLeaveTheGaps) {
  QImage im = White();
  // A green ground shows which pixels the hatch left alone; with a clear pen no outline is drawn
  // over the hatch.
  im.fill(Qt::green);
  ShapeStyle s = Pen(1, psClear);
  s.brushStyle = bsHorizontal;
  DrawRectangle(im, s, BoxOf(0, 0, 40, 40));
  EXPECT_EQ(im.pixel(5, 8), qRgb(255, 0, 0));
  EXPECT_EQ(im.pixel(5, 9), qRgb(0, 255, 0));
  s.brushStyle = bsDiagCross;
  DrawRectangle(im, s, BoxOf(60, 60, 100, 100));
  EXPECT_EQ(im.pixel(64, 64), qRgb(255, 0, 0));  // falling diagonal
  EXPECT_EQ(im.pixel(64, 71), qRgb(255, 0, 0));  // rising diagonal
  EXPECT_EQ(im.pixel(64, 65), qRgb(0, 255, 0));
  // The box (60,60)-(100,100) stops before x = 100, so this pixel keeps the ground colour.
  EXPECT_EQ(im.pixel(100, 100), qRgb(0, 255, 0));  // outside
}

TEST(Shapes, FarAwayLinesDrawOnlyWhatLiesOnThePicture) {
  QImage im = White(100, 100);
  // Both ends lie far outside the picture, yet the clipped diagonal paints exactly one pixel per
  // row, 100 in all, each at (i, i).
  DrawLine(im, Pen(1), QPoint(-32767, -32767), QPoint(32767, 32767));
  EXPECT_EQ(InkCount(im), 100);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(Ink(im, i, i));
}

}  // namespace
}  // namespace moruka
