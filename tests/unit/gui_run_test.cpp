// A whole run in the GUI host on the offscreen platform: the error dialog's
// buttons continue the run or end it, and messages reach the message dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>

#include "core/interp.h"
#include "debugger/debugger.h"
#include "gui/dialogs/button_dialog.h"
#include "gui/dialogs/debug_dialog.h"
#include "gui/dialogs/error_dialog.h"
#include "gui/dialogs/input_dialog.h"
#include "gui/dialogs/message_dialog.h"
#include "gui/dialogs/progress_dialog.h"
#include "gui/host/main_window.h"
#include "gui/host/qt_host.h"
#include "gui/host/text_output.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "test_files.h"
#include "test_words.h"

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
  Interp in{TestSetup(host)};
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

// Closing 母艦 while the debug window shows a stop: the exit handler runs,
// the debug window closes with the run, and nothing more of the stopped
// sentence runs.
TEST(GuiRun, ClosingTheMainWindowAtAStopEndsTheRun) {
  Answerer a;
  a.errorButton = [](TfrmError* d) { return d->btnOk(); };
  TfrmMoru window;
  QtHost host{window};
  Interp in{TestSetup(host)};
  std::unique_ptr<DebugFace> face = host.MakeDebugFace();
  Debugger debugger{in, face.get()};
  window.SetCloseHook([&in] { return in.QueryClose(); });
  in.ProgramFile = "g.mrk";
  in.SourceText =
      SjisFromUtf8("後始末に終了処理設定\n「前」と言う\nデバッグ\n「後」と言う\nおわり\n*後始末\n「後始末」と言う\n");
  bool debugWindowSeen = false;
  QTimer closer;
  closer.setInterval(10);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (!dynamic_cast<TfrmDebug*>(QApplication::activeModalWidget())) return;
    debugWindowSeen = true;
    closer.stop();
    window.close();
  });
  closer.start();
  // A debug window left open would hang the run: it is closed after 5 s, and the test fails.
  bool leftOpen = false;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (auto* d = dynamic_cast<TfrmDebug*>(QApplication::activeModalWidget())) {
      leftOpen = true;
      d->reject();
    }
  });
  guard.start(5000);
  in.StartRoutine();
  EXPECT_TRUE(debugWindowSeen);
  EXPECT_FALSE(leftOpen);
  EXPECT_EQ(a.messages, (std::vector<std::string>{"前", "後始末"}));
  EXPECT_TRUE(in.StopRequested);
  EXPECT_FALSE(window.isVisible());
}

int InkIn(const QImage& image, const QRect& r) {
  int ink = 0;
  for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
    for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) ++ink;
  return ink;
}

// 表示 draws each line inside [y, y + step) from the text cursor, the step
// being the whole part of 1.2 × the font's height; the cursor ends below.
TEST(GuiRun, TextOutputStepsByLineHeight) {
  GuiRun run("「あいうえお\nABC」を表示\n「三行目」を表示\n");
  const int step = LineStep(DrawingFont(run.in));
  EXPECT_EQ(step, static_cast<int>(1.2 * QFontMetrics(DrawingFont(run.in)).height()));
  EXPECT_EQ(CursorOf(run.in).x, 10);
  EXPECT_EQ(CursorOf(run.in).y, 10 + 3 * step);
  const QImage& canvas = run.window.Canvas();
  for (int line = 0; line < 3; ++line) EXPECT_GT(InkIn(canvas, QRect(10, 10 + line * step, 200, step)), 0) << line;
  EXPECT_EQ(InkIn(canvas, QRect(0, 0, 640, 10)), 0);  // nothing above the first line
  EXPECT_EQ(InkIn(canvas, QRect(0, 0, 10, 400)), 0);  // nor left of the cursor
  EXPECT_EQ(InkIn(canvas, QRect(0, 10 + 3 * step, 640, 400)), 0);
}

// Acts on each modal dialog that opens, in order, then leaves the rest alone.
struct DialogActions {
  std::vector<std::function<void(QWidget*)>> steps;
  std::size_t done = 0;
  QTimer timer;
  DialogActions() {
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      QWidget* w = QApplication::activeModalWidget();
      if (w && done < steps.size()) steps[done++](w);
    });
    timer.start();
  }
};

TEST(GuiRun, DialogWordsTakeTheTextStyleAndAnswerWithTags) {
  DialogActions act;
  QFont label_font;
  QColor label_colour;
  act.steps.push_back([&](QWidget* w) {
    auto* box = dynamic_cast<TfrmInputBox*>(w);
    ASSERT_NE(box, nullptr);
    label_font = box->lblMsg()->font();
    label_colour = box->lblMsg()->palette().color(QPalette::WindowText);
    box->edtInput()->setText(QStringLiteral("123"));
    QTest::keyClick(box->edtInput(), Qt::Key_Return);
  });
  act.steps.push_back([](QWidget* w) {
    auto* box = dynamic_cast<TfrmInputBox*>(w);
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box->edtInput(), Qt::Key_Escape);
  });
  act.steps.push_back([](QWidget* w) {
    auto* box = dynamic_cast<TfrmSelectButton*>(w);
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->Buttons()[1], Qt::LeftButton);
  });
  GuiRun run(
      "文字書体は「ＭＳ 明朝|太字|20」\n文字色は「#FF0000」\n"
      "「数は？」と尋ねる\nA=それ\n"
      "ダイアログキャンセルの値=5\n「もう一度」と尋ねる\nB=それ\n"
      "「どれ？」を「左\n右」のボタンで選択\n");
  EXPECT_EQ(act.done, 3u);
  EXPECT_EQ(QFontInfo(label_font).family(), QStringLiteral("IPAMincho"));
  EXPECT_TRUE(label_font.bold());
  EXPECT_EQ(label_font.pixelSize(), 20 * 96 / 72);
  EXPECT_EQ(label_colour, QColor(255, 0, 0));
  THashNode* a = run.in.FindWord("A");
  THashNode* b = run.in.FindWord("B");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->Value, "123");
  EXPECT_EQ(a->Tag, "e");
  EXPECT_EQ(b->Value, "5");  // Escape: the cancel value with its tag
  EXPECT_EQ(b->Tag, "e");
  EXPECT_EQ(run.in.vSore->Value, SjisFromUtf8("右"));
  EXPECT_EQ(run.in.vSore->Tag, "s");
}

TEST(GuiRun, FilePickerFiltersFromAnExtension) {
  DialogActions act;
  std::vector<QStringList> filters;
  for (int i = 0; i < 3; ++i)
    act.steps.push_back([&](QWidget* w) {
      auto* box = dynamic_cast<QFileDialog*>(w);
      ASSERT_NE(box, nullptr);
      filters.push_back(box->nameFilters());
      box->reject();
    });
  GuiRun run(
      "「txt」の読込ファイル選択\n「.txt」の読込ファイル選択\n「画像|*.png;*.bmp|全て|*.*」の書込ファイル選択\n");
  ASSERT_EQ(filters.size(), 3u);
  // Two entries, labelled txt 形式(*.txt) and 全て(*.*), each with its pattern.
  const QStringList two = {QStringLiteral("txt 形式(*.txt)"), QStringLiteral("全て(*.*)")};
  EXPECT_EQ(filters[0], two);
  EXPECT_EQ(filters[1], two);
  EXPECT_EQ(filters[2], (QStringList{QStringLiteral("画像 (*.png *.bmp)"), QStringLiteral("全て (*.*)")}));
}

// 中止 in the progress window of 圧縮 ends it at once with its message;
// the old archive stays as it was.
TEST(GuiRun, ArchiveProgressStop) {
  TempDir d;
  WorkingFolder w(d.path);
  std::string big(24 << 20, '\0');
  uint32_t x = 1;
  for (char& c : big) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
  Put("big.bin", big);
  Put("out.zip", "old");
  using Clock = std::chrono::steady_clock;
  Clock::time_point clicked{}, reported{};
  std::string log;
  Answerer a;
  a.errorButton = [&](TfrmError* e) {
    reported = Clock::now();
    log = e->memMsg()->toPlainText().toStdString();
    return e->btnCancel();
  };
  QTimer stopper;
  stopper.setInterval(20);
  QObject::connect(&stopper, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* prog = dynamic_cast<TfrmProg*>(top); prog && prog->isVisible() && clicked == Clock::time_point{}) {
        clicked = Clock::now();
        prog->btnStop()->click();
      }
  });
  stopper.start();
  GuiRun run("「big.bin」を「out.zip」へ圧縮\n");
  ASSERT_NE(clicked, Clock::time_point{}) << "no progress window";
  ASSERT_NE(reported, Clock::time_point{});
  EXPECT_LT(reported - clicked, std::chrono::milliseconds(200));
  EXPECT_NE(log.find("ファイル圧縮のエラー。"), std::string::npos) << log;
  EXPECT_NE(log.find("中止しました"), std::string::npos) << log;
  EXPECT_EQ(Slurp("out.zip"), "old");
}

}  // namespace
}  // namespace moruka
