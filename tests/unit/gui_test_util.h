// Helpers of the GUI tests: acting inside a modal loop on the offscreen
// platform.
#pragma once
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace moruka {

// Runs `act` inside the modal loop of the next exec(). A guard closes any
// modal window still open after five seconds, so a failing test cannot hang.
class WhileModal {
 public:
  explicit WhileModal(std::function<void()> act) {
    QTimer::singleShot(0, &guard_, std::move(act));
    guard_.setSingleShot(true);
    QObject::connect(&guard_, &QTimer::timeout, [] {
      QWidget* w = QApplication::activeModalWidget();
      if (auto* d = qobject_cast<QDialog*>(w))
        d->done(QDialog::Rejected);
      else if (w)
        w->close();
    });
    guard_.start(5000);
  }

 private:
  QTimer guard_;
};

template <class T>
T* ActiveModal() {
  return dynamic_cast<T*>(QApplication::activeModalWidget());
}

}  // namespace moruka
