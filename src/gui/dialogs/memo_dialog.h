// TfrmMemoDialog: the memo editor of メモ記入.
//
// A memo filling the window with its own popup menu, and a bottom panel with
// a load and a save button (text files) and OK and キャンセル(&C). OK keeps
// the text; cancel empties it and counts as cancelled; closing the window
// keeps the text and does not count as cancelled.
#pragma once
#include <QDialog>
#include <QString>

#include "gui/dialogs/dialog_layout.h"

class QPlainTextEdit;
class QPushButton;

namespace moruka {

class TfrmMemoDialog : public QDialog {
 public:
  explicit TfrmMemoDialog(QWidget* parent = nullptr);

  // Shows it until it closes; false when cancelled. `answer` is the text.
  bool Run(const QString& text, const DialogStyle& style, QString& answer);

  QPlainTextEdit* memo() const { return memo_; }
  QPushButton* btnLoad() const { return btn_load_; }
  QPushButton* btnSave() const { return btn_save_; }
  QPushButton* btnOK() const { return btn_ok_; }
  QPushButton* btnCancel() const { return btn_cancel_; }

 private:
  void ShowMenu(const QPoint& at);
  void Load();
  void Save();

  QPlainTextEdit* memo_;
  QPushButton* btn_load_;
  QPushButton* btn_save_;
  QPushButton* btn_ok_;
  QPushButton* btn_cancel_;
  bool cancelled_ = false;
};

// The file filter "desc|pat|desc|pat" as Qt's name filters ("desc (pat)"),
// several patterns of one entry separated by ";" made " ".
QStringList NameFilters(const QString& filter);

}  // namespace moruka
