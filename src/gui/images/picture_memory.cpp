// Picture allocation with the pixel cap and the run's budget.
#include "gui/images/picture_memory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>

#include "gui/images/image_decode.h"

namespace moruka {

namespace {

constexpr uint64_t kDefaultBudget = 2ull << 30;

std::atomic<uint64_t> g_inUse{0};
// The pixels of the live pictures made here, so that one is not adopted
// (and counted) a second time.
std::mutex g_oursLock;
std::unordered_set<const void*> g_ours;

void Remember(const void* pixels, bool live) {
  std::lock_guard<std::mutex> lock(g_oursLock);
  if (live)
    g_ours.insert(pixels);
  else
    g_ours.erase(pixels);
}

bool IsOurs(const void* pixels) {
  std::lock_guard<std::mutex> lock(g_oursLock);
  return g_ours.count(pixels) != 0;
}

// MORUKA_PICTURE_BUDGET: bytes, or a number followed by K, M or G (binary).
uint64_t ReadBudget() {
  const char* text = std::getenv("MORUKA_PICTURE_BUDGET");
  if (!text || !*text) return kDefaultBudget;
  char* end = nullptr;
  const unsigned long long n = std::strtoull(text, &end, 10);
  if (end == text) return kDefaultBudget;
  const std::string unit(end);
  if (unit.empty()) return n;
  if (unit == "K" || unit == "k") return n << 10;
  if (unit == "M" || unit == "m") return n << 20;
  if (unit == "G" || unit == "g") return n << 30;
  return kDefaultBudget;
}

// Takes `bytes` from the budget; false when they are not left.
bool Charge(uint64_t bytes) {
  const uint64_t budget = PictureBudget();
  uint64_t now = g_inUse.load();
  do {
    if (bytes > budget || now > budget - bytes) return false;
  } while (!g_inUse.compare_exchange_weak(now, now + bytes));
  return true;
}

// A picture whose pixels live in a block of ours: the block goes back, and
// its bytes to the budget, with the picture's last copy.
struct Block {
  uint64_t bytes;
  QImage kept;  // an adopted picture of Qt's, or null
  const void* pixels;
};

void Release(void* info) {
  Block* b = static_cast<Block*>(info);
  Remember(b->pixels, false);
  g_inUse -= b->bytes;
  if (b->kept.isNull()) std::free(const_cast<void*>(b->pixels));
  delete b;
}

qsizetype LineBytes(int width, QImage::Format format) {
  const qsizetype bits = static_cast<qsizetype>(width) * QImage::toPixelFormat(format).bitsPerPixel();
  return (bits + 31) / 32 * 4;  // rows 32-bit aligned, as Qt's own
}

}  // namespace

uint64_t PictureBudget() {
  static const uint64_t budget = ReadBudget();
  return budget;
}

uint64_t PictureBytesInUse() { return g_inUse.load(); }

QImage TryNewPicture(QSize size, QImage::Format format) {
  if (!ImageSizeOk(static_cast<uint64_t>(std::max(0, size.width())), static_cast<uint64_t>(std::max(0, size.height()))))
    return QImage();
  const qsizetype line = LineBytes(size.width(), format);
  const uint64_t bytes = static_cast<uint64_t>(line) * static_cast<uint64_t>(size.height());
  if (!Charge(bytes)) return QImage();
  void* pixels = std::malloc(bytes);
  Block* block = pixels ? new (std::nothrow) Block{bytes, QImage(), pixels} : nullptr;
  if (!block) {
    std::free(pixels);
    g_inUse -= bytes;
    return QImage();
  }
  Remember(pixels, true);
  return QImage(static_cast<uchar*>(pixels), size.width(), size.height(), line, format, Release, block);
}

QImage NewPicture(QSize size, QImage::Format format) {
  QImage image = TryNewPicture(size, format);
  if (image.isNull()) throw std::bad_alloc();
  return image;
}

QImage KeptPicture(QImage made) {
  if (made.isNull()) throw std::bad_alloc();
  if (made.isDetached() && IsOurs(made.constBits())) return made;  // counted already
  const uint64_t bytes = static_cast<uint64_t>(made.sizeInBytes());
  if (!Charge(bytes)) throw std::bad_alloc();
  Block* block = new (std::nothrow) Block{bytes, std::move(made), nullptr};
  // bits() makes the pixels ours alone, copying them if they are shared.
  uchar* pixels = block ? block->kept.bits() : nullptr;
  if (!pixels) {
    g_inUse -= bytes;
    delete block;
    throw std::bad_alloc();
  }
  block->pixels = pixels;
  Remember(pixels, true);
  const QImage& k = block->kept;
  QImage image(pixels, k.width(), k.height(), k.bytesPerLine(), k.format(), Release, block);
  if (!k.colorTable().isEmpty()) image.setColorTable(k.colorTable());
  image.setDotsPerMeterX(k.dotsPerMeterX());
  image.setDotsPerMeterY(k.dotsPerMeterY());
  return image;
}

QSize CappedSurface(QSize wanted) {
  const int64_t side = static_cast<int64_t>(kMaxImageSide);
  int64_t w = std::clamp<int64_t>(wanted.width(), 1, side), h = std::clamp<int64_t>(wanted.height(), 1, side);
  if (static_cast<uint64_t>(w * h) > kMaxImagePixels)
    h = std::max<int64_t>(1, static_cast<int64_t>(kMaxImagePixels) / w);
  return QSize(static_cast<int>(w), static_cast<int>(h));
}

}  // namespace moruka
