// The progress window's stop button ends a network word at once, in a whole
// run in the GUI host (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>
#include <string>

#include "core/interp.h"
#include "gui/dialogs/error_dialog.h"
#include "gui/dialogs/progress_dialog.h"
#include "gui/host/main_window.h"
#include "gui/host/qt_host.h"
#include "platform/encoding.h"
#include "test_words.h"

namespace moruka {
namespace {

TEST(NetStop, StopButtonEndsADownloadWithinAFifthOfASecond) {
  // A server that accepts and never answers: the download waits until stopped.
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  QObject::connect(&silent, &QTcpServer::newConnection, [&] { silent.nextPendingConnection(); });
  std::remove("stopped.bin");

  QElapsedTimer sinceStop;
  qint64 stopTook = -1;
  int errors = 0;
  QTimer watcher;
  watcher.setInterval(5);
  TfrmMoru window;
  QElapsedTimer started;
  started.start();
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (auto* err = dynamic_cast<TfrmError*>(QApplication::activeModalWidget())) {
      if (sinceStop.isValid() && stopTook < 0) stopTook = sinceStop.elapsed();
      ++errors;
      err->btnCancel()->click();
      return;
    }
    TfrmProg* progress = nullptr;  // the dialogs declare no meta-object of their own
    for (QDialog* d : window.findChildren<QDialog*>())
      if (auto* p = dynamic_cast<TfrmProg*>(d)) progress = p;
    if (progress && !sinceStop.isValid() && started.elapsed() > 300) {
      ASSERT_TRUE(progress->btnStop()->isEnabled());
      sinceStop.start();
      progress->btnStop()->click();
    }
  });
  watcher.start();

  QtHost host{window};
  Interp in{TestSetup(host)};
  window.SetCloseHook([&] { return in.QueryClose(); });
  in.ProgramFile = "n.mrk";
  in.SourceText = SjisFromUtf8("「http://127.0.0.1:" + std::to_string(silent.serverPort()) +
                               "/」を「stopped.bin」へHTTPダウンロード\n「あと」と言う\n");
  in.StartRoutine();
  EXPECT_EQ(errors, 1);
  EXPECT_GE(stopTook, 0);
  EXPECT_LT(stopTook, 200);
  EXPECT_NE(ErrorLog().find(SjisFromUtf8("からのダウンロードに失敗")), std::string::npos) << ErrorLog();
  EXPECT_EQ(std::fopen("stopped.bin", "rb"), nullptr);
}

}  // namespace
}  // namespace moruka
