// Message dialog: cutting the text to the screen and sizing around it.
#include "gui/dialogs/message_dialog.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <algorithm>

#include "gui/dialogs/dialog_layout.h"

namespace moruka {

namespace {

// The label's x and y are reused by Arrange as the other margins: label.y() is the gap under the
// label and under the button, and label.x() is the right margin.
constexpr int kMargin = 8;  // the label's left and top
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kMinClientWidth = 100;

// Lines as a list of lines counts them: a final line break ends the last line
// and does not start another.
QStringList Lines(const QString& text) {
  // Only CR LF splits; a lone LF stays inside a line. "a\r\nb\r\n" splits to ["a","b",""], and
  // dropping the empty last entry counts 2 lines.
  QStringList lines = text.split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace

TfrmMsgBox::TfrmMsgBox(QWidget* parent) : QDialog(parent) {
  lbl_msg_ = new QLabel(this);
  lbl_msg_->setTextFormat(Qt::PlainText);
  lbl_msg_->setContentsMargins(0, 0, 0, 0);
  lbl_msg_->move(kMargin, kMargin);
  btn_ok_ = new QPushButton(QStringLiteral("&OK"), this);
  btn_ok_->resize(kButtonWidth, kButtonHeight);
  btn_ok_->setDefault(true);
  connect(btn_ok_, &QPushButton::clicked, this, &QDialog::accept);
  // The limit is fixed once at construction: 70% of the screen height, e.g. 1080 gives 756.
  height_limit_ = static_cast<int>(0.7 * ScreenRect().height());
}

void TfrmMsgBox::SetTextFont(const QFont& font) { lbl_msg_->setFont(font); }

void TfrmMsgBox::SetMessage(const QString& text) {
  // Lines are counted at 1.2 times the font height, e.g. 15 gives 18.
  const int line_height = static_cast<int>(1.2 * QFontMetrics(lbl_msg_->font()).height());
  QStringList lines = Lines(text);
  QString shown = text;
  // The text is cut only when lines × line height exceeds the limit; qint64 keeps the product from
  // overflowing. At 756 / 18 the first 42 lines are kept, then "...". The line_height > 0 test
  // guards the division.
  if (line_height > 0 && static_cast<qint64>(lines.size()) * line_height > height_limit_) {
    shown.clear();
    const qsizetype keep = height_limit_ / line_height;
    for (qsizetype i = 0; i < keep && i < lines.size(); ++i) shown += lines[i] + QStringLiteral("\r\n");
    shown += QStringLiteral("...");
  }
  // The label breaks lines on LF, so CR LF is turned into LF after the cut has been counted.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lbl_msg_->setText(shown);
  lbl_msg_->adjustSize();
}

void TfrmMsgBox::Arrange(const QString& caption) {
  setWindowTitle(caption);
  const QRect label = lbl_msg_->geometry();
  // The button sits under the label's bottom plus a gap equal to the label's top, but never below
  // the height limit.
  const int button_top = std::min(label.y() + label.height() + label.y(), height_limit_);
  const int client_height = button_top + kButtonHeight + label.y();
  // The client width is the label plus both margins, and at least 100.
  const int client_width = std::max(label.width() + 2 * label.x(), kMinClientWidth);
  btn_ok_->move((client_width - kButtonWidth) / 2, button_top);
  FixAndCentre(*this, QSize(client_width, client_height));
}

}  // namespace moruka
