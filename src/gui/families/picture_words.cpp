// Picture display on 母艦: 画像表示 and 画像拡大表示 draw a loaded picture at
// the text cursor (centred across the window while センタリング is on) and
// move the cursor below it.
#include "gui/families/picture_words.h"

#include <QPainter>

#include "base/sjis.h"
#include "core/errors.h"
#include "core/word_api.h"
#include "gui/host/main_window.h"
#include "gui/host/text_output.h"
#include "gui/images/image_decode.h"
#include "gui/images/image_load.h"
#include "gui/images/resample.h"
#include "gui/objects/notation.h"
#include "gui/objects/object_model.h"

namespace moruka {

namespace {

// Draws `picture` on 母艦's drawing image at the text cursor; the cursor
// moves down by `height` (the picture's, or the size asked for).
void DrawAtCursor(Interp& in, const QImage& picture, int width, int height) {
  TfrmMoru& ship = MainForm();
  TextCursor& cursor = CursorOf(in);
  const int x = cursor.centring ? (ship.width() - width) / 2 : cursor.x;
  if (!picture.isNull()) {
    QPainter painter(&ship.Canvas());
    painter.drawImage(x, cursor.y, picture);
    ship.update();
  }
  cursor.y = ClampCoordinate(static_cast<long double>(cursor.y) + height);
}

void ShowPicture(Interp& in, THashNode& word) {
  const QImage picture = LoadImage(in, Trim(Args(in, word).Text(0)));
  DrawAtCursor(in, picture, picture.width(), picture.height());
}

void ShowPictureResized(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string sizeRaw = a.Raw(1);
  const std::string name = Trim(a.Text(0));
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
