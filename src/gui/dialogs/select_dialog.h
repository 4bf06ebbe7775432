// TfrmSelectDialog: the list choice of どれか尋ねる and リストから選択.
//
// A label at (8,8), the list (265 × 169), the answer field and
// a panel with OK and キャンセル(&C) (81 × 25, 96 apart), laid out around the
// label when shown. Clicking an item copies it into the answer field,
// double-clicking also presses OK; in the list Enter is OK, Escape cancels
// and a typed character selects the first item starting with it. Cancelling
// empties the answer field.
#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>

#include "gui/dialogs/dialog_layout.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace moruka {

class TfrmSelectDialog : public QDialog {
 public:
  explicit TfrmSelectDialog(QWidget* parent = nullptr);

  // Shows the dialog until it closes; false when cancelled.
  bool Run(const QString& caption, const QString& message, const QStringList& choices, const QString& initial,
           bool editable, const DialogStyle& style, QString& answer);
  void Arrange(const QString& caption);
  bool Cancelled() const { return cancelled_; }

  QLabel* Label1() const { return label_; }
  QListWidget* ListBox() const { return list_; }
  QLineEdit* EditResult() const { return edit_; }
  QWidget* panel() const { return panel_; }
  QPushButton* btnOk() const { return btn_ok_; }
  QPushButton* btnCancel() const { return btn_cancel_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Ok();
  void Cancel();

  QLabel* label_;
  QListWidget* list_;
  QLineEdit* edit_;
  QWidget* panel_;
  QPushButton* btn_ok_;
  QPushButton* btn_cancel_;
  bool cancelled_ = true;
};

}  // namespace moruka
