// Picture arithmetic on a 640 × 400 picture (the main window's size):
// resampling up and down, and the blur at radii 1 to 100, whose running
// sums keep it linear in the picture whatever the radius.
#include <benchmark/benchmark.h>

#include <QImage>
#include <random>

#include "gui/images/image_filters.h"
#include "gui/images/resample.h"

namespace {

// Seed 1 gives the same pixels on every call, so each benchmark starts from identical data.
QImage Noise(int w, int h) {
  std::mt19937 random(1);
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(random() % 256, random() % 256, random() % 256));
  return image;
}

void BM_ResampleTwiceAsLarge(benchmark::State& state) {
  const QImage source = Noise(640, 400);
  for (auto _ : state) {
    // Reset from the source on every iteration, so each run works on the 640 × 400 noise and not
    // on the previous result.
    QImage image = source;
    moruka::ResampleBitmap(image, 1280, 800);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_ResampleTwiceAsLarge)->Unit(benchmark::kMillisecond);

void BM_ResampleToAThird(benchmark::State& state) {
  const QImage source = Noise(640, 400);
  for (auto _ : state) {
    QImage image = source;
    // About a third of 640 × 400 in each direction.
    moruka::ResampleBitmap(image, 213, 133);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_ResampleToAThird)->Unit(benchmark::kMillisecond);

void BM_Blur(benchmark::State& state) {
  const QImage source = Noise(640, 400);
  for (auto _ : state) {
    QImage image = source;
    // The radius comes from the Arg values.
    moruka::Blur(image, state.range(0));
    benchmark::DoNotOptimize(image.constBits());
  }
}
// Radii 1, 10 and 100 show whether the time grows with the radius.
BENCHMARK(BM_Blur)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_Sharpen(benchmark::State& state) {
  const QImage source = Noise(640, 400);
  for (auto _ : state) {
    QImage image = source;
    moruka::Sharpen(image, 128);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_Sharpen)->Unit(benchmark::kMillisecond);

}  // namespace

// Google Benchmark supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
