// Image filters on the picture of an イメージ or フォーム: flips, turns and
// rotations, colour tables, grayscale, edges, blur, sharpening and sepia.
//
// A word never changes a picture piecemeal: it works on a copy of its own
// (KeptPicture: unshared, counted, never null) and assigns the result back,
// so an error, "メモリが足りません" included, leaves the picture as it was. The simple
// filters leave a 24-bit picture; edges, blur, sharpening, sepia and
// 画像回転 a 32-bit one (an empty picture is worked on as a white one of
// the object's size).
#include "gui/families/image_filter_words.h"

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>

#include "base/sjis.h"
#include "core/errors.h"
#include "core/word_api.h"
#include "gui/images/image_filters.h"
#include "gui/images/image_target.h"
#include "gui/images/picture_memory.h"
#include "gui/objects/object_model.h"

namespace moruka {

namespace {

// A number truncated toward zero, kept within ±2^40 so it fits any use here.
int64_t Truncated(Num v) {
  if (!(v == v)) return 0;
  return static_cast<int64_t>(std::trunc(std::clamp<Num>(v, -1099511627776.0L, 1099511627776.0L)));
}

// The object named by the word's image argument, taken off the stack as written.
TObjNode& TargetOf(Interp& in, const Args& a) { return ImageObject(in, Unquote(Trim(ObjectNameOf(in, a.Raw(0))))); }

// Simple filters: a 32-bit copy is transformed and assigned back at 24 bits.
void Simple(TObjNode& node, const std::function<QImage(QImage)>& op) {
  QImage& picture = *HeldPicture(node);
  if (picture.isNull()) return;
  QImage work = KeptPicture(picture.convertToFormat(QImage::Format_RGB32));
  picture = KeptPicture(op(std::move(work)).convertToFormat(QImage::Format_RGB888));
  PictureChanged(node);
}

// The other filters: the picture (or a white one of the object's size when
// it is empty) is transformed as a 32-bit copy, which becomes the picture.
void Full(TObjNode& node, const std::function<QImage(QImage)>& op) {
  QImage& picture = *HeldPicture(node);
  QImage work = picture.isNull() ? BlankOfObjectSize(node) : KeptPicture(picture.convertToFormat(QImage::Format_RGB32));
  if (work.isNull()) return;  // an object without a size
  picture = KeptPicture(op(std::move(work)).convertToFormat(QImage::Format_RGB32));
  PictureChanged(node);
}

QImage Mapped(QImage image, const ByteTable& table) {
  MapColourBytes(image, table);
  return image;
}

void FlipRows(Interp& in, THashNode& word) { Simple(TargetOf(in, Args(in, word)), FlipVertical); }
void FlipColumns(Interp& in, THashNode& word) { Simple(TargetOf(in, Args(in, word)), FlipHorizontal); }

void TurnRightWord(Interp& in, THashNode& word) {
  Args a(in, word);
  TObjNode& node = TargetOf(in, a);
  Simple(node, TurnRight);
  // The object takes the turned picture's size (a form: its window).
  if (QWidget* w = node.Control.data(); w && !HeldPicture(node)->isNull()) w->resize(HeldPicture(node)->size());
}

void Negative(Interp& in, THashNode& word) {
  Args a(in, word);
  Simple(TargetOf(in, a), [](QImage i) { return Mapped(i, NegativeTable()); });
}

void Solarise(Interp& in, THashNode& word) {
  Args a(in, word);
  Simple(TargetOf(in, a), [](QImage i) { return Mapped(i, SolariseTable()); });
}

void GrayscaleWord(Interp& in, THashNode& word) {
  Args a(in, word);
  Simple(TargetOf(in, a), [](QImage i) {
    Grayscale(i);
    return i;
  });
}

void Brightness(Interp& in, THashNode& word) {
  Args a(in, word);
  const int64_t n = Truncated(a.Number(1));
  TObjNode& node = TargetOf(in, a);
  if (n == 0 || n < -255 || n > 255) return;
  Simple(node, [n](QImage i) { return Mapped(i, BrightnessTable(static_cast<int>(n))); });
}

void Gamma(Interp& in, THashNode& word) {
  Args a(in, word);
  const Num x = a.Number(1);
  TObjNode& node = TargetOf(in, a);
  if (!(x >= 0.75L && x <= 3) || static_cast<double>(x) == 2.2) return;
  Simple(node, [x](QImage i) { return Mapped(i, GammaTable(static_cast<double>(x))); });
}

void PlaneRotateWord(Interp& in, THashNode& word) {
  Args a(in, word);
  const int64_t degrees = Truncated(a.Number(1)) % 360;
  Simple(TargetOf(in, a), [degrees](QImage i) { return PlaneRotate(i, static_cast<int>(degrees)); });
}

void RotateWord(Interp& in, THashNode& word) {
  Args a(in, word);
  const int64_t number = Truncated(a.Number(1)) % 720;  // number / 2 degrees
  Full(TargetOf(in, a), [number](QImage i) { return Rotate(i, static_cast<int>(number)); });
}

void EdgesWord(Interp& in, THashNode& word) { Full(TargetOf(in, Args(in, word)), Edges); }

void BlurWord(Interp& in, THashNode& word) {
  Args a(in, word);
  const int64_t radius = Truncated(a.Number(1) / 10);
  Full(TargetOf(in, a), [radius](QImage i) {
    Blur(i, radius);
    return i;
  });
}

void SharpenWord(Interp& in, THashNode& word) {
  Args a(in, word);
  const int64_t n = Truncated(a.Number(1));
  TObjNode& node = TargetOf(in, a);
  if (n < 0 || n > 255) RaiseError("\"%s\"命令の引数に誤りがあります。"_sj, {a.WordName()});
  Full(node, [n](QImage i) {
    Sharpen(i, static_cast<int>(n));
    return i;
  });
}

void SepiaWord(Interp& in, THashNode& word) {
  Args a(in, word);
  const unsigned colour = ColourValue(a.Text(1));
  Full(TargetOf(in, a), [colour](QImage i) {
    Sepia(i, colour);
    return i;
  });
}

const WordDef kWords[] = {
    {"垂直反転"_sj, FlipRows},
    {"水平反転"_sj, FlipColumns},
    {"右回転"_sj, TurnRightWord},
    {"ネガポジ反転"_sj, Negative},
    {"グレイスケール変換"_sj, GrayscaleWord},
    {"ソラリゼーション"_sj, Solarise},
    {"明るさ補正"_sj, Brightness},
    {"ガンマ補正"_sj, Gamma},
    {"画像平面回転"_sj, PlaneRotateWord},
    {"画像回転"_sj, RotateWord},
    {"画像エッジ検出"_sj, EdgesWord},
    {"画像ボカシ"_sj, BlurWord},
    {"画像シャープ"_sj, SharpenWord},
    {"画像セピア"_sj, SepiaWord},
};

}  // namespace

const WordFamily kImageFilterFamily{"image_filter", kWords, kNoState, kActsOutside, kNeedsWindowSystem};

}  // namespace moruka
