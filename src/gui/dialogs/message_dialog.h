// TfrmMsgBox: the plain message dialog of 言う.
//
// A label at (8,8) and an OK button of 75 × 25 below it; the window takes the
// size of the label. A text taller than 70% of the screen is cut to the lines
// that fit, followed by "...". The text arrives with CR LF line breaks, its
// tabs already expanded.
#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace moruka {

class TfrmMsgBox : public QDialog {
 public:
  explicit TfrmMsgBox(QWidget* parent = nullptr);

  // The label's font (the dialog text style); set it before SetMessage.
  void SetTextFont(const QFont& font);
  // Puts the text into the label, cut to the height limit.
  void SetMessage(const QString& text);
  // Lays the window out around the label and centres it on the screen.
  void Arrange(const QString& caption);

  QLabel* lblMsg() const { return lbl_msg_; }
  QPushButton* btnOk() const { return btn_ok_; }
  int HeightLimit() const { return height_limit_; }

 private:
  QLabel* lbl_msg_;
  QPushButton* btn_ok_;
  int height_limit_ = 0;
};

}  // namespace moruka
