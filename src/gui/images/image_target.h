// Which picture an image-processing word acts on: an イメージ object's
// picture, or the drawing image of a フォーム object (母艦's included), as it
// is held (a palette picture stays one, so 画像ビット数変更 and イメージ保存
// keep its depth; the drawing words' targets in draw_target.h make pictures
// paintable instead). One place resolves the name a script wrote, so every
// image word reports the same errors.
#pragma once
#include <QImage>
#include <string>

namespace moruka {

class Interp;
struct TObjNode;

// The picture an object holds, or nullptr for kinds without one.
QImage* HeldPicture(TObjNode& node);
// Repaints the object after its picture changed.
void PictureChanged(TObjNode& node);

// The object named `name` (as written, already unquoted) whose picture a word
// changes: "オブジェクト"%s"は、作成されていません。" when there is none,
// ""%s"は、イメージではありません。" for another kind.
TObjNode& ImageObject(Interp& in, const std::string& name);

// A blank (white, 32-bit) picture of an object's size, for words that work
// on an empty picture; raises the image-size message past the picture caps.
QImage BlankOfObjectSize(TObjNode& node);

// LoadImage's view of objects: a copy of an image's or a form's picture;
// false when no object has the name; raises for an object of another kind.
bool PictureOfObject(Interp& in, const std::string& name, QImage& out);

}  // namespace moruka
