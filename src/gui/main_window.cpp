// Main window: placement, the backing image for text output, the close hook.
#include "gui/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace moruka {

namespace {
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 400;
TfrmMoru* g_instance = nullptr;
}  // namespace

TfrmMoru* TfrmMoru::Instance() { return g_instance; }

TfrmMoru::~TfrmMoru() {
  if (g_instance == this) g_instance = nullptr;
}

void TfrmMoru::ClearCanvas(const QColor& colour) {
  canvas_ = QImage(size(), QImage::Format_RGB32);
  canvas_.fill(colour);
  update();
}

TfrmMoru::TfrmMoru(QWidget* parent) : QWidget(parent), app_title_(QStringLiteral("もるか")) {
  setWindowTitle(app_title_);
  resize(kClientWidth, kClientHeight);
  // Centred on the work area, from its right and bottom edges (exclusive).
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect work = screen->availableGeometry();
    move((work.x() + work.width() - width()) / 2, (work.y() + work.height() - height()) / 2);
  }
  canvas_ = QImage(size(), QImage::Format_RGB32);
  canvas_.fill(Qt::white);
  setVisible(false);
  if (!g_instance) g_instance = this;
}

bool TfrmMoru::SaveSnapshot(const QString& png) {
  return grab().save(png, "PNG");
}

void TfrmMoru::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.drawImage(0, 0, canvas_);
}

void TfrmMoru::resizeEvent(QResizeEvent* event) {
  // Grow the backing image so drawing never falls off it; keep what is there.
  QSize need = canvas_.size().expandedTo(size());
  if (need != canvas_.size()) {
    QImage bigger(need, QImage::Format_RGB32);
    bigger.fill(Qt::white);
    QPainter(&bigger).drawImage(0, 0, canvas_);
    canvas_ = bigger;
  }
  QWidget::resizeEvent(event);
}

void TfrmMoru::closeEvent(QCloseEvent* event) {
  if (close_hook_ && !close_hook_()) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace moruka
