// Where a drawing word draws: the picture behind an object argument.
//
// イメージ objects draw on their picture, フォーム objects (母艦 too) on
// their drawing image "img". リスト, グリッド, ラベル and アニメ are Qt
// widgets that cannot be painted from outside: they get a transparent
// overlay, kept with the control, that holds what scripts draw on them.
// After drawing, `Changed()` repaints the owner.
#pragma once
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <string>

namespace moruka {

class Interp;
struct TObjNode;

struct DrawTarget {
  QImage* image = nullptr;    // the picture drawn on; null when the kind has none
  QPointer<QWidget> owner;    // repainted after drawing
  QPointer<QWidget> control;  // the object's control (座標色取得 reads it as rendered)
  bool overlay = false;       // the picture is an overlay over a Qt widget
  void Changed() const;
};

// The picture of an イメージ (made the control's size, white, when it has
// none yet) or the drawing image of a フォーム. Unknown name:
// "オブジェクト"%s"は、作成されていません。"; another kind:
// ""%s"は、イメージではありません。". `name` is the object's name as written.
DrawTarget ImageTarget(Interp& in, const std::string& name);

// The same for an object record already found (never raises; null image for
// kinds without a picture).
DrawTarget PictureOf(TObjNode& node);

// The drawing surface of any object: ImageTarget's, or the overlay of a
// リスト, グリッド, ラベル or アニメ; null image for the other kinds. Unknown
// name: "オブジェクト"%s"は、作成されていません。".
DrawTarget ObjectCanvas(Interp& in, const std::string& name);

// ObjectCanvas of an object record already found (never raises).
DrawTarget CanvasOf(TObjNode& node);

// The drawing image of 母艦.
DrawTarget MainTarget();

}  // namespace moruka
