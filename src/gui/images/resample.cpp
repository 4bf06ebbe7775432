// ResampleBitmap: cubic enlarging and area-averaging reduction, per line.
#include "gui/images/resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/images/picture_memory.h"

namespace moruka {

namespace {

constexpr int kFractionBits = 20;
constexpr int64_t kOne = int64_t{1} << kFractionBits;

// How every output sample of a line is made from the input samples: the
// same for every row (or column) of a pass, so it is worked out once.
class LinePlan {
 public:
  LinePlan(int n, int m) : n_(n), m_(m) {
    if (m > n)
      PlanEnlarging();
    else if (m < n)
      PlanReducing();
  }

  void Apply(const uint8_t* in, int inStep, uint8_t* out, int outStep) const {
    if (m_ == n_) {
      for (int d = 0; d < m_; ++d) out[d * outStep] = in[d * inStep];
    } else if (m_ > n_) {
      for (int d = 0; d < m_; ++d) {
        const Cubic& c = cubic_[d];
        int64_t sum = kOne / 2;
        for (int i = 0; i < 4; ++i) sum += c.w[i] * in[std::clamp(c.k + i, 0, n_ - 1) * inStep];
        out[d * outStep] = static_cast<uint8_t>(std::clamp<int64_t>(sum, 0, 255 * kOne) >> kFractionBits);
      }
    } else {
      for (int d = 0; d < m_; ++d) {
        const Span& s = spans_[d];
        int64_t sum = 0;
        for (int i = 0; i < s.count; ++i) sum += weights_[s.at + i] * in[(s.first + i) * inStep];
        // The weights of one span add up to n.
        out[d * outStep] = static_cast<uint8_t>((sum + n_ / 2) / n_);
      }
    }
  }

 private:
  // Output sample d sits at s = d (n − 1) / (m − 1) among the input
  // samples; the cubic through samples k … k + 3 (k = whole part of s − 1)
  // is taken at x = 1 + fraction of s.
  void PlanEnlarging() {
    cubic_.resize(m_);
    for (int d = 0; d < m_; ++d) {
      const double s = static_cast<double>(d) * (n_ - 1) / (m_ - 1);
      const double whole = std::trunc(s);
      const double x = s - whole + 1;
      const double w[4] = {-(x - 1) * (x - 2) * (x - 3) / 6, x * (x - 2) * (x - 3) / 2, -x * (x - 1) * (x - 3) / 2,
                           x * (x - 1) * (x - 2) / 6};
      Cubic& c = cubic_[d];
      c.k = static_cast<int>(whole) - 1;
      for (int i = 0; i < 4; ++i) c.w[i] = static_cast<int64_t>(std::trunc(w[i] * kOne + 0.5));
    }
  }

  // Measured in 1/m of an input sample, output sample d spans [d n, (d + 1) n)
  // and input sample i spans [i m, (i + 1) m): each input sample weighs the
  // length of its overlap with the span, exactly.
  void PlanReducing() {
    spans_.resize(m_);
    for (int d = 0; d < m_; ++d) {
      const int64_t begin = int64_t{d} * n_, end = begin + n_;
      Span& s = spans_[d];
      s.first = static_cast<int>(begin / m_);
      s.at = static_cast<int>(weights_.size());
      for (int64_t i = s.first; i * m_ < end && i < n_; ++i) {
        const int64_t overlap = std::min(end, (i + 1) * m_) - std::max(begin, i * m_);
        weights_.push_back(overlap);
      }
      s.count = static_cast<int>(weights_.size()) - s.at;
    }
  }

  struct Cubic {
    int k = 0;
    int64_t w[4] = {0, 0, 0, 0};
  };
  struct Span {
    int first = 0, at = 0, count = 0;
  };
  int n_, m_;
  std::vector<Cubic> cubic_;
  std::vector<Span> spans_;
  std::vector<int64_t> weights_;
};

}  // namespace

void ResampleLine(const uint8_t* in, int n, int inStep, uint8_t* out, int m, int outStep) {
  LinePlan(n, m).Apply(in, inStep, out, outStep);
}

void ResampleBitmap(QImage& bitmap, int width, int height) {
  if (bitmap.isNull()) return;
  if (width < 1 || height < 1) {
    bitmap = QImage();
    return;
  }
  if (bitmap.format() != QImage::Format_RGB888) bitmap = bitmap.convertToFormat(QImage::Format_RGB888);
  if (width != bitmap.width()) {
    QImage rows = TryNewPicture(QSize(width, bitmap.height()), QImage::Format_RGB888);
    if (rows.isNull()) return void(bitmap = QImage());
    const LinePlan plan(bitmap.width(), width);
    for (int y = 0; y < bitmap.height(); ++y) {
      const uint8_t* in = bitmap.constScanLine(y);
      uint8_t* out = rows.scanLine(y);
      for (int c = 0; c < 3; ++c) plan.Apply(in + c, 3, out + c, 3);
    }
    bitmap = rows;
  }
  if (height != bitmap.height()) {
    QImage columns = TryNewPicture(QSize(bitmap.width(), height), QImage::Format_RGB888);
    if (columns.isNull()) return void(bitmap = QImage());
    const LinePlan plan(bitmap.height(), height);
    const int inStride = static_cast<int>(bitmap.bytesPerLine()), outStride = static_cast<int>(columns.bytesPerLine());
    const uint8_t* in = bitmap.constBits();
    uint8_t* out = columns.bits();
    for (int x = 0; x < bitmap.width() * 3; ++x) plan.Apply(in + x, inStride, out + x, outStride);
    bitmap = columns;
  }
}

}  // namespace moruka
