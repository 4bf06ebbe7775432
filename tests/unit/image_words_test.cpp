// The image words in whole runs, offscreen: each changes an object's
// picture as a script sees it (sizes, pixels, files written and read
// back) and reports bad arguments with the system's messages.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>
#include <memory>

#include "gui/images/image_decode.h"
#include "gui/images/image_encode.h"
#include "gui/images/image_load.h"
#include "gui/images/image_target.h"
#include "gui/images/resample.h"
#include "gui/objects/object_model.h"
#include "picture_test_util.h"
#include "platform/paths.h"
#include "test_files.h"

namespace moruka {
namespace {

class ImageWords : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp_ = std::make_unique<TempDir>("moruka-image-words");
    dir_ = tmp_->path;
    // Files are written in the working folder, where the security level
    // lets the program write without asking.
    char here[4096];
    // The current folder is kept for TearDownTestSuite; if getcwd fails, the assertion returns
    // from setup before chdir, so the working folder is never moved without a way back.
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    home_ = here;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    // 100 × 50: gray 230 with a red top-left pixel and a blue one at (99,49).
    QImage wide(100, 50, QImage::Format_RGB32);
    wide.fill(qRgb(230, 230, 230));
    wide.setPixel(0, 0, qRgb(255, 0, 0));
    // The blue pixel sits in the bottom-right corner, so the two coloured corners show where a
    // turn or mirror sends each end of the picture.
    wide.setPixel(99, 49, qRgb(0, 0, 255));
    ASSERT_TRUE(wide.save(QString::fromStdString(Path("wide.png"))));
    QImage small(4, 3, QImage::Format_RGB32);
    // Pixel i lies at (i % 4, i / 4) and gets (20i, 255 − 20i, 7i); for i = 5 that is (100, 155,
    // 35) at (1,1), and even i = 11 stays within 0–255, so all twelve pixels differ and a copy
    // shows where each one landed.
    for (int i = 0; i < 12; ++i) small.setPixel(i % 4, i / 4, qRgb(20 * i, 255 - 20 * i, 7 * i));
    ASSERT_TRUE(small.save(QString::fromStdString(Path("small.png"))));
  }
  static void TearDownTestSuite() {
    // A failed chdir only records a failure, so the temporary folder is still released on the next
    // line, after the working folder has left it.
    if (chdir(home_.c_str()) != 0) ADD_FAILURE() << home_;
    tmp_.reset();
  }
  static std::string Path(const std::string& name) { return dir_ + "/" + name; }
  // A script that makes the image object 絵 with `file` as its picture.
  static std::string WithPicture(const std::string& file, const std::string& rest) {
    return "絵をイメージとして作成\n絵の画像は「" + Path(file) + "」\n" + rest;
  }
  // The name is converted from UTF-8 to Shift JIS before the lookup; when no object has it, the
  // check records a failure and a shared static null image is returned, so later size and pixel
  // checks fail instead of dereferencing null.
  static QImage& Picture(ScriptRun& run, const char* name = "絵") {
    TObjNode* node = GuiStateOf(run.in).FindObject(SjisFromUtf8(name));
    EXPECT_NE(node, nullptr);
    static QImage none;
    return node ? *HeldPicture(*node) : none;
  }
  static QWidget* Control(ScriptRun& run, const char* name = "絵") {
    return GuiStateOf(run.in).FindObject(SjisFromUtf8(name))->Control.data();
  }
  static std::string dir_, home_;
  static std::unique_ptr<TempDir> tmp_;
};
std::string ImageWords::dir_, ImageWords::home_;
std::unique_ptr<TempDir> ImageWords::tmp_;

TEST_F(ImageWords, TurnRightTurnsPictureAndObject) {
  ScriptRun run(WithPicture("wide.png", "絵を右回転\n絵の幅を表示\n絵の高さを表示\n待機\n"));
  ASSERT_EQ(run.Err(), "");
  // The object's width and height are printed after the turn, so 50 then 100 shows the object
  // takes the turned picture's size.
  EXPECT_EQ(run.Out(), "50\n100\n");
  const QImage& p = Picture(run);
  ASSERT_EQ(p.size(), QSize(50, 100));
  EXPECT_EQ(p.format(), QImage::Format_RGB888);
  EXPECT_EQ(p.pixel(49, 0), qRgb(255, 0, 0)) << "the top-left pixel ends at the top right";
  // A clockwise turn of a 100 × 50 picture maps (x, y) to (49 − y, x): red (0,0) goes to (49,0)
  // and blue (99,49) to (0,99).
  EXPECT_EQ(p.pixel(0, 99), qRgb(0, 0, 255));
}

TEST_F(ImageWords, AmountsOutsideTheirRangeChangeNothing) {
  struct Case {
    std::string sentence;
    QRgb corner;  // the pixel at (1,1), 230 gray before
  };
  // Brightness 50 clips 230 + 50 at 255, −30 gives 200, and the negative and solarisation both
  // give 255 − 230 = 25; brightness 0 and 300 and gamma 2.2 and 0.5 leave 230.
  const std::vector<Case> cases = {
      {"絵を0度明るさ補正", qRgb(230, 230, 230)},           {"絵を300度明るさ補正", qRgb(230, 230, 230)},
      {"絵を50度明るさ補正", qRgb(255, 255, 255)},          {"絵を-30度明るさ補正", qRgb(200, 200, 200)},
      {"絵を2.2度ガンマ補正", qRgb(230, 230, 230)},         {"絵を0.5度ガンマ補正", qRgb(230, 230, 230)},
      {"絵を5度画像ボカシ", qRgb(230, 230, 230)},           {"絵をネガポジ反転", qRgb(25, 25, 25)},
      {"絵をソラリゼーション", qRgb(25, 25, 25)},           {"絵をグレイスケール変換", qRgb(230, 230, 230)},
      {"絵を「#FF8000」で画像セピア", qRgb(252, 228, 203)},
  };
  for (const Case& c : cases) {
    // Each case runs in its own script on a freshly loaded wide.png, so no case sees another's
    // changes.
    ScriptRun run(WithPicture("wide.png", c.sentence + "\n待機\n"));
    ASSERT_EQ(run.Err(), "") << c.sentence;
    // The red pixel at (0,0) is one step from (1,1), so an unchanged 230 after 5度画像ボカシ shows that
    // no blur was applied at all, not merely a weak one.
    EXPECT_EQ(Picture(run).pixel(1, 1), c.corner) << c.sentence;
    EXPECT_EQ(Picture(run).size(), QSize(100, 50)) << c.sentence;
  }
}

TEST_F(ImageWords, FiltersLeaveTheirDepth) {
  // A vertical mirror leaves the picture 24-bit, and its pixels must match Qt's own top-to-bottom
  // mirror of the file once both are read as 32-bit.
  ScriptRun simple(WithPicture("small.png", "絵を垂直反転\n待機\n"));
  EXPECT_EQ(Picture(simple).format(), QImage::Format_RGB888);
  QImage small(QString::fromStdString(Path("small.png")));
  EXPECT_EQ(Picture(simple).convertToFormat(QImage::Format_RGB32), small.mirrored(false, true));
  ScriptRun full(WithPicture("small.png", "絵を20度画像ボカシ\n絵を0度画像シャープ\n待機\n"));
  ASSERT_EQ(full.Err(), "");
  // After blur and sharpen the picture is left 32-bit, unlike after the mirror above.
  EXPECT_EQ(Picture(full).format(), QImage::Format_RGB32);
  // An empty picture is worked on as a white one of the object's size.
  ScriptRun empty("絵をイメージとして作成\n絵の幅は30\n絵の高さは20\n絵を画像エッジ検出\n待機\n");
  ASSERT_EQ(empty.Err(), "");
  EXPECT_EQ(Picture(empty).size(), QSize(30, 20));
  EXPECT_EQ(Picture(empty).pixel(5, 5), qRgb(0, 0, 0)) << "white has no edges";
}

TEST_F(ImageWords, BadTargetsAndArguments) {
  struct Case {
    std::string script, message;
  };
  // The same fault is worded differently by different words: a button given to 画像ビット数変更 is
  // reported as not created, while イメージ保存, イメージサイズ変更 and アイコン抽出 each refuse it in their own words.
  const std::vector<Case> cases = {
      {"ないものを垂直反転", "オブジェクト\"ないもの\"は、作成されていません。"},
      {"ボタン1をボタンとして作成\nボタン1をネガポジ反転", "\"ボタン1\"は、イメージではありません。"},
      {WithPicture("wide.png", "絵を300度画像シャープ"), "\"画像シャープ\"命令の引数に誤りがあります。"},
      {WithPicture("wide.png", "絵を12ビットに画像ビット数変更"),
       "\"画像ビット数変更\"命令の引数に誤りがあります。12ビットはサポートしていません。"},
      {"ボタン1をボタンとして作成\nボタン1を8ビットに画像ビット数変更",
       "オブジェクト\"ボタン1\"は、作成されていません。"},
      {WithPicture("wide.png", "「" + Path("x.gif") + "」へ絵をイメージ保存"),
       "\".gif\"は、未対応の画像ファイルです。"},
      {"ボタン1をボタンとして作成\n「" + Path("x.bmp") + "」へボタン1をイメージ保存",
       "\"ボタン1\"はイメージではありません。"},
      {"ボタン1をボタンとして作成\nボタン1を「(3,3)」にイメージサイズ変更", "ボタン1はイメージ部品ではありません。"},
      {"ボタン1をボタンとして作成\n「" + Path("x.ico") + "」の0をボタン1にアイコン抽出",
       "\"ボタン1\"は、オブジェクトではありません。イメージを指定します。"},
      {"絵をイメージとして作成\n「" + Path("x.ico") + "」の-1を絵にアイコン抽出",
       "\"アイコン抽出\"命令の引数に誤りがあります。"},
      // An empty picture of a huge object is refused before it is made.
      {"絵をイメージとして作成\n絵の幅は30000\n絵の高さは30000\n絵を画像エッジ検出",
       "画像が大きすぎます。メモリが足りません"},
      {"絵をイメージとして作成\n絵の幅は30000\n絵の高さは30000\n絵を「(2,2)」にイメージサイズ変更",
       "画像が大きすぎます。メモリが足りません"},
      {WithPicture("wide.png", "「絵」を「絵」の「(-1,0)」に50パーセントイメージ半透明コピー"),
       "\"イメージ半透明コピー\"命令の引数に誤りがあります。"},
  };
  for (const Case& c : cases) {
    ScriptRun run(c.script + "\n");
    // Only a substring is required, so the error's place written before the message is not
    // compared.
    EXPECT_NE(run.Err().find(c.message), std::string::npos) << c.script << "\n" << run.Err();
  }
}

TEST_F(ImageWords, TranslucentCopy) {
  const std::string make = "下をイメージとして作成\n下の画像は「" + Path("wide.png") + "」\n";
  ScriptRun none(
      WithPicture("small.png", make + "「絵」を「下」の「(10,10)」に0パーセントイメージ半透明コピー\n待機\n"));
  ASSERT_EQ(none.Err(), "");
  EXPECT_EQ(Picture(none, "下").pixel(10, 10), qRgb(230, 230, 230));
  ScriptRun full(
      WithPicture("small.png", make + "「絵」を「下」の「(10,10)」に100パーセントイメージ半透明コピー\n待機\n"));
  ASSERT_EQ(full.Err(), "");
  const QImage& dest = Picture(full, "下");
  const QImage small(QString::fromStdString(Path("small.png")));
  // At 100 percent the source weighs 255 and the destination 1 out of 256, so no pure copy is
  // expected: 255 over 230 gives (65025 + 230) >> 8 = 254, and 0 over 230 gives 230 >> 8 = 0.
  auto mix = [](int s, int d) { return (255 * s + 1 * d) >> 8; };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const QRgb s = small.pixel(x, y);
      EXPECT_EQ(dest.pixel(10 + x, 10 + y), qRgb(mix(qRed(s), 230), mix(qGreen(s), 230), mix(qBlue(s), 230)));
    }
  // The copy covers x from 10 to 13, so (14,10) just past its right edge keeps the gray.
  EXPECT_EQ(dest.pixel(14, 10), qRgb(230, 230, 230));
  // Stretched into the rectangle, the part past the picture cut.
  ScriptRun stretched(WithPicture(
      "small.png", make + "「絵」を「下」の「(90,40,30000,30000)」に50パーセントイメージ半透明コピー\n待機\n"));
  ASSERT_EQ(stretched.Err(), "");
  // The rectangle reaches far past the destination; the copy is cut at its edge and the
  // destination keeps its 100 × 50 size.
  EXPECT_EQ(Picture(stretched, "下").size(), QSize(100, 50));
}

TEST_F(ImageWords, CopiesWholeResampledAndInPart) {
  const std::string make = "下をイメージとして作成\n下の画像は「" + Path("wide.png") + "」\n";
  ScriptRun run(
      WithPicture("small.png", make + "「絵」を「下」の「(20,5)」にイメージコピー\n"
                                      "「絵」を「下」の「(40,5,48,11)」にイメージコピー\n"
                                      "「絵」の「(1,1,3,3)」を「下」の「(60,5)」にイメージ部分コピー\n"
                                      "「絵」の「(0,0,2,1)」を「下」の「(70,5,74,7)」にイメージ部分コピー\n待機\n"));
  ASSERT_EQ(run.Err(), "");
  const QImage small = QImage(QString::fromStdString(Path("small.png"))).convertToFormat(QImage::Format_RGB32);
  QImage big = small;
  // The 8 × 6 copy at (40,5) is expected to match ResampleBitmap on the same 32-bit picture, pixel
  // for pixel.
  ResampleBitmap(big, 8, 6);
  const QImage& dest = Picture(run, "下");
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dest.pixel(20 + x, 5 + y), small.pixel(x, y));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dest.pixel(40 + x, 5 + y), big.pixel(x, y));
  // The part (1,1)-(3,3) unscaled at (60,5); (0,0)-(2,1) stretched twice.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(dest.pixel(60 + x, 5 + y), small.pixel(1 + x, 1 + y));
  // The part (1,1,3,3) is 2 × 2, so its right and bottom coordinates are exclusive and (62,5), one
  // past it, keeps the gray.
  EXPECT_EQ(dest.pixel(62, 5), qRgb(230, 230, 230));
  EXPECT_EQ(dest.pixel(70, 5), small.pixel(0, 0));
  // The 2 × 1 part fills the 4 × 2 rectangle (70,5,74,7), each source pixel doubling both ways:
  // (70,5) shows (0,0) and (73,6) shows (1,0).
  EXPECT_EQ(dest.pixel(73, 6), small.pixel(1, 0));
}

TEST_F(ImageWords, ResizeAndDepth) {
  ScriptRun run(WithPicture("small.png", "絵を「(8,6)」にイメージサイズ変更\n絵の幅を表示\n絵の高さを表示\n待機\n"));
  ASSERT_EQ(run.Err(), "");
  EXPECT_EQ(run.Out(), "8\n6\n");
  QImage want = QImage(QString::fromStdString(Path("small.png")));
  ResampleBitmap(want, 8, 6);
  EXPECT_EQ(Picture(run).convertToFormat(QImage::Format_RGB32), want.convertToFormat(QImage::Format_RGB32));
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    ScriptRun depth(WithPicture("small.png", "絵を" + std::to_string(bits) + "ビットに画像ビット数変更\n「" +
                                                 Path("d.bmp") + "」へ絵をイメージ保存\n待機\n"));
    ASSERT_EQ(depth.Err(), "") << bits;
    EXPECT_EQ(PictureDepth(Picture(depth)), bits);
    std::string bmp;
    ASSERT_TRUE(ReadWholeFile(Path("d.bmp"), bmp)) << depth.Out() << depth.Err();
    // Offset 28 of a BMP file is the info header's bits-per-pixel field, so this checks that the
    // file keeps the picture's depth.
    EXPECT_EQ(LittleU16(bmp, 28), static_cast<uint32_t>(bits)) << "saved at its own depth";
    // What was saved reads back as the picture shows.
    DecodedImage back;
    // Decoding the bytes back and comparing in 32 bits checks that each depth stores the colours
    // the picture shows.
    ASSERT_TRUE(DecodeBmp(bmp, back).ok) << bits;
    EXPECT_EQ(PictureFromDecoded(back).convertToFormat(QImage::Format_RGB32),
              Picture(depth).convertToFormat(QImage::Format_RGB32))
        << bits;
  }
}

TEST_F(ImageWords, SavedFilesReadBack) {
  ScriptRun run(WithPicture("small.png", "「" + Path("s.png") + "」へ絵をイメージ保存\n「" + Path("s.jpg") +
                                             "」へ絵をイメージ保存\n「" + Path("s.ico") +
                                             "」へ絵をイメージ保存\n"
                                             "JPEG圧縮率は0\n「" +
                                             Path("bad.jpg") + "」へ絵をイメージ保存\n"));
  // Setting the JPEG quality word to 0 makes the later save fail with the file error, and the
  // failed save leaves no bad.jpg behind.
  EXPECT_NE(run.Err().find("ファイル\"" + Path("bad.jpg") + "\"の、読み込みか書き込みに、失敗しました。"),
            std::string::npos)
      << run.Err();
  EXPECT_NE(access(Path("bad.jpg").c_str(), F_OK), 0);
  const QImage small = QImage(QString::fromStdString(Path("small.png"))).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(LoadImage(Path("s.png")).convertToFormat(QImage::Format_RGB32), small);
  const QImage jpeg = LoadImage(Path("s.jpg"));
  // JPEG is lossy, so only its size is compared.
  ASSERT_EQ(jpeg.size(), small.size());
  // The icon: 32 × 32, the picture at the top left, the rest (the colour of
  // the bottom-left pixel) transparent, shown on white.
  const QImage icon = LoadImage(Path("s.ico")).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(icon.size(), QSize(32, 32));
  EXPECT_EQ(icon.copy(0, 0, 4, 3), small);
  EXPECT_EQ(icon.pixel(31, 31), qRgb(255, 255, 255));
  // The clipboard: no file, no question.
  ScriptRun clip(WithPicture("small.png", "「クリップボード」へ絵をイメージ保存\n待機\n"));
  ASSERT_EQ(clip.Err(), "");
  EXPECT_EQ(clip.Out(), "");
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(4, 3));
}

TEST_F(ImageWords, IconExtraction) {
  QImage red(32, 32, QImage::Format_RGB32);
  red.fill(qRgb(255, 0, 0));
  // qRgb(1,2,3) appears nowhere in the all-red picture, so the extracted pixel (5,5) can be
  // expected red.
  ASSERT_TRUE(ReplaceFile(Path("red.ico"), EncodeIcon(red, qRgb(1, 2, 3))));
  ScriptRun run("絵をイメージとして作成\n「" + Path("red.ico") + "」の0を絵にアイコン抽出\n待機\n");
  ASSERT_EQ(run.Err(), "");
  ASSERT_EQ(Picture(run).size(), QSize(32, 32));
  EXPECT_EQ(Picture(run).pixel(5, 5), qRgb(255, 0, 0));
  ScriptRun none("絵をイメージとして作成\n絵の画像は「" + Path("small.png") + "」\n「" + Path("red.ico") +
                 "」の1を絵にアイコン抽出\n待機\n");
  ASSERT_EQ(none.Err(), "");
  // Index 1 finds no icon; the word raises no error and leaves the picture null, replacing the
  // small.png picture loaded first.
  EXPECT_TRUE(Picture(none).isNull()) << "no such icon: nothing to show";
}

}  // namespace
}  // namespace moruka
