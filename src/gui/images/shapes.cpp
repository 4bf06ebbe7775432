// Shape drawing on pictures (see shapes.h for the rules).
//
// Outlines are paths through the centres of the edge pixels: a box from x1
// to x2 (exclusive) has its left and right outline at x1 + 0.5 and x2 − 0.5,
// so a one-pixel pen paints x1 and x2 − 1 and a wide pen spreads evenly to
// both sides. One-pixel pens are Qt's cosmetic pens (continuous on curves,
// a line's last pixel left out); wider ones are filled strokes, an even
// width reaching one pixel further left and up than right and down.
#include "gui/images/shapes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

namespace moruka {

namespace {

// Dash patterns in pixels: ink, gap, ink, gap, …
std::vector<qreal> DashPixels(int style) {
  switch (style) {
    case psDash:
      return {18, 6};
    case psDot:
      return {3, 3};
    case psDashDot:
      return {9, 6, 3, 6};
    case psDashDotDot:
      return {9, 3, 3, 3, 3, 3};
    default:
      return {};
  }
}

// Pixels a dashed wide outline may cover (its length × its width).
constexpr qreal kDashedWork = 2e8;

int Width(const ShapeStyle& s) { return std::clamp(s.penWidth, 1, kMaxPenWidth); }

// An 8 × 8 hatch tile: the brush colour on its lines, transparent between.
QImage HatchTile(int style, const QColor& colour) {
  QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
  tile.fill(Qt::transparent);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool hor = y == 0, ver = x == 0, fall = x == y, rise = x + y == 7;
      bool on = false;
      switch (style) {
        case bsHorizontal:
          on = hor;
          break;
        case bsVertical:
          on = ver;
          break;
        case bsFDiagonal:
          on = fall;
          break;
        case bsBDiagonal:
          on = rise;
          break;
        case bsCross:
          on = hor || ver;
          break;
        case bsDiagCross:
          on = fall || rise;
          break;
        default:
          break;
      }
      if (on) tile.setPixelColor(x, y, colour);
    }
  }
  return tile;
}

QBrush FillBrush(const ShapeStyle& s) {
  if (s.brushStyle == bsClear) return Qt::NoBrush;
  if (s.brushStyle == bsSolid || s.brushStyle < 0 || s.brushStyle >= kBrushStyles) return QBrush(s.brush);
  return QBrush(HatchTile(s.brushStyle, s.brush));
}

void Prepare(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setBrushOrigin(0, 0);
}

void Fill(QImage& image, const ShapeStyle& s, const QPainterPath& area) {
  QBrush brush = FillBrush(s);
  if (brush.style() == Qt::NoBrush) return;
  QPainter p(&image);
  Prepare(p);
  p.setPen(Qt::NoPen);
  p.setBrush(brush);
  p.drawPath(area);
}

// Strokes `path` (in pixel-centre coordinates) with the pen.
void Stroke(QImage& image, const ShapeStyle& s, const QPainterPath& path, bool line) {
  if (s.penStyle == psClear) return;
  const std::vector<qreal> dashes = DashPixels(s.penStyle);
  const int w = Width(s);
  QPainter p(&image);
  Prepare(p);
  if (w == 1) {
    QPen pen(s.pen, 1);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (!dashes.empty()) pen.setDashPattern(QList<qreal>(dashes.begin(), dashes.end()));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Cosmetic lines run from pixel to pixel: back to integer corners.
    p.translate(-0.5, -0.5);
    p.drawPath(path);
    (void)line;
    return;
  }
  // A dashed wide pen costs its length × its width: past a budget that
  // would take minutes, the outline is drawn solid instead.
  std::vector<qreal> dashesKept = dashes;
  if (!dashes.empty() && path.length() * w > kDashedWork) dashesKept.clear();
  QPainterPathStroker stroker;
  stroker.setWidth(w);
  stroker.setJoinStyle(Qt::RoundJoin);
  stroker.setCapStyle(dashes.empty() ? Qt::RoundCap : Qt::FlatCap);
  if (!dashesKept.empty()) {
    QList<qreal> units;
    for (qreal d : dashesKept) units << d / w;
    stroker.setDashPattern(units);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(s.pen);
  // An even width has no middle pixel: the extra one goes left and up, so
  // the right and bottom edges stay inside the box.
  p.drawPath(stroker.createStroke(w % 2 == 0 ? path.translated(-0.5, -0.5) : path));
}

// (2a + b) div 2b, rounding down: a / b to the nearest integer (b > 0).
int64_t Nearest(int64_t a, int64_t b) {
  const int64_t n = 2 * a + b, d = 2 * b;
  return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// A one-pixel line stepping along its longer axis from `from`, its last
// pixel left out; dashes count pixels along the line from `dashAt`. Only the
// steps inside the picture are walked, so far-away lines cost nothing.
// Returns the count at the end, for the next line of an outline.
int ThinLine(QImage& image, const ShapeStyle& s, QPoint from, QPoint to, int dashAt = 0) {
  const std::vector<qreal> dashes = DashPixels(s.penStyle);
  int period = 0;
  for (qreal d : dashes) period += static_cast<int>(d);
  const int64_t dx = to.x() - from.x(), dy = to.y() - from.y();
  const int64_t steps = std::max(std::abs(dx), std::abs(dy));
  if (steps == 0) return dashAt;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int64_t major0 = xMajor ? from.x() : from.y(), minor0 = xMajor ? from.y() : from.x();
  const int64_t majorStep = (xMajor ? dx : dy) > 0 ? 1 : -1, minorDelta = xMajor ? dy : dx;
  const int64_t limit = xMajor ? image.width() : image.height();
  int64_t lo = 0, hi = steps - 1;
  if (majorStep > 0) {
    lo = std::max(lo, -major0);
    hi = std::min(hi, limit - 1 - major0);
  } else {
    lo = std::max(lo, major0 - (limit - 1));
    hi = std::min(hi, major0);
  }
  const QRgb ink = s.pen.rgb();
  for (int64_t i = lo; i <= hi; ++i) {
    if (period > 0) {
      int64_t at = (dashAt + i) % period;
      bool on = true;
      for (std::size_t k = 0; k < dashes.size(); ++k) {
        if (at < dashes[k]) {
          on = k % 2 == 0;
          break;
        }
        at -= static_cast<int64_t>(dashes[k]);
      }
      if (!on) continue;
    }
    const int64_t major = major0 + majorStep * i, minor = minor0 + Nearest(i * minorDelta, steps);
    const int x = static_cast<int>(xMajor ? major : minor), y = static_cast<int>(xMajor ? minor : major);
    if (image.valid(x, y)) image.setPixel(x, y, ink);
  }
  return static_cast<int>(dashAt + steps);
}

// A closed one-pixel outline through the points.
void ThinOutline(QImage& image, const ShapeStyle& s, const std::vector<QPoint>& points) {
  int dashAt = 0;
  for (std::size_t i = 0; i < points.size(); ++i)
    dashAt = ThinLine(image, s, points[i], points[(i + 1) % points.size()], dashAt);
}

// How far past the last pixel centre a thin round outline is aimed.
constexpr qreal kEdgeReach = 0.25;

// The outline box through the centres of the edge pixels.
QRectF OutlineBox(const QRect& box) {
  return QRectF(box.x() + 0.5, box.y() + 0.5, std::max(0, box.width() - 1), std::max(0, box.height() - 1));
}

}  // namespace

QRect BoxOf(int x1, int y1, int x2, int y2) {
  return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QSize(std::abs(x2 - x1), std::abs(y2 - y1)));
}

void DrawLine(QImage& image, const ShapeStyle& s, QPoint from, QPoint to) {
  if (s.penStyle == psClear || from == to) return;
  if (Width(s) == 1) {
    ThinLine(image, s, from, to);
    return;
  }
  // Dashes run from the first pixel's outer edge to the last pixel's inner
  // one (the last pixel left out), so they keep their length in whole
  // pixels; round caps cover the ends anyway.
  const QPointF a = QPointF(from) + QPointF(0.5, 0.5), b = QPointF(to) + QPointF(0.5, 0.5);
  const QPointF d = b - a;
  const qreal length = std::hypot(d.x(), d.y());
  QPainterPath path(s.penStyle == psSolid ? a : a - d * (0.5 / length));
  path.lineTo(s.penStyle == psSolid ? b : b - d * (0.5 / length));
  Stroke(image, s, path, true);
}

void DrawRectangle(QImage& image, const ShapeStyle& s, QRect box) {
  if (box.isEmpty()) return;
  QPainterPath area;
  area.addRect(QRectF(box));
  Fill(image, s, area);
  if (Width(s) == 1 && s.penStyle != psClear) {
    const int r = box.x() + box.width() - 1, b = box.y() + box.height() - 1;
    if (box.width() == 1 && box.height() == 1) {
      if (image.valid(r, b)) image.setPixel(r, b, s.pen.rgb());
    } else if (box.width() == 1 || box.height() == 1) {
      ThinOutline(image, s, {box.topLeft(), QPoint(r, b)});
    } else {
      ThinOutline(image, s, {box.topLeft(), QPoint(r, box.y()), QPoint(r, b), QPoint(box.x(), b)});
    }
    return;
  }
  QPainterPath outline;
  outline.addRect(OutlineBox(box));
  Stroke(image, s, outline, false);
}

void DrawEllipse(QImage& image, const ShapeStyle& s, QRect box) {
  if (box.isEmpty()) return;
  QPainterPath outline;
  outline.addEllipse(OutlineBox(box));
  Fill(image, s, outline);
  // The curve's flattened extremes fall a hair short of the last column and
  // row, which a thin pen then leaves out: it reaches them, as the
  // rectangle of the same box does.
  QPainterPath pen;
  pen.addEllipse(OutlineBox(box).adjusted(0, 0, kEdgeReach, kEdgeReach));
  Stroke(image, s, Width(s) == 1 ? pen : outline, false);
}

void DrawRoundRect(QImage& image, const ShapeStyle& s, QRect box, QSize corner) {
  if (box.isEmpty()) return;
  const qreal rx = std::min<qreal>(std::abs(corner.width()), box.width()) / 2.0;
  const qreal ry = std::min<qreal>(std::abs(corner.height()), box.height()) / 2.0;
  QPainterPath outline;
  outline.addRoundedRect(OutlineBox(box), rx, ry);
  Fill(image, s, outline);
  Stroke(image, s, outline, false);
}

void DrawPolygon(QImage& image, const ShapeStyle& s, const std::vector<QPoint>& points) {
  if (points.size() < 2) return;
  QPolygonF poly;
  poly.reserve(static_cast<int>(points.size()));
  for (const QPoint& p : points) poly << QPointF(p) + QPointF(0.5, 0.5);
  QPainterPath outline;
  outline.setFillRule(Qt::OddEvenFill);
  outline.addPolygon(poly);
  outline.closeSubpath();
  Fill(image, s, outline);
  if (Width(s) == 1) {
    if (s.penStyle != psClear) ThinOutline(image, s, points);
    return;
  }
  Stroke(image, s, outline, false);
}

}  // namespace moruka
