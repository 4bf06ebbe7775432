// Screen, placement and text style shared by the dialog windows.
#include "gui/dialog_layout.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace moruka {

QRect ScreenRect() {
  QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen, a 1024x768 area at the origin is assumed.
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

void FixAndCentre(QWidget& window, QSize client, bool topAtLeastZero) {
  window.setFixedSize(client);
  const QRect screen = ScreenRect();
  // Centres the window by integer halves: a 1920-wide screen and a 400-wide client give x = 760.
  int x = screen.x() + (screen.width() - client.width()) / 2;
  int y = screen.y() + (screen.height() - client.height()) / 2;
  // Only the top is held on screen, and only when asked; x is left as computed.
  if (topAtLeastZero && y < screen.y()) y = screen.y();
  window.move(x, y);
}

void ApplyStyle(QWidget& widget, const DialogStyle& style) {
  widget.setFont(style.font);
  QPalette p = widget.palette();
  p.setColor(QPalette::WindowText, style.colour);
  p.setColor(QPalette::Text, style.colour);
  widget.setPalette(p);
}

QString ButtonText(const QString& text) {
  QString t = text;
  // Doubled ampersands make Qt show a literal "&" instead of taking the next letter as a mnemonic.
  t.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return t;
}

}  // namespace moruka
