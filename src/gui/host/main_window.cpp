// Main window: placement, the backing image for text output, the close hook.
#include "gui/host/main_window.h"

#include <QActionEvent>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <new>

#include "gui/images/picture_memory.h"

namespace moruka {

namespace {
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 400;
TfrmMoru* g_instance = nullptr;

// The menu bar tells the window when its items change: its height follows
// them, and the client area keeps its size.
class ShipMenuBar : public QMenuBar {
 public:
  ShipMenuBar(TfrmMoru* ship) : QMenuBar(ship), ship_(ship) {}

 protected:
  // Items added in a row are fitted once, after them (a bar's size hint
  // lays out every item).
  void actionEvent(QActionEvent* e) override {
    QMenuBar::actionEvent(e);
    if (fitting_) return;
    fitting_ = true;
    QTimer::singleShot(0, this, [this] {
      fitting_ = false;
      ship_->FitMenuBar();
    });
  }

 private:
  TfrmMoru* ship_;
  bool fitting_ = false;
};

// The client area paints the window's image under the objects.
class ClientArea : public QWidget {
 public:
  ClientArea(TfrmMoru* ship) : QWidget(ship), ship_(ship) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (ship_->stretch)
      painter.drawImage(rect(), ship_->Canvas());
    else
      painter.drawImage(0, 0, ship_->Canvas());
  }

 private:
  TfrmMoru* ship_;
};
}  // namespace

TfrmMoru* TfrmMoru::Instance() { return g_instance; }

TfrmMoru::~TfrmMoru() {
  if (g_instance == this) g_instance = nullptr;
}

namespace {
// A drawing surface of at least `size` (capped), filled, with `old` drawn at
// its top left; null when the memory is not there.
QImage Surface(QSize size, const QColor& fill, const QImage& old = QImage()) {
  QImage surface = TryNewPicture(CappedSurface(size), QImage::Format_RGB32);
  if (surface.isNull()) return surface;
  surface.fill(fill);
  if (!old.isNull()) QPainter(&surface).drawImage(0, 0, old);
  return surface;
}
}  // namespace

void TfrmMoru::ClearCanvas(const QColor& colour) {
  // When a fresh surface cannot be had, the old one is cleared instead.
  if (QImage fresh = Surface(client_->size(), colour); !fresh.isNull())
    canvas_ = fresh;
  else
    canvas_.fill(colour);
  client_->update();
}

void TfrmMoru::SetCanvasPicture(const QImage& picture) {
  // White beyond the picture, so that drawing never falls off the image.
  QImage fresh = Surface(picture.size().expandedTo(client_->size()), Qt::white, picture);
  if (fresh.isNull()) throw std::bad_alloc();
  canvas_ = fresh;
  client_->update();
}

int TfrmMoru::MenuHeight() const { return menu_bar_ ? menu_height_ : 0; }

void TfrmMoru::FitMenuBar() {
  if (!menu_bar_) return;
  const int height = menu_bar_->actions().isEmpty() ? 0 : menu_bar_->sizeHint().height();
  if (height == menu_height_) return;
  const QSize client = client_->size();
  menu_height_ = height;
  ResizeClient(client);
}

void TfrmMoru::ResizeClient(QSize size) {
  resize(size.width(), size.height() + MenuHeight());
  LayOut();  // read back at once, whenever the window system confirms it
}

QMenuBar* TfrmMoru::MenuBar() {
  if (menu_bar_) return menu_bar_;
  menu_bar_ = new ShipMenuBar(this);
  menu_bar_->setNativeMenuBar(false);
  menu_height_ = 0;
  menu_bar_->show();
  return menu_bar_;
}

void TfrmMoru::RemoveMenuBar() {
  if (!menu_bar_) return;
  const QSize client = client_->size();
  delete menu_bar_;
  menu_bar_ = nullptr;
  menu_height_ = 0;
  ResizeClient(client);
}

TfrmMoru::TfrmMoru(QWidget* parent) : QWidget(parent), app_title_(QStringLiteral("もるか")) {
  setWindowTitle(app_title_);
  resize(kClientWidth, kClientHeight);
  // Centred on the work area, from its right and bottom edges (exclusive).
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect work = screen->availableGeometry();
    move((work.x() + work.width() - width()) / 2, (work.y() + work.height() - height()) / 2);
  }
  client_ = new ClientArea(this);
  client_->setGeometry(rect());
  client_->setMouseTracking(true);  // 母艦 reports moves without a button held
  canvas_ = Surface(size(), Qt::white);
  setVisible(false);
  if (!g_instance) g_instance = this;
}

bool TfrmMoru::SaveSnapshot(const QString& png) { return client_->grab().save(png, "PNG"); }

void TfrmMoru::resizeEvent(QResizeEvent* event) {
  LayOut();
  QWidget::resizeEvent(event);
}

// The menu bar on top, the client area below it; a hidden window gets its
// resize event only when shown, so the menu words lay it out directly too.
void TfrmMoru::LayOut() {
  const int top = MenuHeight();
  if (menu_bar_) menu_bar_->setGeometry(0, 0, width(), top);
  client_->setGeometry(0, top, width(), std::max(0, height() - top));
  // Grow the backing image so drawing never falls off it; keep what is there.
  // It stays as it is when a bigger one cannot be had.
  const QSize need = CappedSurface(canvas_.size().expandedTo(client_->size()));
  if (need != canvas_.size())
    if (QImage bigger = Surface(need, Qt::white, canvas_); !bigger.isNull()) canvas_ = bigger;
}

void TfrmMoru::closeEvent(QCloseEvent* event) {
  if (close_hook_ && !close_hook_()) {
    event->ignore();
    return;
  }
  event->accept();
  if (closed_hook_) closed_hook_();
}

}  // namespace moruka
