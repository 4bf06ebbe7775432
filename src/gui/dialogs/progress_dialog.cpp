// The progress window: bar, message, stop button and rate-limited pumping.
#include "gui/dialogs/progress_dialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "gui/dialogs/dialog_layout.h"

namespace moruka {

namespace {
constexpr int kPumpIntervalMs = 50;  // at most 20 times a second
constexpr int kClientWidth = 321, kClientHeight = 56;
}  // namespace

TfrmProg::TfrmProg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("進行度表示"));
  // Not modal: the caller goes on with its transfer and keeps calling SetPosition and SetMessage.
  setModal(false);
  bar_ = new QProgressBar(this);
  bar_->setGeometry(8, 8, 257, 17);
  bar_->setTextVisible(false);
  btn_stop_ = new QPushButton(QStringLiteral("中止"), this);
  btn_stop_->setGeometry(272, 8, 41, 17);
  // The stop button never becomes default on focus, so Enter does not stop a transfer.
  btn_stop_->setAutoDefault(false);
  lbl_msg_ = new QLabel(QStringLiteral("---"), this);
  lbl_msg_->setTextFormat(Qt::PlainText);
  lbl_msg_->setGeometry(8, 32, kClientWidth - 16, 17);
  // on_stop_ may be empty after Start; the button is then disabled, and the check keeps a stray
  // click harmless.
  connect(btn_stop_, &QPushButton::clicked, this, [this] {
    if (on_stop_) on_stop_();
  });
  FixAndCentre(*this, QSize(kClientWidth, kClientHeight));
}

void TfrmProg::Start(const QString& message, std::function<void()> onStop) {
  on_stop_ = std::move(onStop);
  // The button is enabled only when a handler was given.
  btn_stop_->setEnabled(static_cast<bool>(on_stop_));
  bar_->setRange(0, 100);
  bar_->setValue(0);
  lbl_msg_->setText(message);
  show();
  // Invalidating the timer makes the next Pump run events at once, so the window is painted as
  // soon as it is shown.
  since_pump_.invalidate();
  Pump();
}

void TfrmProg::SetMessage(const QString& message) {
  lbl_msg_->setText(message);
  Pump();
}

void TfrmProg::SetPosition(qint64 position, qint64 maximum) {
  // Large transfers are scaled down to the bar's int range.
  qint64 scale = 1;
  while (maximum / scale > INT32_MAX) scale *= 1024;
  // A negative maximum gives a range of 0, and the position is clamped into [0, max].
  const int max = static_cast<int>(std::max<qint64>(0, maximum / scale));
  bar_->setRange(0, max);
  bar_->setValue(static_cast<int>(std::clamp<qint64>(position / scale, 0, max)));
  Pump();
}

void TfrmProg::Pump() {
  // Returns without running events when under 50 ms have passed since the last pump; start()
  // restarts the count.
  if (since_pump_.isValid() && since_pump_.elapsed() < kPumpIntervalMs) return;
  since_pump_.start();
  QCoreApplication::processEvents();
}

}  // namespace moruka
