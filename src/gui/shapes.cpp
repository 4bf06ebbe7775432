// Shape drawing on pictures (see shapes.h for the rules).
//
// Outlines are paths through the centres of the edge pixels: a box from x1
// to x2 (exclusive) has its left and right outline at x1 + 0.5 and x2 − 0.5,
// so a one-pixel pen paints x1 and x2 − 1 and a wide pen spreads evenly to
// both sides. One-pixel pens are Qt's cosmetic pens (continuous on curves,
// a line's last pixel left out); wider ones are filled strokes.
#include "gui/shapes.h"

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
    case psDash: return {18, 6};
    case psDot: return {3, 3};
    case psDashDot: return {9, 6, 3, 6};
    case psDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
  }
}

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
        case bsHorizontal: on = hor; break;
        case bsVertical: on = ver; break;
        case bsFDiagonal: on = fall; break;
        case bsBDiagonal: on = rise; break;
        case bsCross: on = hor || ver; break;
        case bsDiagCross: on = fall || rise; break;
        default: break;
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
  QPainterPathStroker stroker;
  stroker.setWidth(w);
  stroker.setJoinStyle(Qt::RoundJoin);
  stroker.setCapStyle(dashes.empty() ? Qt::RoundCap : Qt::FlatCap);
  if (!dashes.empty()) {
    QList<qreal> units;
    for (qreal d : dashes) units << d / w;
    stroker.setDashPattern(units);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(s.pen);
  p.drawPath(stroker.createStroke(path));
}

// A one-pixel line by Bresenham's steps from `from`, its last pixel left
// out; dashes count pixels along the line from `dashAt`. Returns the count
// at the end, for the next line of an outline.
int ThinLine(QImage& image, const ShapeStyle& s, QPoint from, QPoint to, int dashAt = 0) {
  const std::vector<qreal> dashes = DashPixels(s.penStyle);
  int period = 0;
  for (qreal d : dashes) period += static_cast<int>(d);
  const int dx = std::abs(to.x() - from.x()), dy = std::abs(to.y() - from.y());
  const int sx = from.x() < to.x() ? 1 : -1, sy = from.y() < to.y() ? 1 : -1;
  const int steps = std::max(dx, dy);
  const QRgb ink = s.pen.rgb();
  int x = from.x(), y = from.y(), err = dx - dy;
  for (int i = 0; i < steps; ++i) {
    bool on = true;
    if (period > 0) {
      int at = (dashAt + i) % period;
      for (std::size_t k = 0; k < dashes.size(); ++k) {
        if (at < dashes[k]) {
          on = k % 2 == 0;
          break;
        }
        at -= static_cast<int>(dashes[k]);
      }
    }
    if (on && image.valid(x, y)) image.setPixel(x, y, ink);
    const int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
  return dashAt + steps;
}

// A closed one-pixel outline through the points.
void ThinOutline(QImage& image, const ShapeStyle& s, const std::vector<QPoint>& points) {
  int dashAt = 0;
  for (std::size_t i = 0; i < points.size(); ++i)
    dashAt = ThinLine(image, s, points[i], points[(i + 1) % points.size()], dashAt);
}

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
  Stroke(image, s, outline, false);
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
