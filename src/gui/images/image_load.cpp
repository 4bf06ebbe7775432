// Loading pictures by name: files by extension, the clipboard, objects.
#include "gui/images/image_load.h"

#include <QClipboard>
#include <QGuiApplication>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/errors.h"
#include "core/word_api.h"
#include "gui/images/image_decode.h"
#include "gui/images/image_plugins.h"
#include "gui/images/image_target.h"
#include "gui/images/picture_memory.h"
#include "packaging/bundle.h"
#include "platform/paths.h"
#include "words/files/file_paths.h"

namespace moruka {

namespace {

using Decoder = DecodeResult (*)(std::string_view, DecodedImage&);

Decoder DecoderFor(const std::string& ext) {
  if (ext == ".bmp") return DecodeBmp;
  if (ext == ".ico") return DecodeIco;
  if (ext == ".jpg" || ext == ".jpeg") return DecodeJpeg;
  if (ext == ".png") return DecodePng;
  if (ext == ".exe") return DecodePeIcon;
  return nullptr;
}

}  // namespace

QImage PictureFromDecoded(const DecodedImage& d) {
  QImage image = NewPicture(QSize(d.width, d.height), QImage::Format_RGB888);
  for (int y = 0; y < d.height; ++y)
    std::copy_n(&d.rgb[static_cast<std::size_t>(y) * d.width * 3], static_cast<std::size_t>(d.width) * 3,
                image.scanLine(y));
  return image;
}

namespace {

// The plug-ins packed into the run's bundle (any "*.spi"), extracted and
// offered before the plug-ins are first loaded.
void OfferPackedPlugins(Interp& in) {
  if (ImagePluginsLoaded() || !BundleOf(in).BundleReader) return;
  std::vector<std::string> files;
  for (const std::string& name : BundleOf(in).BundleReader->Names())
    if (AsciiLower(CutExtension(name)) == ".spi") files.push_back(NativePath(PackedFilePath(in, name)));
  OfferCarriedImagePlugins(files);
}

// Decodes `path` (CP932); `shown` is the name in the messages. `in`, when
// given, is the run whose bundle may carry plug-ins.
QImage DecodeFile(const std::string& path, const std::string& shown, Interp* in = nullptr) {
  const std::string extension = CutExtension(path);
  Decoder decode = DecoderFor(AsciiLower(extension));
  if (!decode && in) OfferPackedPlugins(*in);
  const bool plugin = !decode && ImagePluginSupports(extension);
  if (!decode && !plugin)
    RaiseError("\"%s\"が読込めません。"_sj + std::string("未対応のファイル形式です。"_sj), {shown});
  std::string bytes;
  if (!ReadWholeFile(NativePath(path), bytes)) RaiseError("画像ファイル\"%s\"が読込めません。"_sj, {shown});
  DecodedImage image;
  if (plugin) {
    const DecodeResult r = DecodeWithImagePlugins(bytes, image);
    if (!r.ok) RaiseError("\"%s\"が読込めません。"_sj + r.message, {shown});
  } else if (const DecodeResult r = decode(bytes, image); !r.ok) {
    RaiseError("画像ファイル\"%s\"が読込めません。"_sj + r.message, {shown});
  }
  return PictureFromDecoded(image);
}

}  // namespace

QImage LoadImage(const std::string& sjisPath) { return DecodeFile(sjisPath, sjisPath); }

QImage LoadImage(Interp& in, const std::string& sjisName) {
  // A picture packed into the running executable is read from its extracted file.
  if (const std::string packed = PackedFilePath(in, sjisName); !packed.empty())
    return DecodeFile(packed, sjisName, &in);
  if (sjisName == "クリップボード"_sj) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QImage image = clipboard ? clipboard->image() : QImage();
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB888);
  }
  if (CutExtension(sjisName).empty()) {
    QImage image;
    if (PictureOfObject(in, ToHalfWidthText(sjisName), image)) return image;
    return QImage();
  }
  return DecodeFile(ResolveFilePath(in, sjisName), sjisName, &in);
}

}  // namespace moruka
