// LoadImage: a picture by name, as the drawing and image words take it.
//
// A name with an extension is a file found by the file words' search order
// and decoded by its lower-cased extension (.bmp, .ico, .jpg/.jpeg, .png,
// .exe); "クリップボード" is the clipboard's picture; a name without an
// extension names a GUI object, found through the lookup the object model
// sets. Failures raise the runtime's messages.
#pragma once
#include <QImage>
#include <string>

namespace moruka {

class Interp;
struct DecodedImage;

// The picture a name stands for (RGB, no alpha). Raises "画像ファイル"%s"が
// 読込めません。" (with the reason when the file opened but did not decode)
// or, for an extension no decoder knows, ""%s"が読込めません。未対応のファイル
// 形式です。". A name without an extension is a picture object (an image's
// or a form's picture; another kind raises), else the empty picture.
QImage LoadImage(Interp& in, const std::string& sjisName);
// The same for a file path alone (no search, no objects).
QImage LoadImage(const std::string& sjisPath);

// A decoded picture as a 24-bit QImage.
QImage PictureFromDecoded(const DecodedImage& d);

}  // namespace moruka
