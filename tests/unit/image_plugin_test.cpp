// Image plug-ins: the test plug-ins built from the installed header are
// loaded from one folder only, at the first picture that needs one, "*.spi"
// in any case and in name order; one that is no import filter, a file that
// is no shared object and other names are left alone. What a plug-in gives
// is checked: a cut info text, a header claiming 100,000 × 100,000 pixels,
// rows shorter than the header, a palette index past the palette and a
// plain failure all give the messages, never a crash.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QImage>
#include <string>
#include <vector>

#include "base/sjis_literal.h"
#include "core/errors.h"
#include "core/interp.h"
#include "fake_host.h"
#include "gui/images/image_load.h"
#include "gui/images/image_plugins.h"
#include "platform/paths.h"
#include "test_files.h"
#include "test_words.h"

namespace moruka {
namespace {

class ImagePlugins : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string other;
    ASSERT_TRUE(ReadWholeFile(TEST_IMPORT_PLUGIN, importer_));
    ASSERT_TRUE(ReadWholeFile(TEST_OTHER_PLUGIN, other));
    Write("a_import.spi", importer_);
    Write("b_other.spi", other);
    Write("c_notes.spi", "not a shared object");
    Write("D_IMPORT.SPI", importer_);
    Write("e_import.spi.bak", importer_);
    UseImagePluginFolder(dir_);
  }
  void TearDown() override { UseImagePluginFolder("/nonexistent"); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) { ASSERT_TRUE(ReplaceFile(Path(name), bytes)); }
  // A test picture: magic, width and height, RGB rows top first.
  static std::string Picture(const std::string& magic, int width, int height, const std::string& rgb) {
    return magic + char(width & 255) + char(width >> 8) + char(height & 255) + char(height >> 8) + rgb;
  }
  // The message LoadImage raises for `name` (after the error's place), or
  // "" when it loads.
  std::string Message(const std::string& name) {
    try {
      LoadImage(in_, Path(name));
      return "";
    } catch (const EMoru& e) {
      const std::string m = e.message();
      const std::size_t at = m.find(": ");
      return at == std::string::npos ? m : m.substr(at + 2);
    }
  }

  FakeHost host_;
  Interp in_{TestSetup(host_)};
  TempDir tmp_{"moruka-plugin-test"};
  std::string dir_ = tmp_.path, importer_;
};

TEST_F(ImagePlugins, LoadedAtFirstNeedKeepingImportFiltersInNameOrder) {
  QImage png(2, 2, QImage::Format_RGB32);
  png.fill(Qt::red);
  ASSERT_TRUE(png.save(QString::fromStdString(Path("red.png"))));
  EXPECT_FALSE(ImagePluginsLoaded());
  EXPECT_EQ(LoadImage(in_, Path("red.png")).size(), QSize(2, 2));
  EXPECT_FALSE(ImagePluginsLoaded()) << "a built-in format needs no plug-in";

  // 3 × 2: red, green, blue over gray, white, black; the extension in any case.
  const std::string rgb("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x80\x80\x80\xFF\xFF\xFF\x00\x00\x00", 18);
  Write("p.TpI", Picture("MTPI", 3, 2, rgb));
  const QImage image = LoadImage(in_, Path("p.TpI"));
  EXPECT_TRUE(ImagePluginsLoaded());
  ASSERT_EQ(image.size(), QSize(3, 2));
  const QRgb want[2][3] = {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                           {qRgb(128, 128, 128), qRgb(255, 255, 255), qRgb(0, 0, 0)}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(image.pixel(x, y), want[y][x]) << x << "," << y;

  const std::vector<ImagePluginEntry> kept = KeptImagePlugins();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].file, "D_IMPORT.SPI");
  EXPECT_EQ(kept[1].file, "a_import.spi");
  EXPECT_EQ(kept[1].name, std::string(254, 'N')) << "the info buffer's last byte is forced to 0";
  EXPECT_EQ(kept[1].patterns, "*.tpi;*.TPX");
  EXPECT_EQ(kept[1].typeName, "test pictures");
}

TEST_F(ImagePlugins, WhatAPluginGivesIsChecked) {
  const std::string cannot = "が読込めません。"_sj, failed = "Susie PlugInの読み込みエラー。"_sj;
  Write("huge.tpi", Picture("MTPX", 1, 1, "abc"));
  Write("short.tpx", Picture("MTPS", 8, 8, ""));
  Write("palette.tpi", Picture("MTPP", 4, 1, ""));
  Write("fails.tpi", Picture("MTPF", 1, 1, "abc"));
  Write("cut.tpi", Picture("MTPI", 4, 4, "abc"));
  Write("foreign.tpi", "no plug-in reads this");
  Write("empty.tpi", "");
  Write("x.oth", Picture("MTPI", 1, 1, "abc"));
  struct Row {
    std::string file, message;
  };
  const std::vector<Row> rows = {
      {"huge.tpi", failed + "画像が大きすぎます。メモリが足りません"_sj},
      {"short.tpx", failed + "画像の形式が正しくありません。"_sj},
      {"palette.tpi", failed + "パレットの範囲を超える色があります。"_sj},
      {"fails.tpi", failed},
      {"cut.tpi", failed},
      {"foreign.tpi", failed},
      {"empty.tpi", failed},
      // Only the plug-in that is no import filter names .oth.
      {"x.oth", "未対応のファイル形式です。"_sj},
  };
  for (const Row& r : rows) EXPECT_EQ(Message(r.file), "\"" + Path(r.file) + "\"" + cannot + r.message) << r.file;
  EXPECT_EQ(Message("missing.tpi"), "画像ファイル\""_sj + Path("missing.tpi") + "\"" + cannot);
}

TEST_F(ImagePlugins, OnlyTheirOwnFolder) {
  // A plug-in one folder down is not looked at.
  ASSERT_TRUE(MakeFolders(Path("top/inner")));
  Write("top/inner/a_import.spi", importer_);
  UseImagePluginFolder(Path("top"));
  Write("p.tpi", Picture("MTPI", 1, 1, "abc"));
  EXPECT_EQ(Message("p.tpi"), "\""_sj + Path("p.tpi") + "\"が読込めません。未対応のファイル形式です。"_sj);
  EXPECT_TRUE(KeptImagePlugins().empty());
}

}  // namespace
}  // namespace moruka
