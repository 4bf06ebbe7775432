// Our picture decoders against ImageMagick: one pattern saved by ImageMagick
// as BMP (core, info and V5 headers, every depth, RLE8, bit fields, alpha),
// PNG (every colour type, 16-bit, interlaced, transparency), JPEG (baseline,
// progressive, gray, CMYK) and ICO (16, 32, 48 and 256 entries, the last a
// PNG), each pixel compared with ImageMagick's decode flattened on white.
// Hand-made files cover top-down rows, RLE4 and a PE icon; a table of
// truncated and corrupt files must give the messages, never a crash, a hang
// or a huge allocation, and so must every byte of each file overwritten.
// ImageMagick is Debian's /usr/bin/convert (scripts/install-deps.sh); the
// cases that need it are skipped when it is not installed.
#include "gui/images/image_decode.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <QImage>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/sjis_literal.h"
#include "core/interp.h"
#include "fake_host.h"
#include "gui/host/main_window.h"
#include "gui/images/image_load.h"
#include "platform/paths.h"
#include "test_files.h"

namespace moruka {
namespace {

const char kConvert[] = "/usr/bin/convert";
const char kIdentify[] = "/usr/bin/identify";

bool HaveImageMagick() { return access(kConvert, X_OK) == 0 && access(kIdentify, X_OK) == 0; }
#define NEEDS_IMAGEMAGICK() \
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed"

class Images : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    tmp_ = std::make_unique<TempDir>("moruka-image-test");
    dir_ = tmp_->path;
    if (!HaveImageMagick()) return;
    // The pattern: a gradient with a circle and a half-transparent band.
    Convert(
        "-size 37x23 gradient:red-blue -fill green -draw \"circle 18,11 18,4\" "
        "-fill \"rgba(255,255,0,0.5)\" -draw \"rectangle 0,15 36,19\" " +
        Path("pattern.png"));
  }
  static void TearDownTestSuite() { tmp_.reset(); }

  static std::string Path(const std::string& name) { return dir_ + "/" + name; }
  static void Convert(const std::string& args) {
    const std::string cmd = std::string(kConvert) + " " + args + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  static std::string Read(const std::string& name) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(Path(name), bytes)) << name;
    return bytes;
  }
  static void Write(const std::string& name, const std::string& bytes) { ASSERT_TRUE(ReplaceFile(Path(name), bytes)); }

  // ImageMagick's decode of `source` (a frame with "[n]"), flattened on white.
  static DecodedImage Reference(const std::string& source) {
    const std::string ppm = Path("reference.ppm");
    Convert("'" + source + "' -background white -alpha remove -alpha off -depth 8 " + ppm);
    std::ifstream f(ppm, std::ios::binary);
    std::string magic;
    int maxval = 0;
    DecodedImage d;
    f >> magic >> d.width >> d.height >> maxval;
    f.get();
    d.rgb.resize(static_cast<std::size_t>(d.width) * d.height * 3);
    f.read(reinterpret_cast<char*>(d.rgb.data()), static_cast<std::streamsize>(d.rgb.size()));
    return d;
  }

  // Every channel of every pixel within `tolerance` of ImageMagick's.
  static void ExpectSame(const DecodedImage& ours, const DecodedImage& theirs, int tolerance, const std::string& what) {
    ASSERT_EQ(ours.width, theirs.width) << what;
    ASSERT_EQ(ours.height, theirs.height) << what;
    ASSERT_EQ(ours.rgb.size(), theirs.rgb.size()) << what;
    int worst = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < ours.rgb.size(); ++i) {
      const int diff = std::abs(int(ours.rgb[i]) - int(theirs.rgb[i]));
      if (diff > worst) {
        worst = diff;
        at = i;
      }
    }
    EXPECT_LE(worst, tolerance) << what << ": pixel " << at / 3 % ours.width << "," << at / 3 / ours.width
                                << " channel " << at % 3 << " ours " << int(ours.rgb[at]) << " theirs "
                                << int(theirs.rgb[at]);
  }

  static std::string dir_;

  static std::unique_ptr<TempDir> tmp_;
};
std::string Images::dir_;
std::unique_ptr<TempDir> Images::tmp_;

struct Case {
  const char* file;     // "FORMAT:name"
  const char* options;  // ImageMagick's options before the output name
  int tolerance;
};

void CheckCases(const std::vector<Case>& cases, DecodeResult (*decode)(std::string_view, DecodedImage&)) {
  for (const Case& c : cases) {
    const std::string spec = c.file, format = spec.substr(0, spec.find(':')), name = spec.substr(spec.find(':') + 1);
    Images::Convert(Images::Path("pattern.png") + " " + c.options + " " + format + ":" + Images::Path(name));
    DecodedImage ours;
    const DecodeResult r = decode(Images::Read(name), ours);
    ASSERT_TRUE(r.ok) << c.file << ": " << r.message;
    Images::ExpectSame(ours, Images::Reference(Images::Path(name)), c.tolerance, c.file);
  }
}

TEST_F(Images, BmpAtEveryDepthAndHeader) {
  NEEDS_IMAGEMAGICK();
  const std::vector<Case> cases = {
      {"BMP3:info24.bmp", "-alpha off -type TrueColor", 0},
      {"BMP3:info8.bmp", "-alpha off -type Palette -colors 200 -compress None", 0},
      {"BMP3:info4.bmp", "-alpha off -colors 16 -compress None", 0},
      {"BMP3:info1.bmp", "-alpha off -monochrome -compress None", 0},
      {"BMP3:rle8.bmp", "-alpha off -type Palette -colors 200 -compress RLE", 0},
      {"BMP2:core24.bmp", "-alpha off -type TrueColor", 0},
      {"BMP2:core8.bmp", "-alpha off -type Palette -colors 100", 0},
      {"BMP2:core4.bmp", "-alpha off -colors 16", 0},
      {"BMP2:core1.bmp", "-alpha off -monochrome", 0},
      {"BMP:v5_24.bmp", "-alpha off -type TrueColor", 0},
      {"BMP:v5_565.bmp", "-alpha off -define bmp:subtype=RGB565", 0},
      {"BMP:v5_555.bmp", "-alpha off -define bmp:subtype=RGB555", 0},
      {"BMP:v5_32alpha.bmp", "-type TrueColorAlpha", 1},
      {"BMP:v5_8.bmp", "-alpha off -type Palette -colors 60 -compress None", 0},
      {"BMP:v5_4.bmp", "-alpha off -colors 16 -compress None", 0},
      {"BMP:v5_1.bmp", "-alpha off -monochrome -compress None", 0},
      {"BMP:v5_rle8.bmp", "-alpha off -type Palette -colors 200 -compress RLE", 0},
      {"BMP3:rle8_16.bmp", "-alpha off -colors 16 -compress RLE", 0},
  };
  CheckCases(cases, DecodeBmp);
}

TEST_F(Images, PngOfEachColourType) {
  NEEDS_IMAGEMAGICK();
  const std::vector<Case> cases = {
      {"PNG24:rgb.png", "", 0},
      {"PNG32:rgba.png", "", 1},
      {"PNG48:rgb16.png", "-alpha off", 1},
      {"PNG64:rgba16.png", "", 1},
      {"PNG8:palette.png", "", 1},
      {"PNG:gray.png", "-alpha off -colorspace Gray -depth 8", 0},
      {"PNG:gray16.png", "-alpha off -colorspace Gray -depth 16", 1},
      {"PNG:grayalpha.png", "-colorspace Gray -type GrayscaleAlpha", 1},
      {"PNG:gray1.png", "-alpha off -monochrome", 0},
      {"PNG:gray2.png", "-alpha off -colorspace Gray -depth 2", 0},
      {"PNG:gray4.png", "-alpha off -colorspace Gray -depth 4", 0},
      {"PNG8:palette_trns.png", "-transparent blue", 1},  // tRNS on a palette
      {"PNG:interlaced.png", "-interlace PNG", 1},
      {"PNG24:trns.png", "-alpha off -transparent blue", 1},  // tRNS on an RGB picture
  };
  CheckCases(cases, DecodePng);
}

TEST_F(Images, JpegBaselineProgressiveGrayCmyk) {
  NEEDS_IMAGEMAGICK();
  // Both sides decode with libjpeg's accurate integer IDCT: exactly equal.
  const std::vector<Case> cases = {
      {"JPEG:baseline.jpg", "-alpha off -quality 90", 0},
      {"JPEG:progressive.jpg", "-alpha off -quality 90 -interlace JPEG", 0},
      {"JPEG:gray.jpg", "-alpha off -colorspace Gray", 0},
      {"JPEG:cmyk.jpg", "-alpha off -colorspace CMYK", 0},
  };
  CheckCases(cases, DecodeJpeg);
}

// The frame of an ICO that is 32 × 32, by ImageMagick's count.
int FrameOf32(const std::string& ico) {
  FILE* p = popen(("/usr/bin/identify -format \"%w %h\\n\" " + ico).c_str(), "r");
  int frame = -1, i = 0, w = 0, h = 0;
  while (p && fscanf(p, "%d %d", &w, &h) == 2) {
    if (w == 32 && h == 32 && frame < 0) frame = i;
    ++i;
  }
  if (p) pclose(p);
  return frame;
}

TEST_F(Images, IcoTakesTheThirtyTwoPixelEntry) {
  NEEDS_IMAGEMAGICK();
  Convert(Path("pattern.png") + " -define icon:auto-resize=16,32,48,256 " + Path("multi.ico"));
  const std::string bytes = Read("multi.ico");
  ASSERT_EQ(LittleU16(bytes, 4), 4u);
  // The 256 entry is stored as a PNG.
  ASSERT_EQ(bytes.substr(LittleU32(bytes, 6 + 3 * 16 + 12), 4), "\x89PNG");
  DecodedImage ours;
  ASSERT_TRUE(DecodeIco(bytes, ours).ok);
  const int frame = FrameOf32(Path("multi.ico"));
  ASSERT_GE(frame, 0);
  ExpectSame(ours, Reference(Path("multi.ico") + "[" + std::to_string(frame) + "]"), 1, "multi.ico");

  // Without a 32 × 32 entry the first one is shown: here the PNG one alone.
  Convert(Path("pattern.png") + " -resize 256x256! " + Path("big.ico"));
  ASSERT_TRUE(DecodeIco(Read("big.ico"), ours).ok);
  EXPECT_EQ(ours.width, 256);
  ExpectSame(ours, Reference(Path("big.ico")), 1, "big.ico");
}

// ---------------------------------------------------------------- hand-made files

std::string Le16(uint32_t v) { return std::string{char(v & 255), char(v >> 8 & 255)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A BMP with a 40-byte header; `height` negative for top-down rows.
std::string Bmp(int width, int height, int bpp, uint32_t compression, const std::vector<uint32_t>& palette,
                const std::string& bits) {
  std::string info = Le32(40) + Le32(static_cast<uint32_t>(width)) + Le32(static_cast<uint32_t>(height)) + Le16(1) +
                     Le16(bpp) + Le32(compression) + Le32(static_cast<uint32_t>(bits.size())) + Le32(0) + Le32(0) +
                     Le32(static_cast<uint32_t>(palette.size())) + Le32(0);
  for (uint32_t c : palette) info += Le32(c);
  const uint32_t offset = 14 + static_cast<uint32_t>(info.size());
  return "BM" + Le32(offset + static_cast<uint32_t>(bits.size())) + Le32(0) + Le32(offset) + info + bits;
}

std::string Pixel(const DecodedImage& d, int x, int y) {
  const uint8_t* p = &d.rgb[(static_cast<std::size_t>(y) * d.width + x) * 3];
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", p[0], p[1], p[2]);
  return buf;
}

TEST_F(Images, TopDownRowsEqualBottomUp) {
  // Two rows of 2 pixels at 24 bits (rows padded to 8 bytes).
  const std::string red = std::string("\x00\x00\xFF", 3), blue = std::string("\xFF\x00\x00", 3);
  const std::string pad(2, '\0');
  DecodedImage up, down;
  ASSERT_TRUE(DecodeBmp(Bmp(2, 2, 24, 0, {}, red + red + pad + blue + blue + pad), up).ok);
  ASSERT_TRUE(DecodeBmp(Bmp(2, -2, 24, 0, {}, blue + blue + pad + red + red + pad), down).ok);
  EXPECT_EQ(Pixel(up, 0, 0), "0000FF");  // bottom-up: the last row stored is the top
  EXPECT_EQ(Pixel(up, 1, 1), "FF0000");
  EXPECT_EQ(up.rgb, down.rgb);
}

// The same 3 × 2 picture at other header sizes and depths than ImageMagick
// writes: every info header size, 32 bits without alpha, 2 bits, 16 bits
// with the default 5-5-5 fields.
TEST_F(Images, OtherHeadersAndDepths) {
  auto withHeader = [](std::string bmp, uint32_t size) {
    // Grow the 40-byte header to `size` bytes of zeros (no masks needed for
    // plain rows) and move the rows' offset along.
    bmp.replace(14, 4, Le32(size));
    bmp.insert(14 + 40, std::string(size - 40, '\0'));
    bmp.replace(10, 4, Le32(LittleU32(bmp, 10) + size - 40));
    return bmp;
  };
  const std::string row0 = std::string("\x00\x00\xFF\x00\xFF\x00\xFF\x00\x00", 9) + std::string(3, '\0');
  const std::string row1 = std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x90", 9) + std::string(3, '\0');
  const std::string bmp24 = Bmp(3, 2, 24, 0, {}, row0 + row1);
  DecodedImage want, got;
  ASSERT_TRUE(DecodeBmp(bmp24, want).ok);
  EXPECT_EQ(Pixel(want, 0, 1), "FF0000");
  EXPECT_EQ(Pixel(want, 2, 0), "908070");  // stored blue, green, red
  for (uint32_t size : {52u, 56u, 64u, 108u, 124u}) {
    const DecodeResult r = DecodeBmp(withHeader(bmp24, size), got);
    ASSERT_TRUE(r.ok) << size << r.message;
    EXPECT_EQ(got.rgb, want.rgb) << size;
  }
  // 32 bits, BI_RGB: the fourth byte is not alpha.
  std::string rows32;
  for (const std::string& row : {row0, row1})
    for (int x = 0; x < 3; ++x) rows32 += row.substr(x * 3, 3) + "\x42";
  ASSERT_TRUE(DecodeBmp(Bmp(3, 2, 32, 0, {}, rows32), got).ok);
  EXPECT_EQ(got.rgb, want.rgb);
  // 2 bits a pixel: indices 0..3 of a four-colour palette.
  const std::vector<uint32_t> four = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  ASSERT_TRUE(DecodeBmp(Bmp(3, 1, 2, 0, four, std::string("\x6C\0\0\0", 4)), got).ok);  // 01 10 11
  EXPECT_EQ(Pixel(got, 0, 0), "FF0000");
  EXPECT_EQ(Pixel(got, 1, 0), "00FF00");
  EXPECT_EQ(Pixel(got, 2, 0), "0000FF");
  // 16 bits without fields: 5-5-5, widened by repeating the bits.
  ASSERT_TRUE(DecodeBmp(Bmp(2, 1, 16, 0, {}, Le16(0x7C00) + Le16(0x0210)), got).ok);
  EXPECT_EQ(Pixel(got, 0, 0), "FF0000");
  EXPECT_EQ(Pixel(got, 1, 0), "008484");  // 10000 becomes 10000100
}

TEST_F(Images, Rle4AndRle8Escapes) {
  const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  // RLE4, 5 × 2: row 0 (bottom) a run of 5 alternating 1,2; end of line; row 1
  // absolute 3,0,1 then a delta of 1 right, one pixel 2; end of bitmap.
  const std::string rle4 = std::string("\x05\x12\x00\x00", 4) + std::string("\x00\x03\x30\x10", 4) +
                           std::string("\x00\x02\x01\x00", 4) + std::string("\x01\x20\x00\x01", 4);
  DecodedImage d;
  DecodeResult r = DecodeBmp(Bmp(5, 2, 4, 2, palette, rle4), d);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(Pixel(d, 0, 1), "FF0000");
  EXPECT_EQ(Pixel(d, 1, 1), "00FF00");
  EXPECT_EQ(Pixel(d, 4, 1), "FF0000");
  EXPECT_EQ(Pixel(d, 0, 0), "0000FF");
  EXPECT_EQ(Pixel(d, 1, 0), "000000");
  EXPECT_EQ(Pixel(d, 2, 0), "FF0000");
  EXPECT_EQ(Pixel(d, 3, 0), "000000");  // skipped by the delta: the first colour
  EXPECT_EQ(Pixel(d, 4, 0), "00FF00");
  // RLE8 with an odd absolute run (padded) and a run longer than the line (cut).
  const std::string rle8 = std::string("\x00\x03\x01\x02\x03\x00", 6) + std::string("\x09\x02\x00\x01", 4);
  r = DecodeBmp(Bmp(4, 1, 8, 1, palette, rle8), d);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(Pixel(d, 0, 0), "FF0000");
  EXPECT_EQ(Pixel(d, 2, 0), "0000FF");
  EXPECT_EQ(Pixel(d, 3, 0), "00FF00");
}

// A PE executable with one icon group holding the given icon pictures.
std::string PeWithIcons(const std::vector<std::string>& pictures) {
  const uint32_t sectionRva = 0x1000, sectionFile = 0x200;
  // Resource tree: root → types (3, 14) → names → one language → data entries.
  std::string group = Le16(0) + Le16(1) + Le16(static_cast<uint32_t>(pictures.size()));
  for (std::size_t i = 0; i < pictures.size(); ++i)
    group +=
        std::string(8, '\0') + Le32(static_cast<uint32_t>(pictures[i].size())) + Le16(static_cast<uint32_t>(i + 1));
  auto dir = [](uint32_t count) { return std::string(12, '\0') + Le16(0) + Le16(count); };
  auto entry = [](uint32_t id, uint32_t offset, bool sub) { return Le32(id) + Le32(offset | (sub ? 0x80000000u : 0)); };
  const uint32_t n = static_cast<uint32_t>(pictures.size());
  // Layout: root(16+2*8) | iconNames(16+n*8) | groupNames(16+8) | n+1 language dirs (16+8 each) | n+1 data entries (16
  // each) | data.
  const uint32_t root = 0, iconNames = 32, groupNames = iconNames + 16 + n * 8, langs = groupNames + 24,
                 datas = langs + (n + 1) * 24, payload = datas + (n + 1) * 16;
  std::string rsrc = dir(2) + entry(3, iconNames, true) + entry(14, groupNames, true);
  rsrc += dir(n);
  for (uint32_t i = 0; i < n; ++i) rsrc += entry(i + 1, langs + i * 24, true);
  rsrc += dir(1) + entry(1, langs + n * 24, true);
  for (uint32_t i = 0; i <= n; ++i) rsrc += dir(1) + entry(0x411, datas + i * 16, false);
  std::string blobs;
  std::vector<uint32_t> at;
  for (uint32_t i = 0; i <= n; ++i) {
    at.push_back(payload + static_cast<uint32_t>(blobs.size()));
    blobs += i < n ? pictures[i] : group;
    blobs.resize((blobs.size() + 3) / 4 * 4, '\0');
  }
  for (uint32_t i = 0; i <= n; ++i)
    rsrc += Le32(sectionRva + at[i]) + Le32(static_cast<uint32_t>(i < n ? pictures[i].size() : group.size())) +
            Le32(0) + Le32(0);
  (void)root;
  rsrc += blobs;
  std::string pe(0x40, '\0');
  pe[0] = 'M';
  pe[1] = 'Z';
  pe.replace(0x3C, 4, Le32(0x40));
  std::string opt = Le16(0x10B) + std::string(94, '\0');  // PE32, fields unused here
  for (int i = 0; i < 16; ++i)
    opt += i == 2 ? Le32(sectionRva) + Le32(static_cast<uint32_t>(rsrc.size())) : Le32(0) + Le32(0);
  pe += std::string("PE\0\0", 4) + Le16(0x14C) + Le16(1) + std::string(12, '\0') +
        Le16(static_cast<uint32_t>(opt.size())) + Le16(0x102) + opt;
  std::string section = std::string(".rsrc\0\0\0", 8) + Le32(static_cast<uint32_t>(rsrc.size())) + Le32(sectionRva) +
                        Le32(static_cast<uint32_t>(rsrc.size())) + Le32(sectionFile) + std::string(16, '\0');
  pe += section;
  pe.resize(sectionFile, '\0');
  return pe + rsrc;
}

TEST_F(Images, PeIconFromTheFirstGroup) {
  NEEDS_IMAGEMAGICK();
  Convert(Path("pattern.png") + " -define icon:auto-resize=16,32 " + Path("two.ico"));
  const std::string ico = Read("two.ico");
  std::vector<std::string> pictures;
  for (uint32_t i = 0; i < LittleU16(ico, 4); ++i)
    pictures.push_back(ico.substr(LittleU32(ico, 6 + 16 * i + 12), LittleU32(ico, 6 + 16 * i + 8)));
  DecodedImage fromIco, fromPe;
  ASSERT_TRUE(DecodeIco(ico, fromIco).ok);
  const DecodeResult r = DecodePeIcon(PeWithIcons(pictures), fromPe);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(fromPe.width, 32);
  EXPECT_EQ(fromPe.rgb, fromIco.rgb);
  EXPECT_FALSE(DecodePeIcon(PeWithIcons({}), fromPe).ok);
  const std::string elf =
      "\x7f"
      "ELF" +
      std::string(100, '\0');
  EXPECT_EQ(DecodePeIcon(elf, fromPe).message, std::string("アイコンがありません。"_sj));
}

// ---------------------------------------------------------------- bad files

TEST_F(Images, TruncatedAndCorruptFilesGiveMessages) {
  NEEDS_IMAGEMAGICK();
  Convert(Path("pattern.png") + " -alpha off -type Palette -colors 200 -compress RLE BMP3:" + Path("cut.bmp"));
  Convert(Path("pattern.png") + " -quality 80 " + Path("cut.jpg"));
  Convert(Path("pattern.png") + " " + Path("cut.png"));
  Convert(Path("pattern.png") + " -define icon:auto-resize=16,32,256 " + Path("cut.ico"));
  struct Format {
    const char* file;
    DecodeResult (*decode)(std::string_view, DecodedImage&);
  };
  for (const Format& f : {Format{"cut.bmp", DecodeBmp}, Format{"cut.jpg", DecodeJpeg}, Format{"cut.png", DecodePng},
                          Format{"cut.ico", DecodeIco}}) {
    const std::string whole = Read(f.file);
    DecodedImage d;
    ASSERT_TRUE(f.decode(whole, d).ok) << f.file;
    for (std::size_t keep :
         {std::size_t(0), std::size_t(1), std::size_t(10), std::size_t(30), whole.size() / 2, whole.size() - 3}) {
      const DecodeResult r = f.decode(whole.substr(0, keep), d);
      EXPECT_FALSE(r.ok) << f.file << " cut to " << keep;
      EXPECT_EQ(r.message, BrokenImageMessage()) << f.file << " cut to " << keep;
    }
  }
}

// The icons of an ICO file as the pictures of a PE icon group.
std::vector<std::string> IcoPictures(const std::string& ico) {
  std::vector<std::string> pictures;
  for (uint32_t i = 0; i < LittleU16(ico, 4); ++i)
    pictures.push_back(ico.substr(LittleU32(ico, 6 + 16 * i + 12), LittleU32(ico, 6 + 16 * i + 8)));
  return pictures;
}

TEST_F(Images, TruncatedPeIconsGiveMessages) {
  NEEDS_IMAGEMAGICK();
  Convert(Path("pattern.png") + " -define icon:auto-resize=16,32 " + Path("pe.ico"));
  const std::string pe = PeWithIcons(IcoPictures(Read("pe.ico")));
  DecodedImage d;
  ASSERT_TRUE(DecodePeIcon(pe, d).ok);
  const std::string none = "アイコンがありません。"_sj;
  // (The group directory at the end is padded by 2 bytes, which may go.)
  for (std::size_t keep = 0; keep + 2 < pe.size(); keep += 7) {
    const DecodeResult r = DecodePeIcon(pe.substr(0, keep), d);
    EXPECT_FALSE(r.ok) << "cut to " << keep;
    EXPECT_TRUE(r.message == BrokenImageMessage() || r.message == none) << "cut to " << keep;
  }
}

// Every byte of each file overwritten in turn by 0, 0x80 and 0xFF: a picture
// of the size it says, or a message; never a crash, a hang or a huge
// allocation (the sanitizer run makes this count).
TEST_F(Images, EveryByteOverwrittenGivesAPictureOrAMessage) {
  NEEDS_IMAGEMAGICK();
  Convert(Path("pattern.png") +
          " -resize 12x9! -alpha off -type Palette -colors 30 -compress RLE BMP3:" + Path("c1.bmp"));
  Convert(Path("pattern.png") + " -resize 12x9! -define bmp:subtype=RGB565 BMP:" + Path("c2.bmp"));
  Convert(Path("pattern.png") + " -resize 12x9! -quality 80 -interlace JPEG " + Path("c.jpg"));
  Convert(Path("pattern.png") + " -resize 12x9! " + Path("c.png"));
  Convert(Path("pattern.png") + " -define icon:auto-resize=16,32 " + Path("c.ico"));
  struct Format {
    std::string bytes;
    DecodeResult (*decode)(std::string_view, DecodedImage&);
  };
  const std::vector<Format> formats = {
      {Read("c1.bmp"), DecodeBmp}, {Read("c2.bmp"), DecodeBmp},
      {Read("c.jpg"), DecodeJpeg}, {Read("c.png"), DecodePng},
      {Read("c.ico"), DecodeIco},  {PeWithIcons(IcoPictures(Read("c.ico"))), DecodePeIcon}};
  int failures = 0;
  for (const Format& f : formats) {
    for (std::size_t at = 0; at < f.bytes.size(); ++at)
      for (char v : {'\x00', '\x80', '\xFF'}) {
        std::string bytes = f.bytes;
        bytes[at] = v;
        DecodedImage d;
        const DecodeResult r = f.decode(bytes, d);
        const bool sound = r.ok ? r.message.empty() && d.width > 0 && d.height > 0 &&
                                      d.rgb.size() == static_cast<std::size_t>(d.width) * d.height * 3 &&
                                      ImageSizeOk(d.width, d.height)
                                : !r.message.empty();
        if (!sound && ++failures < 5) ADD_FAILURE() << "byte " << at << " of a " << f.bytes.size() << "-byte file";
      }
  }
  EXPECT_EQ(failures, 0);
}

TEST_F(Images, HugeHeadersRunsAndIndicesAreRefused) {
  NEEDS_IMAGEMAGICK();
  const std::vector<uint32_t> two = {0x000000, 0xFFFFFF};
  DecodedImage d;
  // 100,000 × 100,000 pixels claimed by a small file: refused before allocating.
  DecodeResult r = DecodeBmp(Bmp(100000, 100000, 24, 0, {}, std::string(64, '\0')), d);
  EXPECT_EQ(r.message, ImageTooLargeMessage());
  r = DecodeBmp(Bmp(60000, 60000, 1, 0, two, std::string(64, '\0')), d);
  EXPECT_EQ(r.message, ImageTooLargeMessage());
  std::string png = Read("pattern.png");
  png.replace(16, 8, std::string("\x00\x01\x86\xA0\x00\x01\x86\xA0", 8));  // 100000 × 100000
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
  png.replace(29, 4, std::string{char(crc >> 24), char(crc >> 16 & 255), char(crc >> 8 & 255), char(crc & 255)});
  EXPECT_EQ(DecodePng(png, d).message, ImageTooLargeMessage());
  Convert(Path("pattern.png") + " -alpha off " + Path("huge.jpg"));
  std::string jpeg = Read("huge.jpg");
  const std::size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  jpeg.replace(sof + 5, 4, std::string("\xFD\xE8\xFD\xE8", 4));  // 65000 × 65000
  EXPECT_EQ(DecodeJpeg(jpeg, d).message, ImageTooLargeMessage());
  // A palette index past the palette, plain and in a run.
  r = DecodeBmp(Bmp(4, 1, 8, 0, two, std::string("\x00\x01\x05\x00", 4)), d);
  EXPECT_EQ(r.message, std::string("パレットの範囲を超える色があります。"_sj));
  r = DecodeBmp(Bmp(4, 1, 8, 1, two, std::string("\x04\x07\x00\x01", 4)), d);
  EXPECT_EQ(r.message, std::string("パレットの範囲を超える色があります。"_sj));
  // RLE writing below the last row, running past its data, never ending.
  for (const std::string& bits :
       {std::string("\x02\x01\x00\x00\x02\x01\x00\x00\x02\x01", 10), std::string("\x00\x06\x01\x01", 4),
        std::string("\x02\x01", 2), std::string("\x00\x02\x00\x09\x02\x01\x00\x01", 8)}) {
    r = DecodeBmp(Bmp(2, 1, 8, 1, two, bits), d);
    EXPECT_EQ(r.message, BrokenImageMessage()) << bits.size();
  }
  // Rows past the end of the file, an offset past it, a bad header size, a bad depth.
  EXPECT_FALSE(DecodeBmp(Bmp(64, 64, 24, 0, {}, std::string(100, '\0')), d).ok);
  std::string bmp = Bmp(2, 2, 24, 0, {}, std::string(16, '\0'));
  bmp.replace(10, 4, Le32(0xFFFFFF00));
  EXPECT_FALSE(DecodeBmp(bmp, d).ok);
  bmp = Bmp(2, 2, 24, 0, {}, std::string(16, '\0'));
  bmp.replace(14, 4, Le32(7));
  EXPECT_FALSE(DecodeBmp(bmp, d).ok);
  bmp = Bmp(2, 2, 24, 0, {}, std::string(16, '\0'));
  bmp.replace(28, 2, Le16(13));
  EXPECT_FALSE(DecodeBmp(bmp, d).ok);
  // An ICO entry pointing past the file.
  std::string ico = Read("cut.ico");
  ico.replace(6 + 12, 4, Le32(0x7FFFFFFF));
  EXPECT_FALSE(DecodeIco(ico, d).ok);
  // An ICO whose one entry's own header claims 100,000 × 100,000 pixels.
  const std::string dib = Bmp(100000, 200000, 24, 0, {}, std::string(64, '\0')).substr(14);
  const std::string oneEntry =
      Le16(0) + Le16(1) + Le16(1) + std::string(8, '\0') + Le32(static_cast<uint32_t>(dib.size())) + Le32(22) + dib;
  EXPECT_EQ(DecodeIco(oneEntry, d).message, ImageTooLargeMessage());
  EXPECT_EQ(DecodePeIcon(PeWithIcons({dib}), d).message, ImageTooLargeMessage());
}

TEST_F(Images, LoadImageMessages) {
  NEEDS_IMAGEMAGICK();
  TfrmMoru window;  // a name without an extension is looked up among its objects
  FakeHost host;
  Interp in{{.host = host}};
  Convert(Path("pattern.png") + " -alpha off " + Path("ok.bmp"));
  Write("bad.png", "not a picture");
  const std::string ok = Path("ok.bmp");
  EXPECT_EQ(LoadImage(ok).size(), QSize(37, 23));
  struct Row {
    std::string name;
    std::string message;
  };
  const std::vector<Row> rows = {
      {Path("none.bmp"), "画像ファイル\""_sj + Path("none.bmp") + "\"が読込めません。"_sj},
      {Path("bad.png"), "画像ファイル\""_sj + Path("bad.png") + "\"が読込めません。画像の形式が正しくありません。"_sj},
      {Path("x.pic"), "\""_sj + Path("x.pic") + "\"が読込めません。未対応のファイル形式です。"_sj},
  };
  for (const Row& r : rows) {
    try {
      LoadImage(in, r.name);
      ADD_FAILURE() << r.name;
    } catch (const EMoru& e) {
      EXPECT_NE(e.message().find(r.message), std::string::npos) << e.message();
    }
  }
  EXPECT_TRUE(LoadImage(in, "名前だけ"_sj).isNull());  // no object of that name
}

}  // namespace
}  // namespace moruka
