// Shape drawing on a 640 × 400 picture, the size of 母艦's client area:
// boxes, ellipses and lines with thin, wide and dashed pens, and polygons
// of many points (the cost scripts meet when they draw in loops).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <vector>

#include "gui/images/shapes.h"

namespace {

using namespace moruka;

QImage Picture() {
  QImage im(640, 400, QImage::Format_RGB32);
  im.fill(Qt::white);
  return im;
}

ShapeStyle Style(int width, int pen, int brush) {
  ShapeStyle s;
  s.penWidth = width;
  s.penStyle = pen;
  s.brush = Qt::red;
  s.brushStyle = brush;
  return s;
}

void BM_Rectangle(benchmark::State& state) {
  QImage im = Picture();
  const ShapeStyle s = Style(static_cast<int>(state.range(0)), psSolid, bsSolid);
  for (auto _ : state) DrawRectangle(im, s, BoxOf(10, 10, 300, 300));
}
BENCHMARK(BM_Rectangle)->Arg(1)->Arg(2)->Arg(9);

void BM_Ellipse(benchmark::State& state) {
  QImage im = Picture();
  const ShapeStyle s = Style(static_cast<int>(state.range(0)), psSolid, bsCross);
  for (auto _ : state) DrawEllipse(im, s, BoxOf(10, 10, 300, 300));
}
BENCHMARK(BM_Ellipse)->Arg(1)->Arg(2)->Arg(9);

void BM_DashedLine(benchmark::State& state) {
  QImage im = Picture();
  const ShapeStyle s = Style(static_cast<int>(state.range(0)), psDashDotDot, bsSolid);
  for (auto _ : state) DrawLine(im, s, QPoint(0, 0), QPoint(639, 399));
}
BENCHMARK(BM_DashedLine)->Arg(1)->Arg(5);

void BM_Polygon(benchmark::State& state) {
  QImage im = Picture();
  std::vector<QPoint> points;
  for (int i = 0; i < state.range(0); ++i) points.emplace_back((i * 37) % 640, (i * 53) % 400);
  const ShapeStyle s = Style(1, psSolid, bsSolid);
  for (auto _ : state) DrawPolygon(im, s, points);
}
BENCHMARK(BM_Polygon)->Arg(100)->Arg(100000);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
