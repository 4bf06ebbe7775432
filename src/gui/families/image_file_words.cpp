// Pictures between objects and files: イメージコピー, イメージ部分コピー,
// イメージ半透明コピー, イメージサイズ変更, 画像ビット数変更, アイコン抽出 and
// イメージ保存 (BMP, JPEG, PNG, icon or the clipboard; files are written to a
// temporary file renamed over the old one, after the security question).
#include "gui/families/image_file_words.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "base/sjis.h"
#include "core/errors.h"
#include "core/word_api.h"
#include "gui/host/main_window.h"
#include "gui/images/draw_target.h"
#include "gui/images/image_decode.h"
#include "gui/images/image_encode.h"
#include "gui/images/image_filters.h"
#include "gui/images/image_load.h"
#include "gui/images/image_target.h"
#include "gui/images/picture_memory.h"
#include "gui/images/resample.h"
#include "gui/objects/object_model.h"
#include "packaging/security.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "words/files/file_paths.h"

namespace moruka {

namespace {

// The object a copy word names (a name in quotes is that name); none:
// "オブジェクト"%s"は、作成されていません。".
TObjNode& Named(Interp& in, const std::string& raw) { return LiveObject(in, Unquote(Trim(ObjectNameOf(in, raw)))); }

// A copy of `source` stretched to w × h, cut to at most `limit` (what can be
// seen), so a huge stretch never allocates more than the destination.
QImage Stretched(const QImage& source, int w, int h, QSize limit) {
  // The allocation is capped at limit; a 10000 × 50 stretch into 640 × 480 allocates 640 × 50 and
  // the painter clips the rest. A null result from TryNewPicture is returned as is.
  QImage out = TryNewPicture(QSize(std::min(w, limit.width()), std::min(h, limit.height())), QImage::Format_RGB32);
  if (out.isNull()) return out;
  QPainter painter(&out);
  painter.drawImage(QRect(0, 0, w, h), source);
  return out;
}

// ---- イメージコピー ----

void CopyPicture(Interp& in, THashNode& word) {
  Args a(in, word);
  // The rectangle is read before either object is looked up, so a bad rectangle is reported first.
  const std::vector<int> r = ReadRect(in, a.Raw(2));
  const std::string destRaw = a.Raw(1), sourceRaw = a.Raw(0);
  TObjNode& sourceNode = Named(in, sourceRaw);
  TObjNode& destNode = Named(in, destRaw);
  const QImage* source = HeldPicture(sourceNode);
  // A missing or empty source picture copies nothing.
  if (!source || source->isNull()) return;
  const QImage picture = *source;  // the source may be the destination
  // The destination's surface: a fresh image's is white of its size.
  const DrawTarget dest = CanvasOf(destNode);
  if (!dest.image) return;
  QPainter painter(dest.image);
  // A positive third or fourth value means a target size of r2 − r0 by r3 − r1. With
  // (10,10,110,60) the picture is resampled to 100 × 50 and drawn at (10,10).
  if (r[2] > 0 || r[3] > 0) {
    const int w = r[2] - r[0], h = r[3] - r[1];
    QImage resized = picture;
    // A non-positive or oversized size leaves resized null, so the plain stretched drawImage is
    // used.
    if (w > 0 && h > 0 && ImageSizeOk(w, h))
      ResampleBitmap(resized, w, h);
    else
      resized = QImage();
    // When resampling cannot be done, the picture is stretched instead.
    if (resized.isNull())
      painter.drawImage(QRect(r[0], r[1], w, h), picture);
    else
      painter.drawImage(r[0], r[1], resized);
  } else {
    // With no size, the picture is drawn at its own size at (r0,r1).
    painter.drawImage(r[0], r[1], picture);
  }
  // The painter is ended before Changed, so the change is reported only once drawing has finished.
  painter.end();
  dest.Changed();
}

// ---- イメージ部分コピー ----

void CopyPart(Interp& in, THashNode& word) {
  Args a(in, word);  // source の, its rectangle を, destination の, its rectangle に
  const std::string sourceRaw = a.Raw(0), destRaw = a.Raw(2);
  auto lookup = [&](const std::string& raw) -> TObjNode* {
    const std::string name = Unquote(Trim(ObjectNameOf(in, raw)));  // a name in quotes is that name
    THashNode* w = FindWord(in, name);
    // Only a word of kind kObject with a live object counts; anything else raises "not created".
    TObjNode* node = w && w->Kind == kObject ? GuiStateOf(in).ObjectAt(w->Id) : nullptr;
    if (!node) RaiseError("オブジェクト\"%s\"は、作成されていません。"_sj, {name});
    return node;
  };
  TObjNode* sourceNode = lookup(sourceRaw);
  TObjNode* destNode = lookup(destRaw);
  const DrawTarget source = CanvasOf(*sourceNode), dest = CanvasOf(*destNode);
  if (!source.image || !dest.image) return;
  std::vector<int> from, to;
  try {
    from = ReadRect(in, a.Raw(1));
    to = ReadRect(in, a.Raw(3));
  } catch (const EMoru&) {
    RaiseError("\"%s\"命令の引数に誤りがあります。"_sj, {a.WordName()});
  }
  // The third and fourth values are exclusive edges: (0,0,10,10) is a 10 × 10 area.
  const QRect sourceRect(QPoint(from[0], from[1]), QPoint(from[2] - 1, from[3] - 1));
  // A destination of (x,y,0,0) takes the source area's size.
  if (to[2] == 0 && to[3] == 0) {
    to[2] = to[0] + sourceRect.width();
    to[3] = to[1] + sourceRect.height();
  }
  const QRect destRect(QPoint(to[0], to[1]), QPoint(to[2] - 1, to[3] - 1));
  // Empty areas or an oversized source area raise the argument error before any copy.
  if (sourceRect.width() <= 0 || sourceRect.height() <= 0 || destRect.width() <= 0 || destRect.height() <= 0 ||
      !ImageSizeOk(sourceRect.width(), sourceRect.height()))
    RaiseError("\"%s\"命令の引数に誤りがあります。"_sj, {a.WordName()});
  const QImage part = source.image->copy(sourceRect);  // first: source and destination may be one picture
  QPainter painter(dest.image);
  // drawImage scales the copied part to the destination rectangle.
  painter.drawImage(destRect, part);
  painter.end();
  dest.Changed();
}

// ---- イメージ半透明コピー ----

void CopyTranslucent(Interp& in, THashNode& word) {
  Args a(in, word);
  const Num percent = a.Number(3);
  const std::vector<int> r = ReadRect(in, a.Raw(2));
  TObjNode& destNode = ImageObject(in, Unquote(Trim(ObjectNameOf(in, a.Raw(1)))));
  TObjNode& sourceNode = ImageObject(in, Unquote(Trim(ObjectNameOf(in, a.Raw(0)))));
  // The percentage becomes a weight out of 256: 50 gives 128. NaN gives 0, and the weight is
  // clamped to [-1, 256].
  const Num share = std::trunc(percent / 100 * 256);
  const int alpha = share != share ? 0 : static_cast<int>(std::clamp<Num>(share, -1, 256));
  // A negative position is an argument error, checked only after both objects were found.
  if (r[0] < 0 || r[1] < 0) RaiseError("\"%s\"命令の引数に誤りがあります。"_sj, {a.WordName()});
  QImage& dest = *HeldPicture(destNode);
  const QImage source = HeldPicture(sourceNode)->convertToFormat(QImage::Format_RGB32);
  // A weight of 0 or below, or an empty picture on either side, draws nothing.
  if (alpha <= 0 || dest.isNull() || source.isNull()) return;
  // The visible area runs from the position to the destination's far edges and caps the stretched
  // copy.
  const QSize visible(std::max(0, dest.width() - r[0]), std::max(0, dest.height() - r[1]));
  // With a size given, the source is stretched to it; otherwise it is blended at its own size.
  const QImage work = r[2] || r[3] ? Stretched(source, r[2] - r[0], r[3] - r[1], visible) : source;
  if (work.isNull() || work.width() <= 0 || work.height() <= 0) return;
  // The destination is converted to RGB32 before blending.
  dest = dest.convertToFormat(QImage::Format_RGB32);
  BlendOnto(dest, work, r[0], r[1], alpha);
  PictureChanged(destNode);
}

// ---- イメージサイズ変更 ----

void ResizePicture(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string sizeRaw = a.Raw(1);
  const std::string raw = a.Raw(0);
  int w = 0, h = 0;
  ReadPointArgument(in, sizeRaw, w, h);
  GuiState& gui = GuiStateOf(in);
  // The name is tried as written (unquoted) first, then as the value of an evaluated term.
  TObjNode* node = gui.FindObject(Unquote(Trim(raw)));
  if (!node) node = gui.FindObject(EvaluateTerm(in, Trim(raw)));
  if (!node || node->Kind != okImage || !node->Control) RaisePlain(Trim(raw) + "はイメージ部品ではありません。"_sj);
  // The size limit is checked only when both dimensions are positive.
  if (w > 0 && h > 0 && !ImageSizeOk(w, h)) RaisePlain(ImageTooLargeMessage());
  QWidget* control = node->Control.data();
  QImage& picture = *HeldPicture(*node);
  // The part of the picture the control shows, from its top-left corner.
  QImage shown = BlankOfObjectSize(*node);
  if (shown.isNull()) {  // a control of no size
    shown = QImage(1, 1, QImage::Format_RGB32);
    shown.fill(Qt::white);
  }
  // The old picture is painted onto a white image of the control's size, so parts beyond the
  // control are dropped and uncovered parts are white.
  if (!picture.isNull()) QPainter(&shown).drawImage(0, 0, picture);
  ResampleBitmap(shown, w, h);
  // The control is resized to the new size, with negatives taken as 0.
  control->resize(std::max(w, 0), std::max(h, 0));
  picture = shown;
  PictureChanged(*node);
}

// ---- 画像ビット数変更 ----

void ChangeDepth(Interp& in, THashNode& word) {
  Args a(in, word);
  const Num number = a.Number(1);
  const std::string raw = Trim(a.Raw(0));
  auto objectOf = [&](const std::string& name) -> TObjNode* {
    THashNode* w = FindWord(in, name);
    return w && w->Kind == kObject ? GuiStateOf(in).ObjectAt(w->Id) : nullptr;
  };
  std::string name = Unquote(Trim(raw));
  // If a word of that name exists it must be the object; only when none exists is the argument
  // evaluated as a term.
  TObjNode* node = FindWord(in, name) ? objectOf(name) : nullptr;
  if (!FindWord(in, name)) {
    name = EvaluateTerm(in, raw);
    node = objectOf(name);
  }
  if (!node || !HeldPicture(*node) || (node->Kind != okImage && node->Kind != okForm))
    RaiseError("オブジェクト\"%s\"は、作成されていません。"_sj, {name});
  const Num whole = std::trunc(number);
  // NaN or a huge number becomes -1 and fails; only 1, 4, 8, 16, 24 and 32 pass.
  const int bits = whole == whole && std::fabs(whole) < 1e9L ? static_cast<int>(whole) : -1;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    RaiseError("\"%s\"命令の引数に誤りがあります。"_sj + FormatNumber(whole) + "ビットはサポートしていません。"_sj,
               {"画像ビット数変更"_sj});
  QImage& picture = *HeldPicture(*node);
  // An empty picture stays unchanged.
  if (picture.isNull()) return;
  picture = WithDepth(picture, bits);
  PictureChanged(*node);
}

// ---- アイコン抽出 ----

void ExtractIcon(Interp& in, THashNode& word) {
  Args a(in, word);
  // The third argument names the target image.
  const THashNode& target = IdentifiedWord(in, Unquote(a.Raw(2)));
  if (target.Kind != kObject) RaiseError("\"%s\"は、オブジェクトではありません。"_sj, {target.Name});
  TObjNode* node = GuiStateOf(in).ObjectAt(target.Id);
  if (!node || node->Kind != okImage)
    RaiseError("\"%s\"は、オブジェクトではありません。イメージを指定します。"_sj, {target.Name});
  const Num index = std::trunc(a.Number(1));
  // A negative or NaN index is an argument error.
  if (!(index >= 0)) RaiseError("\"%s\"命令の引数に誤りがあります。"_sj, {a.WordName()});
  const std::string file = a.Text(0);
  std::string bytes;
  DecodedImage icon;
  QImage picture;
  std::string native;
  // If the path check, the read or the decode fails, picture stays null and the object's picture
  // is cleared.
  if (NativePathChecked(ResolveFilePath(in, file), native) && ReadWholeFile(native, bytes)) {
    // Indexes above 1e15 saturate to the largest value.
    const uint64_t n = index > 1e15L ? UINT64_MAX : static_cast<uint64_t>(index);
    // An icon file holds one icon; a program, a library or a module its groups.
    const bool ok =
        bytes.substr(0, 2) == "MZ" ? DecodePeIconAt(bytes, n, icon).ok : n == 0 && DecodeIco(bytes, icon).ok;
    if (ok) picture = PictureFromDecoded(icon);
  }
  *HeldPicture(*node) = picture;
  PictureChanged(*node);
}

// ---- イメージ保存 ----

void SavePicture(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string name = Unquote(Trim(ObjectNameOf(in, a.Raw(1))));
  const std::string file = a.Text(0);
  TObjNode* node = GuiStateOf(in).FindObject(name);
  if (!node) RaiseError("オブジェクト\"%s\"は、作成されていません。"_sj, {name});
  QImage* held = HeldPicture(*node);
  if (!held) RaiseError("\"%s\"はイメージではありません。"_sj, {name});
  QWidget* control = node->Control.data();
  QImage picture = *held;
  // A form's drawing image takes the client size; an empty picture is a
  // white one of the object's size.
  if (node->Kind == okForm && control && !picture.isNull())
    picture = picture.copy(0, 0, control->width(), control->height());
  // An empty picture becomes a white one of the object's size, so something is always written.
  if (picture.isNull()) picture = BlankOfObjectSize(*node);
  // The clipboard target skips the security question and the file encoders.
  if (file == "クリップボード"_sj) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(picture);
    return;
  }
  std::string acting;
  // If refused, the word returns silently; otherwise acting is the path to write.
  if (SecurityRefuses(in, file, "イメージを\""_sj + file + "\"へ保存します。"_sj, &acting)) return;
  const std::string extension = CutExtension(file);
  // Extensions are compared in ASCII lower case, so ".PNG" matches ".png".
  const std::string lower = AsciiLower(extension);
  const std::string failed = Fill("ファイル\"%s\"の、読み込みか書き込みに、失敗しました。"_sj, {file});
  std::string bytes;
  if (lower == ".bmp") {
    if (picture.isNull()) RaiseError(failed);
    bytes = EncodeBmp(picture);
  } else if (lower == ".jpg" || lower == ".jpeg") {
    THashNode* q = FindWord(in, "JPEG圧縮率"_sj);
    // Without a JPEG圧縮率 word the quality is 100; the value is truncated and must lie in 1 to 100.
    const Num quality = std::trunc(q ? TextToNumber(q->Value) : 100);
    if (!(quality >= 1 && quality <= 100)) RaiseError(failed + "JPEG圧縮率は1から100です。"_sj);
    if (!EncodeJpeg(picture, static_cast<int>(quality), bytes)) RaiseError(failed);
  } else if (lower == ".png") {
    if (!EncodePng(picture, bytes)) RaiseError(failed);
  } else if (lower == ".ico") {
    // The object's picture cut (or widened) to the standard 32 × 32; the
    // colour of its bottom-left pixel is transparent.
    QImage icon(32, 32, QImage::Format_RGB32);
    icon.fill(Qt::white);
    if (!picture.isNull()) QPainter(&icon).drawImage(0, 0, picture);
    // The bottom-left pixel (0,31) gives the transparent colour; a picture under 32 px is padded
    // white, so white is then transparent.
    bytes = EncodeIcon(icon, icon.pixel(0, 31));
  } else {
    // An unknown extension raises before any file is written.
    RaiseError("\"%s\"は、未対応の画像ファイルです。"_sj, {extension});
  }
  // The failure text is followed by the system's message for errno.
  if (!ReplaceFile(acting, bytes)) RaiseError(failed + SjisFromUtf8(std::strerror(errno)));
}

const WordDef kWords[] = {
    {"イメージコピー"_sj, CopyPicture},
    {"イメージ部分コピー"_sj, CopyPart},
    {"イメージ半透明コピー"_sj, CopyTranslucent},
    {"イメージサイズ変更"_sj, ResizePicture},
    {"画像ビット数変更"_sj, ChangeDepth},
    {"アイコン抽出"_sj, ExtractIcon},
    {"イメージ保存"_sj, SavePicture},
};

}  // namespace

const WordFamily kImageFileFamily{"image_file", kWords, kNoState, kActsOutside, kNeedsWindowSystem};

}  // namespace moruka
