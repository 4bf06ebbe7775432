// The input box: layout around its prompt, OK and cancel.
#include "gui/dialogs/input_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace moruka {

namespace {
constexpr int kMargin = 8;
constexpr int kButtonStep = 88;
constexpr int kEditWidth = 281;
constexpr int kMinClientWidth = 300;
}  // namespace

// The prompt is plain text, so any markup characters in it show literally.
TfrmInputBox::TfrmInputBox(QWidget* parent) : QDialog(parent) {
  lbl_msg_ = new QLabel(this);
  lbl_msg_->setTextFormat(Qt::PlainText);
  lbl_msg_->move(kMargin, kMargin);
  edt_input_ = new QLineEdit(this);
  edt_input_->setGeometry(kMargin, 32, kEditWidth, edt_input_->sizeHint().height());
  const OkCancelPanel buttons = NewOkCancelPanel(this, kButtonStep);
  panel_ = buttons.panel;
  btn_ok_ = buttons.ok;
  btn_cancel_ = buttons.cancel;
  // Making OK the default lets Enter in the edit press it.
  btn_ok_->setDefault(true);
  // Only OK clears cancelled_; Escape, the close icon and キャンセル leave the true that Run set.
  connect(btn_ok_, &QPushButton::clicked, this, [this] {
    cancelled_ = false;
    accept();
  });
  connect(btn_cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Enter in the edit is OK (the default button); Escape rejects.
}

// Example: a label at (8,8) of 150 × 16 gives client width max(166, 300) = 300, and the edit at y
// 32, 284 wide. A 22-high edit puts the panel at y 62 and x (300 − 169)/2 = 65, and the client at
// 300 × 95.
void TfrmInputBox::Arrange(const QString& caption) {
  setWindowTitle(caption);
  lbl_msg_->adjustSize();
  const QRect label = lbl_msg_->geometry();
  const int client_width = std::max(label.width() + 2 * label.x(), kMinClientWidth);
  edt_input_->setGeometry(label.x(), label.bottom() + 1 + label.y(), client_width - 2 * label.x(),
                          edt_input_->height());
  const int panel_top = edt_input_->geometry().bottom() + 1 + label.y();
  panel_->move((client_width - panel_->width()) / 2, panel_top);
  FixAndCentre(*this, QSize(client_width, panel_top + panel_->height() + label.y()));
}

// The style is applied before Arrange measures, and the edit height is reset to its size hint for
// the new font. A cancel clears the edit, so the answer comes back empty.
bool TfrmInputBox::Run(const QString& caption, const QString& prompt, const QString& initial, const DialogStyle& style,
                       QString& answer) {
  ApplyStyle(*lbl_msg_, style);
  ApplyStyle(*edt_input_, style);
  ApplyInputMethod(*edt_input_, style);
  edt_input_->resize(edt_input_->width(), edt_input_->sizeHint().height());
  lbl_msg_->setText(prompt);
  edt_input_->setText(initial);
  edt_input_->selectAll();
  Arrange(caption);
  cancelled_ = true;
  edt_input_->setFocus();
  exec();
  if (cancelled_) edt_input_->clear();
  answer = edt_input_->text();
  return !cancelled_;
}

}  // namespace moruka
