// TfrmProg: the progress window of long transfers (進行度表示).
//
// Not modal: shown at the start of a transfer, updated as data arrives and
// closed at its end. The stop button (中止) is enabled only when a stop
// handler is set; the handler only sets a flag the transfer reads. Updates
// let pending events run at most 20 times a second.
#pragma once
#include <QDialog>
#include <QElapsedTimer>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace moruka {

class TfrmProg : public QDialog {
 public:
  explicit TfrmProg(QWidget* parent = nullptr);

  void Start(const QString& message, std::function<void()> onStop);
  void SetMessage(const QString& message);
  // Position and maximum of the bar (kept within the bar's int range).
  void SetPosition(qint64 position, qint64 maximum);

  QProgressBar* progBar() const { return bar_; }
  QPushButton* btnStop() const { return btn_stop_; }
  QLabel* lblMsg() const { return lbl_msg_; }

 private:
  void Pump();

  QProgressBar* bar_;
  QPushButton* btn_stop_;
  QLabel* lbl_msg_;
  std::function<void()> on_stop_;
  QElapsedTimer since_pump_;
};

}  // namespace moruka
