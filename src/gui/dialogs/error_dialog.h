// TfrmError: the error dialog with the whole error log.
//
// Fixed client area 514 × 159: the log in a read-only memo, and the buttons
// デバッグする (only in debug mode), 実行を続ける and 終了. Closing the window
// counts as 終了. Created once and reused; every Run starts afresh.
#pragma once
#include <QDialog>
#include <QString>

#include "core/host.h"

class QPlainTextEdit;
class QPushButton;

namespace moruka {

class TfrmError : public QDialog {
 public:
  explicit TfrmError(QWidget* parent = nullptr);

  // Places the dialog in the middle of the owner's window.
  void CentreOver(const QWidget& owner);
  // Shows the log modally and returns the button chosen.
  ErrorChoice Run(const QString& log, bool debug_mode);

  QPlainTextEdit* memMsg() const { return mem_msg_; }
  QPushButton* btnDebug() const { return btn_debug_; }
  QPushButton* btnOk() const { return btn_ok_; }
  QPushButton* btnCancel() const { return btn_cancel_; }

 private:
  QPlainTextEdit* mem_msg_;
  QPushButton* btn_debug_;
  QPushButton* btn_ok_;
  QPushButton* btn_cancel_;
};

}  // namespace moruka
