// What every dialog window shares: the screen it is centred on, the font and
// colour of its texts, and how a modal window is run.
//
// Dialog texts are plain text (never rich text); buttons keep their
// mnemonics, so a choice shown on a button has its "&" doubled.
#pragma once
#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QDialog;
class QPushButton;
class QWidget;

namespace moruka {

// The dialog text style: the font and colour of labels, edits and lists.
struct DialogStyle {
  QFont font;
  QColor colour = Qt::black;
  // ダイアログIMEの状態 1–4: the edit fields take the input method; else not.
  bool inputMethod = false;
};

// The primary screen's geometry (1024 × 768 when there is none).
QRect ScreenRect();
// Sizes the window to a fixed client size and centres it on the screen,
// from (screen size − window size) div 2; `topAtLeastZero` keeps it on the screen.
void FixAndCentre(QWidget& window, QSize client, bool topAtLeastZero = false);
// The input-method state of the style on an edit field.
void ApplyInputMethod(QWidget& edit, const DialogStyle& style);
// The style on a widget (font and text colour).
void ApplyStyle(QWidget& widget, const DialogStyle& style);
// The panel of the input and list dialogs: "&OK" and "キャンセル(&C)",
// 81 × 25 each, their left edges `step` apart.
struct OkCancelPanel {
  QWidget* panel;
  QPushButton* ok;
  QPushButton* cancel;
};
OkCancelPanel NewOkCancelPanel(QWidget* parent, int step);
// A text shown on a button as it is: "&" doubled.
QString ButtonText(const QString& text);

}  // namespace moruka
