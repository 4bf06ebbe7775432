// Drawing targets: object pictures, form images and the overlays of Qt widgets.
#include "gui/images/draw_target.h"

#include <QEvent>
#include <QPainter>
#include <new>

#include "base/sjis_literal.h"
#include "core/word_api.h"
#include "gui/host/main_window.h"
#include "gui/images/picture_memory.h"
#include "gui/objects/object_model.h"
#include "gui/objects/widgets.h"

namespace moruka {

namespace {

// A transparent picture over a control, following its size; mouse events
// pass through to the control.
class OverlayBox : public QWidget {
 public:
  // The overlay is a child of the control, so Qt deletes it with the control; the event filter
  // keeps its size following the control's, and raise() stacks it above the control's existing
  // children.
  explicit OverlayBox(QWidget* control) : QWidget(control) {
    setObjectName(QStringLiteral("moruka_overlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    control->installEventFilter(this);
    Follow();
    show();
    raise();
  }
  QImage picture;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) Follow();
    // A child added to the control later would stack above the overlay and hide what was drawn, so
    // the overlay is raised again.
    if (e->type() == QEvent::ChildAdded) raise();
    // Returning false lets the control handle every event as usual.
    return false;
  }
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, picture); }

 private:
  void Follow() {
    QWidget* control = parentWidget();
    setGeometry(0, 0, control->width(), control->height());
    // The picture only grows: expandedTo keeps its old size when the control shrinks, so drawing
    // outside a shrunk control is kept for when it grows again.
    QSize need = CappedSurface(control->size().expandedTo(picture.size()));
    if (need != picture.size()) {
      QImage bigger = TryNewPicture(need, QImage::Format_ARGB32_Premultiplied);
      if (bigger.isNull()) return;  // the old picture stays
      bigger.fill(Qt::transparent);
      // The old drawing is copied into the top-left of the larger picture; the new area starts
      // transparent.
      if (!picture.isNull()) QPainter(&bigger).drawImage(0, 0, picture);
      picture = bigger;
    }
  }
};

OverlayBox* OverlayOf(QWidget* control) {
  // Searches only direct children by the fixed object name, so each control gets at most one
  // overlay, made on first use.
  if (auto* o = control->findChild<OverlayBox*>(QStringLiteral("moruka_overlay"), Qt::FindDirectChildrenOnly)) return o;
  return new OverlayBox(control);
}

// Pictures are drawn on in 24 or 32 bits per pixel; one with a palette
// (which cannot be painted on) becomes 24-bit first.
void Paintable(QImage& image) {
  const QImage::Format f = image.format();
  if (image.isNull() || f == QImage::Format_RGB888 || f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
      f == QImage::Format_ARGB32_Premultiplied)
    return;
  image.convertTo(QImage::Format_RGB888);
}

}  // namespace

void DrawTarget::Changed() const {
  // `owner` is a QPointer, so a widget destroyed since the target was made is skipped rather than
  // touched.
  if (owner) owner->update();
}

DrawTarget MainTarget() {
  DrawTarget t;
  // A null canvas raises bad_alloc instead of handing back a target with a null image.
  if (MainForm().Canvas().isNull()) throw std::bad_alloc();  // its surface could not be had
  t.image = &MainForm().Canvas();
  t.owner = MainForm().Client();
  t.control = MainForm().Client();
  return t;
}

DrawTarget PictureOf(TObjNode& node) {
  DrawTarget t;
  QWidget* w = node.Control.data();
  // Without a control the target stays empty, with a null image and no control.
  if (!w) return t;
  t.control = w;
  // Object number 0 goes to MainTarget, which still sets image, owner and control.
  if (node.ObjNo == 0) return MainTarget();
  if (node.Kind == okImage) {
    auto* box = static_cast<ImageBox*>(w);
    // An image object without a picture gets a white one of its control's size; when that cannot
    // be made, bad_alloc is raised.
    if (box->Picture().isNull() && !box->ResizePicture(box->size(), Qt::white)) throw std::bad_alloc();
    Paintable(box->Picture());
    t.image = &box->Picture();
    t.owner = box;
  } else if (node.Kind == okForm) {
    // A form whose control is not a FormWindow leaves the image null, which ImageTarget reports as
    // not an image.
    if (auto* form = dynamic_cast<FormWindow*>(w)) {
      if (form->Image()->Picture().isNull() && !form->Image()->ResizePicture(form->size(), form->colour))
        throw std::bad_alloc();
      Paintable(form->Image()->Picture());
      t.image = &form->Image()->Picture();
      t.owner = form->Image();
    }
  }
  return t;
}

DrawTarget ImageTarget(Interp& in, const std::string& name) {
  TObjNode* node = GuiStateOf(in).FindObject(name);
  if (!node) RaiseError("オブジェクト\"%s\"は、作成されていません。"_sj, {name});
  if (node->Kind != okImage && node->Kind != okForm) RaiseError("\"%s\"は、イメージではありません。"_sj, {name});
  DrawTarget t = PictureOf(*node);
  // Reached when PictureOf found no picture, such as an object without a control.
  if (!t.image) RaiseError("\"%s\"は、イメージではありません。"_sj, {name});
  return t;
}

DrawTarget CanvasOf(TObjNode& node) {
  if (node.Kind == okImage || node.Kind == okForm) return PictureOf(node);
  DrawTarget t;
  QWidget* w = node.Control.data();
  // Kinds other than image, form, list, grid, label and anime, or objects without a control, get a
  // target with a null image.
  if (!w || (node.Kind != okList && node.Kind != okGrid && node.Kind != okLabel && node.Kind != okAnime)) return t;
  OverlayBox* o = OverlayOf(w);
  t.image = &o->picture;
  t.owner = o;
  t.control = w;
  t.overlay = true;
  return t;
}

// Unlike ImageTarget, this raises only for an unknown name; a kind without a surface comes back
// with a null image.
DrawTarget ObjectCanvas(Interp& in, const std::string& name) {
  TObjNode* node = GuiStateOf(in).FindObject(name);
  if (!node) RaiseError("オブジェクト\"%s\"は、作成されていません。"_sj, {name});
  return CanvasOf(*node);
}

}  // namespace moruka
