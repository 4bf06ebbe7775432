// Error dialog: fixed layout, three results.
#include "gui/dialogs/error_dialog.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>

namespace moruka {

namespace {

// exec() results; a rejected dialog (close icon, Escape, 終了) is 0.
enum : int { kStop = 0, kContinue = 1, kDebug = 2 };

// Buttons get absolute positions. With autoDefault off, none of them is the default, so Enter
// answers nothing by accident.
QPushButton* MakeButton(QWidget* parent, const QString& text, int x, int y, int w, int h) {
  auto* button = new QPushButton(text, parent);
  button->setGeometry(x, y, w, h);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// CustomizeWindowHint with only a title and close button leaves the window without minimise or
// maximise buttons.
TfrmError::TfrmError(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("実行中にエラーが発生しました。"));
  setFixedSize(514, 159);

  mem_msg_ = new QPlainTextEdit(this);
  mem_msg_->setGeometry(0, 0, 513, 121);
  mem_msg_->setReadOnly(true);
  mem_msg_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // ＭＳ ゴシック is provided by IPAGothic; any fixed-pitch face will do otherwise.
  QFont font(QStringLiteral("IPAGothic"));
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  font.setPixelSize(12);
  mem_msg_->setFont(font);

  btn_debug_ = MakeButton(this, QStringLiteral("デバッグする(&D)"), 168, 128, 105, 25);
  btn_ok_ = MakeButton(this, QStringLiteral("実行を続ける(&O)"), 280, 128, 105, 25);
  btn_cancel_ = MakeButton(this, QStringLiteral("終了(&C)"), 392, 128, 113, 25);
  connect(btn_debug_, &QPushButton::clicked, this, [this] { done(kDebug); });
  connect(btn_ok_, &QPushButton::clicked, this, [this] { done(kContinue); });
  connect(btn_cancel_, &QPushButton::clicked, this, [this] { done(kStop); });
}

// Example: an owner frame at (0,0) of 1000 × 700 puts the 514 × 159 dialog at (243,270).
void TfrmError::CentreOver(const QWidget& owner) {
  const QRect frame = owner.frameGeometry();
  move(frame.x() + (frame.width() - width()) / 2, frame.y() + (frame.height() - height()) / 2);
}

// CRLF is reduced to LF so each line of the log ends in a single break in the memo. The debug
// button is shown only in debug mode. exec gives 0 for Escape, the close icon or 終了, which all
// fall to Stop.
ErrorChoice TfrmError::Run(const QString& log, bool debug_mode) {
  QString text = log;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  mem_msg_->setPlainText(text);
  btn_debug_->setVisible(debug_mode);
  switch (exec()) {
    case kContinue:
      return ErrorChoice::Continue;
    case kDebug:
      return ErrorChoice::Debug;
    default:
      return ErrorChoice::Stop;
  }
}

}  // namespace moruka
