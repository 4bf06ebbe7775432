// Which picture an image word acts on: an イメージ object's picture, or the
// drawing image of a フォーム object (母艦's included). One place resolves
// the name a script wrote, so every image word reports the same errors and
// the resolution can be swapped for the drawing words' as a whole.
#pragma once
#include <QImage>
#include <string>

namespace moruka {

class Interp;
struct TObjNode;

// The picture an object holds, or nullptr for kinds without one.
QImage* PictureOf(TObjNode& node);
// Repaints the object after its picture changed.
void PictureChanged(TObjNode& node);

// The object named `name` (as written, already unquoted) whose picture a word
// changes: "オブジェクト"%s"は、作成されていません。" when there is none,
// ""%s"は、イメージではありません。" for another kind.
TObjNode& ImageTarget(Interp& in, const std::string& name);

// A blank (white, 32-bit) picture of an object's size, for words that work
// on an empty picture; raises the image-size message past the picture caps.
QImage BlankOfObjectSize(TObjNode& node);

// LoadImage's view of objects: a copy of an image's or a form's picture;
// false when no object has the name; raises for an object of another kind.
bool PictureOfObject(Interp& in, const std::string& name, QImage& out);

}  // namespace moruka
