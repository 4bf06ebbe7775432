// The alignment manager of レイアウト.
#include "gui/objects/layout.h"

#include <QEvent>
#include <QScrollArea>
#include <QTabWidget>

#include "base/sjis_literal.h"
#include "core/word_api.h"
#include "gui/host/main_window.h"

namespace moruka {

namespace {

// Each aligned child carries its レイアウト text in this widget property, and Relayout finds children
// by it; なし is stored as an empty string, which matches no entry of kOrder, so such a child is
// left where it is.
const char* const kAlignProperty = "moruka_align";
// The order of the passes in Relayout: every top child takes its strip before any bottom one, and
// so on, and 全体 gets whatever rectangle is left after the four edges.
const char* const kOrder[] = {"上"_sj, "下"_sj, "左"_sj, "右"_sj, "全体"_sj};

class LayoutWatcher : public QObject {
 public:
  // Returns false so the resize still reaches the container itself; the children are then placed
  // again against the new size.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Resize) {
      if (auto* w = qobject_cast<QWidget*>(watched)) Relayout(w);
    }
    return false;
  }
};

// One watcher, created on first use, serves every container, so installing it costs no allocation
// per object.
LayoutWatcher& Watcher() {
  static LayoutWatcher watcher;
  return watcher;
}

}  // namespace

void SetLayout(TObjNode& node, const std::string& how) {
  bool known = how == "なし"_sj;
  for (const char* o : kOrder) known = known || how == o;
  if (!known) RaisePlain("レイアウトは、上下左右なし全体から指定してください。"_sj);
  node.Layout = how;
  QWidget* w = node.Control.data();
  // Top-level windows are never aligned; for them only node.Layout keeps the value.
  if (!w || w->isWindow()) return;
  w->setProperty(kAlignProperty, QString::fromLatin1(how == "なし"_sj ? std::string() : how));
  if (QWidget* parent = w->parentWidget()) {
    // Removing before installing leaves the shared filter installed only once, however often レイアウト
    // is set on children of the same parent.
    parent->removeEventFilter(&Watcher());
    parent->installEventFilter(&Watcher());
    Relayout(parent);
  }
}

void Relayout(QWidget* container) {
  if (!container) return;
  // free shrinks as each edge child is placed. Example: a 300x200 container, a 上 child 30 high
  // gets (0,0,300,30) and free starts at y=30; a 下 child 20 high then gets top 199+1-20=180 and
  // free ends at y=179.
  QRect free = container->rect();
  for (const char* how : kOrder) {
    const QString key = QString::fromLatin1(how);
    for (QObject* child : container->children()) {
      auto* w = qobject_cast<QWidget*>(child);
      // Within one pass, children are taken in the container's child order.
      if (!w || w->isWindow() || w->property(kAlignProperty).toString() != key) continue;
      QRect r = free;
      if (key == QString::fromLatin1("上"_sj)) {
        r.setHeight(w->height());
        free.setTop(free.top() + w->height());
      } else if (key == QString::fromLatin1("下"_sj)) {
        r.setTop(free.bottom() + 1 - w->height());
        free.setBottom(free.bottom() - w->height());
      } else if (key == QString::fromLatin1("左"_sj)) {
        r.setWidth(w->width());
        free.setLeft(free.left() + w->width());
      } else if (key == QString::fromLatin1("右"_sj)) {
        r.setLeft(free.right() + 1 - w->width());
        free.setRight(free.right() - w->width());
      }
      // Edge children keep their own thickness and are stretched along the edge; a 全体 child gets
      // the whole remaining rectangle.
      w->setGeometry(r);
    }
  }
}

QWidget* ContainerClient(TObjNode& node) {
  QWidget* w = node.Control.data();
  if (!w) return nullptr;
  // The caller must make sure Kind matches the control's real class, because these casts are
  // static and unchecked.
  if (node.Kind == okScroll) return static_cast<QScrollArea*>(w)->widget();
  if (node.Kind == okTabPage) return static_cast<QTabWidget*>(w)->currentWidget();
  if (w == TfrmMoru::Instance()) return TfrmMoru::Instance()->Client();
  return w;
}

}  // namespace moruka
