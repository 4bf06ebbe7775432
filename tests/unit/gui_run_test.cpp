// A whole run in the GUI host on the offscreen platform: the error dialog's
// buttons continue the run or end it, and messages reach the message dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "core/interp.h"
#include "gui/error_dialog.h"
#include "gui/main_window.h"
#include "gui/message_dialog.h"
#include "gui/qt_host.h"
#include "platform/encoding.h"

namespace moruka {
namespace {

// Answers every modal dialog that opens: the error dialog with `errorButton`,
// message boxes with OK (recording their text).
struct Answerer {
  std::function<QPushButton*(TfrmError*)> errorButton;
  std::vector<std::string> messages;
  int errorDialogs = 0;
  QTimer timer;

  Answerer() {
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      QWidget* w = QApplication::activeModalWidget();
      if (auto* err = dynamic_cast<TfrmError*>(w)) {
        ++errorDialogs;
        errorButton(err)->click();
      } else if (auto* box = dynamic_cast<TfrmMsgBox*>(w)) {
        for (QLabel* l : box->findChildren<QLabel*>()) messages.push_back(l->text().toStdString());
        box->btnOk()->click();
      }
    });
    timer.start();
  }
};

struct GuiRun {
  TfrmMoru window;
  QtHost host{window};
  Interp in{host};
  GuiRun(const std::string& utf8Script) {
    window.SetCloseHook([this] { return in.QueryClose(); });
    in.ProgramFile = "g.mrk";
    in.SourceText = SjisFromUtf8(utf8Script);
    in.StartRoutine();
  }
};

TEST(GuiRun, ContinueGoesOnWithTheNextSentence) {
  Answerer a;
  a.errorButton = [](TfrmError* d) { return d->btnOk(); };
  GuiRun run("未知の命令\n「あと」と言う\n");
  EXPECT_EQ(a.errorDialogs, 1);
  ASSERT_EQ(a.messages.size(), 1u);
  EXPECT_EQ(a.messages[0], "あと");
  EXPECT_FALSE(run.in.StopRequested);
}

TEST(GuiRun, StopEndsTheRunAndClosesTheWindow) {
  Answerer a;
  a.errorButton = [](TfrmError* d) { return d->btnCancel(); };
  GuiRun run("未知の命令\n「あと」と言う\n");
  EXPECT_EQ(a.errorDialogs, 1);
  EXPECT_TRUE(a.messages.empty());
  EXPECT_TRUE(run.in.StopRequested);
  EXPECT_FALSE(run.window.isVisible());
}

TEST(GuiRun, ExitHandlerCanRefuseTheClose) {
  Answerer a;
  a.errorButton = [](TfrmError* d) { return d->btnOk(); };
  GuiRun run("終了処理設定に後始末\n待機\n*後始末\n「後始末」と言う\n終了不可能は1\n");
  EXPECT_TRUE(run.window.isVisible());
  run.window.close();
  EXPECT_TRUE(run.window.isVisible());  // refused
  ASSERT_EQ(a.messages.size(), 1u);
  EXPECT_EQ(a.messages[0], "後始末");
  run.in.vNoExit->Value = "0";
  run.window.close();
  EXPECT_FALSE(run.window.isVisible());
}

}  // namespace
}  // namespace moruka

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
