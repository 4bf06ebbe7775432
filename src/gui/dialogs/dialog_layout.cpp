// Screen, placement and text style shared by the dialog windows.
#include "gui/dialogs/dialog_layout.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace moruka {

// Without a primary screen, dialogs are centred on a 1024 × 768 area at the origin.
QRect ScreenRect() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// The fixed size stops resizing. Example: a 1920 × 1080 screen at (0,0) and a 400 × 300 client
// give (760,390). With topAtLeastZero, a 900-high client on a 768-high screen has y = −66 raised
// to 0.
void FixAndCentre(QWidget& window, QSize client, bool topAtLeastZero) {
  window.setFixedSize(client);
  const QRect screen = ScreenRect();
  int x = screen.x() + (screen.width() - client.width()) / 2;
  int y = screen.y() + (screen.height() - client.height()) / 2;
  if (topAtLeastZero && y < screen.y()) y = screen.y();
  window.move(x, y);
}

void ApplyInputMethod(QWidget& edit, const DialogStyle& style) {
  edit.setAttribute(Qt::WA_InputMethodEnabled, style.inputMethod);
}

void ApplyStyle(QWidget& widget, const DialogStyle& style) {
  widget.setFont(style.font);
  QPalette p = widget.palette();
  p.setColor(QPalette::WindowText, style.colour);
  p.setColor(QPalette::Text, style.colour);
  widget.setPalette(p);
}

// The panel is step + 81 wide. With step 88 it is 169 wide, with cancel at x 88, leaving a 7-pixel
// gap between the buttons.
OkCancelPanel NewOkCancelPanel(QWidget* parent, int step) {
  constexpr int kWidth = 81, kHeight = 25;
  OkCancelPanel p;
  p.panel = new QWidget(parent);
  p.panel->resize(step + kWidth, kHeight);
  p.ok = new QPushButton(QStringLiteral("&OK"), p.panel);
  p.ok->setGeometry(0, 0, kWidth, kHeight);
  p.cancel = new QPushButton(QStringLiteral("キャンセル(&C)"), p.panel);
  p.cancel->setGeometry(step, 0, kWidth, kHeight);
  return p;
}

// Example: "A&B" becomes "A&&B", which the button shows as "A&B" instead of underlining B.
QString ButtonText(const QString& text) {
  QString t = text;
  t.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return t;
}

}  // namespace moruka
