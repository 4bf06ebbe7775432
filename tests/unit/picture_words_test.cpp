// Picture display on 母艦, offscreen: 画像表示 draws the picture's pixels at
// the text cursor (centred when asked) and moves the cursor below it;
// 画像拡大表示 draws the resampled picture; pictures of objects are copies;
// bad names and sizes give the messages. Also the main() of picture_tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <memory>
#include <sstream>

#include "app/console_host.h"
#include "app/families.h"
#include "core/interp.h"
#include "gui/host/gui_families.h"
#include "gui/host/main_window.h"
#include "gui/host/text_output.h"
#include "gui/images/resample.h"
#include "picture_test_util.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "test_files.h"
#include "words/vocabulary.h"

namespace moruka {
namespace {

class PictureWords : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp_ = std::make_unique<TempDir>("moruka-picture-test");
    dir_ = tmp_->path;
    // 4 × 2: a row of red, green, blue, black over a row of four grays.
    picture_ = QImage(4, 2, QImage::Format_RGB32);
    const QRgb colours[8] = {qRgb(255, 0, 0),     qRgb(0, 255, 0),     qRgb(0, 0, 255),     qRgb(0, 0, 0),
                             qRgb(200, 200, 200), qRgb(150, 150, 150), qRgb(100, 100, 100), qRgb(50, 50, 50)};
    for (int i = 0; i < 8; ++i) picture_.setPixel(i % 4, i / 4, colours[i]);
    ASSERT_TRUE(picture_.save(QString::fromStdString(dir_ + "/p.png")));
  }
  static void TearDownTestSuite() { tmp_.reset(); }
  static std::string File() { return dir_ + "/p.png"; }
  // Every pixel of `want` at (x, y) of the canvas, and white either side of it.
  static void ExpectDrawn(ScriptRun& run, const QImage& want, int x, int y) {
    const QImage w = want.convertToFormat(QImage::Format_RGB32);
    for (int j = 0; j < w.height(); ++j)
      for (int i = -1; i <= w.width(); ++i) {
        const bool inside = i >= 0 && j >= 0 && i < w.width() && j < w.height();
        EXPECT_EQ(run.At(x + i, y + j), inside ? w.pixel(i, j) : qRgb(255, 255, 255)) << x + i << "," << y + j;
      }
  }
  static std::string dir_;
  static std::unique_ptr<TempDir> tmp_;
  static QImage picture_;
};
std::string PictureWords::dir_;
std::unique_ptr<TempDir> PictureWords::tmp_;
QImage PictureWords::picture_;

TEST_F(PictureWords, DrawnAtTheCursorWhichMovesBelow) {
  ScriptRun run("「" + File() + "」を画像表示\n「" + File() + "」を「(8,5)」で画像拡大表示\n待機\n");
  ASSERT_EQ(run.Err(), "");
  ExpectDrawn(run, picture_, 10, 10);
  QImage big = picture_;
  ResampleBitmap(big, 8, 5);
  ExpectDrawn(run, big, 10, 12);
  EXPECT_EQ(CursorOf(run.in).x, 10);
  EXPECT_EQ(CursorOf(run.in).y, 17);
}

TEST_F(PictureWords, CentredAcrossTheWindow) {
  ScriptRun run("待機\n*描く\n「" + File() + "」を画像表示\n「" + File() + "」を「(9,3)」で画像拡大表示\n");
  CursorOf(run.in).centring = true;
  run.Draw();
  ASSERT_EQ(run.Err(), "");
  ASSERT_EQ(run.window.width(), 640);
  ExpectDrawn(run, picture_, (640 - 4) / 2, 10);
  QImage wide = picture_;
  ResampleBitmap(wide, 9, 3);
  ExpectDrawn(run, wide, (640 - 9) / 2, 12);
}

TEST_F(PictureWords, ObjectsGiveCopiesOfTheirPictures) {
  // The image object is hidden: only what 画像表示 drew is on the canvas.
  ScriptRun run("絵をイメージとして作成\n絵の画像は「" + File() +
                "」\n絵の可視はオフ\n待機\n*描く\n「絵」を画像表示\n「ないもの」を画像表示\n");
  const int y = CursorOf(run.in).y;
  run.Draw();
  ASSERT_EQ(run.Err(), "");
  ExpectDrawn(run, picture_, 10, y);
  EXPECT_EQ(CursorOf(run.in).y, y + 2) << "a name that is no object is an empty picture";
}

TEST_F(PictureWords, BadNamesAndSizes) {
  struct Case {
    std::string sentence, message;
  };
  const std::vector<Case> cases = {
      {"「" + dir_ + "/none.bmp」を画像表示", "画像ファイル\"" + dir_ + "/none.bmp\"が読込めません。"},
      {"「x.gif」を画像表示", "\"x.gif\"が読込めません。未対応のファイル形式です。"},
      {"ボタン1をボタンとして作成\n「ボタン1」を画像表示", "画像として、\"ボタン1\"を読み込めません。"},
      {"「" + File() + "」を「(30000,30000)」で画像拡大表示",
       "\"" + File() + "\"が読込めません。画像が大きすぎます。メモリが足りません"},
      {"「" + File() + "」を「(3)」で画像拡大表示", "座標の指定エラー"},
  };
  for (const Case& c : cases) {
    ScriptRun run(c.sentence + "\n");
    EXPECT_NE(run.Err().find(c.message), std::string::npos) << c.sentence << "\n" << run.Err();
  }
  // A size of nothing draws nothing.
  ScriptRun run("「" + File() + "」を「(0,0)」で画像拡大表示\n待機\n");
  EXPECT_EQ(run.Err(), "");
  EXPECT_EQ(run.At(10, 10), qRgb(255, 255, 255));
  EXPECT_EQ(CursorOf(run.in).y, 10);
}

}  // namespace
}  // namespace moruka
