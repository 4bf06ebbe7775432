// TfrmInputBox: the input box of 尋ねる.
//
// A label at (8,8), an edit below it and a panel with OK and キャンセル(&C)
// (81 × 25, 88 apart), laid out around the label when shown. Enter in the
// edit is OK; Escape or closing the window cancels (the answer is empty).
#pragma once
#include <QDialog>
#include <QString>

#include "gui/dialogs/dialog_layout.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace moruka {

class TfrmInputBox : public QDialog {
 public:
  explicit TfrmInputBox(QWidget* parent = nullptr);

  // Shows the dialog until it closes; false when cancelled.
  bool Run(const QString& caption, const QString& prompt, const QString& initial, const DialogStyle& style,
           QString& answer);
  // Lays the window out around the label (done by Run).
  void Arrange(const QString& caption);
  bool Cancelled() const { return cancelled_; }

  QLabel* lblMsg() const { return lbl_msg_; }
  QLineEdit* edtInput() const { return edt_input_; }
  QWidget* panel() const { return panel_; }
  QPushButton* btnOk() const { return btn_ok_; }
  QPushButton* btnCancel() const { return btn_cancel_; }

 private:
  QLabel* lbl_msg_;
  QLineEdit* edt_input_;
  QWidget* panel_;
  QPushButton* btn_ok_;
  QPushButton* btn_cancel_;
  bool cancelled_ = true;
};

}  // namespace moruka
