// ResampleBitmap: resizing a picture by our own arithmetic, rows first, then
// columns, each colour byte on its own.
//
// Enlarging interpolates a cubic through four neighbours with weights in
// 2^20 fixed point; reducing averages the input samples each output sample's
// span covers, the samples cut by the span's ends weighted by the covered
// part. The one-line routine is exposed so its arithmetic can be tested.
#pragma once
#include <QImage>
#include <cstdint>

namespace moruka {

// Resamples `n` samples (each `inStep` bytes after the last) to `m` samples
// (each `outStep` bytes after the last). n, m ≥ 1.
void ResampleLine(const uint8_t* in, int n, int inStep, uint8_t* out, int m, int outStep);

// Resizes `bitmap` in place to width × height; it becomes 24 bits a pixel
// (Format_RGB888). An empty bitmap stays empty; a size below 1 on either
// side makes it empty. The caller checks the size against the picture caps.
void ResampleBitmap(QImage& bitmap, int width, int height);

}  // namespace moruka
