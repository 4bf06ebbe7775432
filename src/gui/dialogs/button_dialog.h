// TfrmSelectButton: the button choice of ボタンで選択 (and the security
// question's four answers).
//
// A label at (8,8) and one button per choice below it, side by side when
// they fit in 80 % of the main window's width, else stacked. Clicking a
// button answers its choice (the stored text, not the button's caption);
// closing the window otherwise cancels. A fresh window serves each use.
#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

#include "gui/dialogs/dialog_layout.h"

class QLabel;
class QPushButton;

namespace moruka {

class TfrmSelectButton : public QDialog {
 public:
  explicit TfrmSelectButton(QWidget* parent = nullptr);

  // Lays out the message and one button per choice (at most 50);
  // `mainClientWidth` decides between a row and a column.
  void Arrange(const QString& caption, const QString& message, const QStringList& choices, const DialogStyle& style,
               int mainClientWidth);
  // Shows it until it closes: the index of the chosen button, or -1 when
  // closed without a choice.
  int Run();

  QLabel* Label1() const { return label_; }
  const std::vector<QPushButton*>& Buttons() const { return buttons_; }

 private:
  QLabel* label_;
  std::vector<QPushButton*> buttons_;
  int chosen_ = -1;
};

}  // namespace moruka
