// Picture display on 母艦: 画像表示 and 画像拡大表示 draw a loaded picture at
// the text cursor (centred across the window while センタリング is on) and
// move the cursor below it.
#include "core/errors.h"
#include "core/sjis.h"
#include "gui/image_decode.h"
#include "gui/image_load.h"
#include "gui/main_window.h"
#include "gui/notation.h"
#include "gui/object_model.h"
#include "gui/picture_words.h"
#include "gui/resample.h"
#include "words/word_api.h"

#include <QPainter>

namespace moruka {

namespace {

// Draws `picture` on 母艦's drawing image at the text cursor; the cursor
// moves down by `height` (the picture's, or the size asked for).
void DrawAtCursor(Interp& in, const QImage& picture, int width, int height) {
  TfrmMoru& ship = MainForm();
  const int x = in.Centering ? (ship.width() - width) / 2 : in.CursorX;
  if (!picture.isNull()) {
    QPainter painter(&ship.Canvas());
    painter.drawImage(x, in.CursorY, picture);
    ship.update();
  }
  in.CursorY = ClampCoordinate(static_cast<long double>(in.CursorY) + height);
}

void ShowPicture(Interp& in, THashNode&) {
  const QImage picture = LoadImage(in, Trim(in.GetArgText()));
  DrawAtCursor(in, picture, picture.width(), picture.height());
}

void ShowPictureResized(Interp& in, THashNode&) {
  const std::string sizeRaw = in.PopRaw();
  const std::string name = Trim(in.GetArgText());
  int width = 0, height = 0;
  ReadPointArgument(in, sizeRaw, width, height);
  QImage picture = LoadImage(in, name);
  if (!picture.isNull() && width > 0 && height > 0 && !ImageSizeOk(width, height))
    RaiseError("\"%s\"が読込めません。"_sj + std::string(ImageTooLargeMessage()), {name});
  ResampleBitmap(picture, width, height);
  DrawAtCursor(in, picture, width, height);
}

const WordDef kWords[] = {
    {"画像表示"_sj, ShowPicture},
    {"画像拡大表示"_sj, ShowPictureResized},
};

}  // namespace

const WordFamily kPictureFamily{"picture", kWords, kNoState, kActsOutside, kNeedsWindowSystem};

}  // namespace moruka
