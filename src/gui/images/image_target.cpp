// Resolving the image object a picture word names.
#include "gui/images/image_target.h"

#include "base/sjis_literal.h"
#include "core/errors.h"
#include "gui/host/main_window.h"
#include "gui/images/image_decode.h"
#include "gui/images/picture_memory.h"
#include "gui/objects/object_model.h"
#include "gui/objects/widgets.h"

namespace moruka {

namespace {

// An image object's widget must itself be an ImageBox; any other node whose widget is a FormWindow
// gives the form's image; anything else gives nullptr.
ImageBox* BoxOf(TObjNode& node) {
  QWidget* w = node.Control.data();
  if (node.Kind == okImage) return dynamic_cast<ImageBox*>(w);
  if (auto* form = dynamic_cast<FormWindow*>(w)) return form->Image();
  return nullptr;
}

}  // namespace

// The box's picture is tried first, then a TfrmMoru's canvas; the pointer refers into the widget
// and is valid only while it lives.
QImage* HeldPicture(TObjNode& node) {
  if (ImageBox* box = BoxOf(node)) return &box->Picture();
  if (auto* ship = dynamic_cast<TfrmMoru*>(node.Control.data())) return &ship->Canvas();
  return nullptr;
}

// Without a box the widget itself is repainted; a node with no widget is left alone.
void PictureChanged(TObjNode& node) {
  if (ImageBox* box = BoxOf(node))
    box->update();
  else if (QWidget* w = node.Control.data())
    w->update();
}

TObjNode& ImageObject(Interp& in, const std::string& name) {
  TObjNode& node = LiveObject(in, name);
  if (!HeldPicture(node)) RaiseError("\"%s\"は、イメージではありません。"_sj, {name});
  return node;
}

// A missing or empty widget gives the null picture without raising; otherwise the size is checked
// against the caps before anything is allocated.
QImage BlankOfObjectSize(TObjNode& node) {
  QWidget* w = node.Control.data();
  if (!w || w->width() < 1 || w->height() < 1) return QImage();
  if (!ImageSizeOk(w->width(), w->height())) RaiseError(ImageTooLargeMessage());
  QImage blank = NewPicture(w->size(), QImage::Format_RGB32);
  blank.fill(Qt::white);
  return blank;
}

bool PictureOfObject(Interp& in, const std::string& name, QImage& out) {
  // FindObject does not raise, so an unknown name returns false and the caller decides what that
  // means.
  TObjNode* node = GuiStateOf(in).FindObject(name);
  if (!node) return false;
  const QImage* picture = HeldPicture(*node);
  if (!picture) RaiseError("画像として、\"%s\"を読み込めません。"_sj, {name});
  out = picture->convertToFormat(QImage::Format_RGB888);
  return true;
}

}  // namespace moruka
