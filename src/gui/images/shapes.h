// Shapes drawn the way scripts expect them on a picture: aliased, right and
// bottom edges exclusive, a line without its last pixel, outlines centred on
// the pixels of the shape's edge, wide pens with round caps and joins,
// styled pens dashed in fixed pixels whatever the width, and hatch brushes
// aligned to the picture's origin with their gaps left untouched.
#pragma once
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <vector>

namespace moruka {

// Pen styles by index: 実線, 破線, 点線, 点破線, 点々破線, 透明.
enum PenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, kPenStyles };
// Brush styles by index: べた, 透明, 横線, 縦線, 左斜め線, 右斜め線, 十字線, 斜め十字線.
enum BrushStyle {
  bsSolid,
  bsClear,
  bsHorizontal,
  bsVertical,
  bsFDiagonal,
  bsBDiagonal,
  bsCross,
  bsDiagCross,
  kBrushStyles
};

struct ShapeStyle {
  QColor pen = Qt::black;
  int penWidth = 1;  // 0 and 1 both draw one pixel wide
  int penStyle = psSolid;
  QColor brush = Qt::black;
  int brushStyle = bsSolid;
};

// The largest pen width drawn; wider pens are drawn this wide.
constexpr int kMaxPenWidth = 1000;

void DrawLine(QImage& image, const ShapeStyle& s, QPoint from, QPoint to);
// The box from (x1,y1) to (x2,y2), corners in any order, right and bottom exclusive.
void DrawRectangle(QImage& image, const ShapeStyle& s, QRect box);
void DrawEllipse(QImage& image, const ShapeStyle& s, QRect box);
// `corner`: the width and height of the ellipse that rounds each corner.
void DrawRoundRect(QImage& image, const ShapeStyle& s, QRect box, QSize corner);
// Filled alternately (odd-even) and outlined, closed.
void DrawPolygon(QImage& image, const ShapeStyle& s, const std::vector<QPoint>& points);
// The normalised box of two corners: x1 ≤ x2, y1 ≤ y2, right and bottom exclusive.
QRect BoxOf(int x1, int y1, int x2, int y2);

}  // namespace moruka
