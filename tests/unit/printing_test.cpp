// The printing words in the GUI host on the offscreen platform: the setup
// dialog over 母艦 cancelled makes プリンタ設定 give "0" (a number) and the
// one-shot words print nothing, not even check their argument.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QPrintDialog>
#include <QTimer>
#include <string>

#include "core/interp.h"
#include "gui/host/main_window.h"
#include "gui/host/qt_host.h"
#include "platform/encoding.h"
#include "test_files.h"
#include "test_words.h"

namespace moruka {
namespace {

// Cancels every print dialog that opens, over 母艦; closes anything else.
struct CancelPrintDialogs {
  int printDialogs = 0, overShip = 0, others = 0;
  QTimer timer;
  explicit CancelPrintDialogs(const QWidget& ship) {
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [this, &ship] {
      QWidget* w = QApplication::activeModalWidget();
      if (auto* d = qobject_cast<QPrintDialog*>(w)) {
        ++printDialogs;
        if (d->parentWidget() == &ship) ++overShip;
        d->reject();
      } else if (auto* other = qobject_cast<QDialog*>(w)) {
        ++others;
        other->reject();
      }
    });
    timer.start();
  }
};

TEST(Printing, CancelledSetupGivesZeroAndTheOneShotWordsPrintNothing) {
  TempDir dir;
  const std::string pdf = dir / "out.pdf";
  setenv("MORUKA_PRINT_PDF", pdf.c_str(), 1);
  TfrmMoru window;
  QtHost host{window};
  Interp in{TestSetup(host)};
  CancelPrintDialogs cancel(window);
  in.ProgramFile = "p.mrk";
  in.SourceText = SjisFromUtf8(
      "プリンタ設定\nR=それ\n「文」を簡易印刷\n母艦印刷\nイメージ1をイメージとして作成\nイメージ1をイメージ印刷\n"
      "A=1\nAをイメージ印刷\n「あと」を表示\n");
  in.StartRoutine();
  unsetenv("MORUKA_PRINT_PDF");
  THashNode* r = in.FindWord(SjisFromUtf8("R"));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(r->Value), "0");
  EXPECT_EQ(r->Tag, "e");
  EXPECT_EQ(cancel.printDialogs, 5);
  EXPECT_EQ(cancel.overShip, 5);
  EXPECT_EQ(cancel.others, 0);  // no error dialog: the plain variable was never checked
  EXPECT_NE(access(pdf.c_str(), F_OK), 0) << "a cancelled setup printed";
}

}  // namespace
}  // namespace moruka
