// The debug window on the offscreen platform: its layout, what each button
// does to the run, the filters that refill the grid, the value memo, ログる's
// cancelled memo, and the marked line after an error (start file and an
// included file).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "base/sjis_literal.h"
#include "core/interp.h"
#include "fake_host.h"
#include "gui/dialogs/debug_dialog.h"
#include "gui/host/text_convert.h"
#include "test_files.h"
#include "test_words.h"

namespace moruka {
namespace {

using Act = std::function<void(TfrmDebug&)>;

// A run whose debugger answers in the debug window; each stop runs the next
// act inside the window's modal loop (a stop without an act is closed).
struct WindowRun {
  FakeHost host;
  QWidget mainWindow;
  std::vector<Act> acts;
  std::size_t stops = 0;
  // Every modal show of the debug window goes through Exec, so the test drives each stop. face and
  // in use host and mainWindow, and debugger uses in and face. Members are built in the order they
  // are declared, so this order is needed.
  WindowDebugFace face{host, mainWindow, [this](QDialog& d) { return Exec(d); }};
  Interp in{TestSetup(host)};
  Debugger debugger{in, &face};

  explicit WindowRun(const std::string& script, const std::string& file = "s.mrk") {
    host.console = false;
    in.ProgramFile = file;
    in.SourceText = script;
  }
  // stops counts the shows, and at is this show's index. The act runs from a zero-time timer, so
  // it runs only after d.exec() has entered its loop. A show with no act left is rejected.
  int Exec(QDialog& d) {
    auto* w = static_cast<TfrmDebug*>(&d);
    const std::size_t at = stops++;
    QTimer::singleShot(0, &d, [this, w, at] {
      if (at < acts.size())
        acts[at](*w);
      else
        w->reject();
    });
    // After 5 seconds the guard ends the dialog with done(0), so the run goes on and the checks
    // fail instead of hanging.
    QTimer guard;  // a failing act cannot hang the test
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &d, [&d] { d.done(0); });
    guard.start(5000);
    return d.exec();
  }
  void Run() { in.StartRoutine(); }
  std::string Shown() const {
    std::string all;
    for (const std::string& o : host.outputs) all += o;
    return all;
  }
};

// Row 0 is the fixed title row ("名前" and so on), so the values start at row 1. A missing cell
// gives "".
std::vector<std::string> Column(const QTableWidget& g, int column) {
  std::vector<std::string> out;
  for (int r = 1; r < g.rowCount(); ++r) out.push_back(g.item(r, column) ? S(g.item(r, column)->text()) : "");
  return out;
}

bool Has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

QString Selected(const TfrmDebug& w) { return w.memLine()->textCursor().selectedText(); }

TEST(DebugWindow, LayoutAtAStop) {
  WindowRun r("A=1\nデバッグ\n「後」を表示\n"_sj);
  r.mainWindow.setGeometry(100, 100, 800, 700);
  r.acts = {[&](TfrmDebug& w) {
    EXPECT_EQ(w.windowTitle(), QStringLiteral("デバッグダイアログ"));
    EXPECT_EQ(w.size(), QSize(530, 563));
    const QRect main = r.mainWindow.frameGeometry();
    // The window is centred on the main window's frame. For a frame of 800×700 at (100,100) it
    // would stand at (235,168), since (800−530)/2 = 135 and (700−563)/2 = 68.
    EXPECT_EQ(w.pos(), QPoint(main.x() + (main.width() - 530) / 2, main.y() + (main.height() - 563) / 2));
    EXPECT_EQ(w.lblLineNo()->text(), QStringLiteral("現在の実行行:2"));
    EXPECT_EQ(w.btnEditorSync()->text(), QStringLiteral("エディタと同期(&E)"));
    EXPECT_EQ(w.btnSerch()->text(), QStringLiteral("実行"));
    EXPECT_EQ(w.chkViewIniVar()->text(), QStringLiteral("システム変数"));
    EXPECT_EQ(w.chkViewGuiObject()->text(), QStringLiteral("GUI部品"));
    EXPECT_EQ(w.chkLocal()->text(), QStringLiteral("ローカル変数"));
    EXPECT_FALSE(w.chkViewIniVar()->isChecked());
    EXPECT_FALSE(w.chkViewGuiObject()->isChecked());
    EXPECT_TRUE(w.chkLocal()->isChecked());
    EXPECT_EQ(w.edtTagLevel()->text(), QStringLiteral("0"));
    EXPECT_EQ(w.btnOK()->text(), QStringLiteral("連続実行(&O)"));
    EXPECT_EQ(w.btnEveryLineStop()->text(), QStringLiteral("一行毎に実行(&L)"));
    EXPECT_EQ(w.btnClose()->text(), QStringLiteral("実行中断(&C)"));
    EXPECT_EQ(w.btnHelp()->text(), QStringLiteral("？"));
    EXPECT_EQ(w.splitter()->orientation(), Qt::Vertical);
    // The text with every line behind its number, the running line selected.
    EXPECT_TRUE(w.memLine()->isReadOnly());
    EXPECT_EQ(w.memLine()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(w.memLine()->toPlainText().startsWith(QStringLiteral("1:A=1\n2:")));
    EXPECT_TRUE(Selected(w).startsWith(QStringLiteral("2:"))) << Selected(w).toStdString();
    EXPECT_TRUE(w.memLine()->toPlainText().contains(QStringLiteral("\n3:")));
    const QTableWidget& g = *w.grdVar();
    EXPECT_EQ(g.columnCount(), 4);
    const int widths[] = {87, 201, 158, 64};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(g.columnWidth(c), widths[c]);
    EXPECT_EQ(g.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(g.item(0, 0)->text(), QStringLiteral("名前"));
    EXPECT_EQ(g.item(0, 3)->text(), QStringLiteral("宣言レベル"));
    EXPECT_EQ(g.currentRow(), 1);
    EXPECT_TRUE(Has(Column(g, 0), "A"));
    EXPECT_TRUE(Has(Column(g, 0), "それ"_sj));
    // Help shows the message checked after the run, and 連続実行 then lets the run finish.
    w.btnHelp()->click();
    w.btnOK()->click();
  }};
  r.Run();
  ASSERT_EQ(r.stops, 1u);
  EXPECT_EQ(r.Shown(), "後"_sj);
  ASSERT_EQ(r.host.messages.size(), 1u);
  EXPECT_EQ(
      r.host.messages[0],
      "デバッグダイアログ\r\n\r\nこれは、プログラムに不具合が起こったときに、\r\nプログラムを一行ずつ実行したり、\r\n実行中の変数の値を調べたりするのに便利です。"_sj);
  // Closing emptied what it showed.
  EXPECT_EQ(r.face.Window()->grdVar()->rowCount(), 1);
  EXPECT_TRUE(r.face.Window()->memLine()->toPlainText().isEmpty());
  EXPECT_EQ(r.face.Window()->cmbRunControl()->count(), 0);
}

TEST(DebugWindow, EachButtonAnswersTheStop) {
  struct Case {
    const char* name;
    std::function<void(TfrmDebug&)> press;
    std::size_t stops;
    std::string shown;
  };
  // 連続実行 stops once. 一行毎に実行 stops at each of the next lines, so the second and third acts run and
  // there are 3 stops. 実行中断 ends the run before anything is shown. Closing the window acts like
  // 連続実行.
  const std::vector<Case> cases = {
      {"連続実行", [](TfrmDebug& w) { w.btnOK()->click(); }, 1, "二三"_sj},
      {"一行毎に実行", [](TfrmDebug& w) { w.btnEveryLineStop()->click(); }, 3, "二三"_sj},
      {"実行中断", [](TfrmDebug& w) { w.btnClose()->click(); }, 1, ""},
      {"closed", [](TfrmDebug& w) { w.close(); }, 1, "二三"_sj},
  };
  for (const Case& c : cases) {
    WindowRun r("デバッグ\n「二」を表示\n「三」を表示\n"_sj);
    r.acts = {c.press,
              [](TfrmDebug& w) {
                EXPECT_EQ(w.lblLineNo()->text(), QStringLiteral("現在の実行行:2"));
                w.btnEveryLineStop()->click();
              },
              [](TfrmDebug& w) {
                EXPECT_EQ(w.lblLineNo()->text(), QStringLiteral("現在の実行行:3"));
                w.btnOK()->click();
              }};
    r.Run();
    EXPECT_EQ(r.stops, c.stops) << c.name;
    EXPECT_EQ(r.Shown(), c.shown) << c.name;
    // No case leaves line-by-line stopping on after the run.
    EXPECT_FALSE(r.in.LineStop) << c.name;
  }
}

// The stop is inside the label, so its local L is in the grid until ローカル変数 is unchecked.
TEST(DebugWindow, FiltersRefillTheGridAndFindPicksARow) {
  WindowRun r("A=1\nB=2\nサブ\nおわり\n*サブ\n  Lをローカル変数\n  L=3\n  デバッグ\n"_sj);
  r.acts = {[](TfrmDebug& w) {
    QTableWidget& g = *w.grdVar();
    EXPECT_TRUE(Has(Column(g, 0), "L"));
    EXPECT_EQ(w.cmbRunControl()->currentText(), QStringLiteral("1:呼ぶ"));
    const int rows = g.rowCount();
    w.chkLocal()->setChecked(false);
    EXPECT_FALSE(Has(Column(g, 0), "L"));
    w.chkLocal()->setChecked(true);
    // System variables (level -1) show with their box; the level empties.
    EXPECT_FALSE(Has(Column(g, 0), "エラーメッセージ"_sj));
    // Checking システム変数 empties the level box and adds rows. Unchecking it puts back "0" and the
    // same number of rows.
    w.chkViewIniVar()->setChecked(true);
    EXPECT_TRUE(w.edtTagLevel()->text().isEmpty());
    EXPECT_TRUE(Has(Column(g, 0), "エラーメッセージ"_sj));
    EXPECT_GT(g.rowCount(), rows);
    w.chkViewIniVar()->setChecked(false);
    EXPECT_EQ(w.edtTagLevel()->text(), QStringLiteral("0"));
    EXPECT_EQ(g.rowCount(), rows);
    w.edtTagLevel()->setText(QStringLiteral("abc"));  // no integer: -1
    EXPECT_TRUE(Has(Column(g, 0), "エラーメッセージ"_sj));
    w.edtTagLevel()->setText(QStringLiteral("0"));
    // A click on the fixed row sorts by that column, then the other way.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualItemRect(g.item(0, 0)).center());
    const std::vector<std::string> up = Column(g, 0);
    EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualItemRect(g.item(0, 0)).center());
    const std::vector<std::string> down = Column(g, 0);
    EXPECT_TRUE(std::is_sorted(down.rbegin(), down.rend()));
    // Find: the first row whose name starts with the text.
    w.edtFind()->setText(QStringLiteral("L"));
    EXPECT_EQ(g.item(g.currentRow(), 0)->text(), QStringLiteral("L"));
    w.edtFind()->setText(QStringLiteral("B"));
    EXPECT_EQ(g.item(g.currentRow(), 0)->text(), QStringLiteral("B"));
    // A text that starts no name leaves the current row where it was.
    w.edtFind()->setText(QStringLiteral("無い"));
    EXPECT_EQ(g.item(g.currentRow(), 0)->text(), QStringLiteral("B"));
    w.btnOK()->click();
  }};
  r.Run();
  EXPECT_EQ(r.stops, 1u);
}

// A double-click and Enter each open a memo with the whole 1200-character value, while the grid
// cell holds only 1000.
TEST(DebugWindow, DoubleClickOrEnterShowsTheWholeValue) {
  WindowRun r("長い=「"_sj + std::string(1200, 'x') + "」\nデバッグ\n"_sj);
  r.acts = {[&r](TfrmDebug& w) {
    QTableWidget& g = *w.grdVar();
    w.edtFind()->setText(QStringLiteral("長い"));
    const int row = g.currentRow();
    EXPECT_EQ(g.item(row, 1)->text().size(), 1000);  // rows cut their values
    // A double-click is a press and release, then the double-click itself.
    const QPoint at = g.visualItemRect(g.item(row, 1)).center();
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, at);
    // One memo after the double-click; Enter adds the second, checked after the run.
    EXPECT_EQ(r.host.memos.size(), 1u);
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_Return);
    w.btnOK()->click();
  }};
  r.Run();
  ASSERT_EQ(r.host.memos.size(), 2u);
  for (const auto& [caption, text] : r.host.memos) {
    EXPECT_EQ(caption, "長い"_sj);
    EXPECT_EQ(text, std::string(1200, 'x'));
  }
}

// The log memo's caption names the variable in quotes, and its text is the index from 1で with the
// value 5. The debugger then stops at the logging line, and continuing goes on to show 後.
TEST(DebugWindow, ACancelledLogOpensTheDebugger) {
  WindowRun r("A=5\nAを1でログる\n「後」を表示\n"_sj);
  r.acts = {[](TfrmDebug& w) {
    EXPECT_EQ(w.lblLineNo()->text(), QStringLiteral("現在の実行行:2"));
    w.btnOK()->click();
  }};
  r.Run();
  ASSERT_EQ(r.host.memos.size(), 1u);
  EXPECT_EQ(r.host.memos[0].first, "ログ - \"A\""_sj);
  EXPECT_EQ(r.host.memos[0].second, "\r\n(1)=5");
  EXPECT_EQ(r.stops, 1u);
  EXPECT_EQ(r.Shown(), "後"_sj);
}

TEST(DebugWindow, AfterAnErrorItMarksTheErrorsLine) {
  TempDir dir;
  Put(dir / "inc.mrk", "B=2\n未定義の命令\n"_sj);
  struct Case {
    const char* name;
    std::string script;
    std::string logged;  // in the error log
    QString line;
    QString text;  // the marked line's text
  };
  const std::vector<Case> cases = {
      {"start file", "A=1\n\n未知の命令\n「後」を表示\n"_sj, "s.mrk(3行目)"_sj, QStringLiteral("3"),
       QStringLiteral("3:未知の命令")},
      {"included file", "A=1\n「"_sj + (dir / "inc.mrk") + "」を取り込む\n「後」を表示\n"_sj, "inc.mrk(2行目)"_sj,
       QStringLiteral("2"), QStringLiteral("2:未定義の命令")},
  };
  for (const Case& c : cases) {
    WindowRun r(c.script);
    r.in.DebugMode = true;
    r.host.errorChoice = ErrorChoice::Debug;
    QString label, selected;
    r.acts = {[&](TfrmDebug& w) {
      label = w.lblLineNo()->text();
      selected = Selected(w);
      w.btnOK()->click();
    }};
    r.Run();
    ASSERT_EQ(r.stops, 1u) << c.name;
    ASSERT_FALSE(r.host.errorLogs.empty()) << c.name;
    EXPECT_NE(r.host.errorLogs[0].find(c.logged), std::string::npos) << c.name << ": " << r.host.errorLogs[0];
    EXPECT_EQ(label, QStringLiteral("現在の実行行:") + c.line) << c.name;
    EXPECT_TRUE(selected.startsWith(c.text)) << c.name << ": " << selected.toStdString();
    EXPECT_EQ(r.Shown(), "後"_sj) << c.name;
  }
}

}  // namespace
}  // namespace moruka
