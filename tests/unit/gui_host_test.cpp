// Checks of the two hosts and the windows behind the GUI one, on Qt's
// offscreen platform: the error dialog's layout and results, the message
// dialog's sizing, the main window's size, placement, closing and text output,
// the GUI host's dialogs, and the console host's answers read from a stream.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/console_host.h"
#include "gui/dialogs/error_dialog.h"
#include "gui/dialogs/input_dialog.h"
#include "gui/dialogs/message_dialog.h"
#include "gui/host/main_window.h"
#include "gui/host/qt_host.h"
#include "gui_test_util.h"
#include "platform/encoding.h"

namespace moruka {
namespace {

// Reinterprets a UTF-8 literal's bytes as a std::string; Sjis then converts that UTF-8 to
// Shift_JIS, the encoding the hosts take their text in.
std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
std::string Sjis(const char8_t* s) { return SjisFromUtf8(Utf8(s)); }

// ---------------------------------------------------------------- error dialog

TEST(ErrorDialog, FixedLayout) {
  TfrmError dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("実行中にエラーが発生しました。"));
  EXPECT_EQ(dialog.size(), QSize(514, 159));
  // Equal minimum and maximum sizes mean the user cannot resize the dialog.
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint);

  QPlainTextEdit* memo = dialog.memMsg();
  EXPECT_EQ(memo->geometry(), QRect(0, 0, 513, 121));
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QFontInfo font(memo->font());
  EXPECT_EQ(font.family(), QStringLiteral("IPAGothic"));
  EXPECT_EQ(font.pixelSize(), 12);
  // Half-width letters share one width, full-width ones take two.
  QFontMetrics metrics(memo->font());
  // A monospaced face: four narrow and four wide Latin letters take the same width, and a kana
  // takes exactly two half-width cells.
  EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("WWWW")));
  EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("あ")), 2 * metrics.horizontalAdvance(QStringLiteral("i")));

  struct Row {
    QPushButton* button;
    QRect geometry;
    QString text;
  };
  // One row per button, with its expected geometry and text; the text also labels any failure
  // inside the loop.
  const std::vector<Row> rows = {
      {dialog.btnDebug(), QRect(168, 128, 105, 25), QStringLiteral("デバッグする(&D)")},
      {dialog.btnOk(), QRect(280, 128, 105, 25), QStringLiteral("実行を続ける(&O)")},
      {dialog.btnCancel(), QRect(392, 128, 113, 25), QStringLiteral("終了(&C)")},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.button->geometry(), r.geometry) << r.text.toStdString();
    EXPECT_EQ(r.button->text(), r.text);
  }
}

TEST(ErrorDialog, ButtonsGiveTheirChoiceAndTheDialogIsReused) {
  struct Row {
    const char* name;
    bool debug_mode;
    // A pointer to the accessor that yields the row's button, so each row can pick which button
    // the modal action clicks.
    QPushButton* (TfrmError::*button)() const;
    ErrorChoice expected;
  };
  const std::vector<Row> rows = {
      {"debug", true, &TfrmError::btnDebug, ErrorChoice::Debug},
      {"continue", false, &TfrmError::btnOk, ErrorChoice::Continue},
      {"stop in debug mode", true, &TfrmError::btnCancel, ErrorChoice::Stop},
      {"stop", false, &TfrmError::btnCancel, ErrorChoice::Stop},
      {"continue in debug mode", true, &TfrmError::btnOk, ErrorChoice::Continue},
  };
  TfrmError dialog;  // one dialog for every row, as the runtime reuses it
  for (const Row& r : rows) {
    // Starts as the opposite of the expected value, and others_visible as false, so a modal action
    // that never runs fails the checks instead of passing them.
    bool debug_visible = !r.debug_mode;
    bool others_visible = false;
    QString memo_text;
    // Runs while Run shows the dialog: it records what is visible and the memo text, then clicks
    // the row's button so that Run returns.
    WhileModal act([&] {
      debug_visible = dialog.btnDebug()->isVisible();
      others_visible = dialog.btnOk()->isVisible() && dialog.btnCancel()->isVisible();
      memo_text = dialog.memMsg()->toPlainText();
      (dialog.*r.button)()->click();
    });
    // The log uses CRLF line ends; the memo is expected to hold the same text with LF only.
    const QString log = QStringLiteral("[エラー] a.mrk(3行目): 一\r\n[エラー] a.mrk(4行目): 二");
    EXPECT_EQ(dialog.Run(log, r.debug_mode), r.expected) << r.name;
    EXPECT_EQ(debug_visible, r.debug_mode) << r.name;
    EXPECT_TRUE(others_visible) << r.name;
    EXPECT_EQ(memo_text, QStringLiteral("[エラー] a.mrk(3行目): 一\n[エラー] a.mrk(4行目): 二")) << r.name;
    // Run leaves the dialog hidden, so the next row starts from the same state as the first.
    EXPECT_FALSE(dialog.isVisible()) << r.name;
  }
}

TEST(ErrorDialog, ClosingTheWindowStops) {
  TfrmError dialog;
  for (bool debug_mode : {false, true}) {
    // Closing the window rather than pressing a button yields Stop, with or without the debug
    // button.
    WhileModal act([&] { dialog.close(); });
    EXPECT_EQ(dialog.Run(QStringLiteral("x"), debug_mode), ErrorChoice::Stop);
  }
}

TEST(ErrorDialog, CentredOverItsOwner) {
  struct Row {
    QRect owner;
    QPoint expected;
  };
  // The dialog is 514 × 159, so against a 640 × 400 owner the offsets are (640 − 514) / 2 = 63 and
  // (400 − 159) / 2 = 120. Against 200 × 100 they are −314 / 2 = −157 and −59 / 2 = −29, because
  // integer division truncates.
  const std::vector<Row> rows = {
      {QRect(100, 50, 640, 400), QPoint(100 + 63, 50 + 120)},  // halves of 126 and 241
      {QRect(0, 0, 200, 100), QPoint(-157, -29)},              // smaller owner: halves toward zero
  };
  for (const Row& r : rows) {
    QWidget owner;
    owner.setGeometry(r.owner);
    TfrmError dialog;
    dialog.CentreOver(owner);
    EXPECT_EQ(dialog.pos(), r.expected);
  }
}

// -------------------------------------------------------------- message dialog

TEST(MessageDialog, SizeFollowsTheText) {
  // A text shorter than the 100-pixel minimum width, one long line, and three CRLF-separated lines
  // of different lengths.
  const std::vector<QString> texts = {
      QStringLiteral("短"),
      QStringLiteral("これはかなり長い一行のメッセージで、最小幅の百ピクセルを確実に超えます。"),
      QStringLiteral("一行目\r\n二行目はもう少し長い\r\n三行目"),
  };
  // Centring is checked against the whole screen geometry, not the available work area.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  for (const QString& text : texts) {
    TfrmMsgBox box;
    box.SetMessage(text);
    box.Arrange(QStringLiteral("もるか"));
    const QRect label = box.lblMsg()->geometry();
    const QRect button = box.btnOk()->geometry();
    const QSize client = box.size();
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(box.windowTitle(), QStringLiteral("もるか"));
    // The label shows the message with each CRLF turned into LF.
    EXPECT_EQ(box.lblMsg()->text(), QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(label.topLeft(), QPoint(8, 8));
    EXPECT_EQ(box.btnOk()->text(), QStringLiteral("&OK"));
    EXPECT_EQ(button.size(), QSize(75, 25));
    EXPECT_EQ(button.y(), 8 + label.height() + 8);
    EXPECT_EQ(client.height(), button.y() + 25 + 8);
    // The width is the label plus 8 pixels of margin on each side, but never under 100; the short
    // text takes the minimum.
    EXPECT_EQ(client.width(), std::max(label.width() + 16, 100));
    // The 75-pixel button is centred with truncating division, so an odd spare width puts the
    // extra pixel on its right.
    EXPECT_EQ(button.x(), (client.width() - 75) / 2);
    EXPECT_EQ(box.pos(), QPoint(screen.x() + (screen.width() - client.width()) / 2,
                                screen.y() + (screen.height() - client.height()) / 2));
  }
}

TEST(MessageDialog, TallTextIsCutToTheScreen) {
  TfrmMsgBox box;
  // A line is taken as 1.2 times the font height, truncated to whole pixels.
  const int line_height = static_cast<int>(1.2 * QFontMetrics(box.lblMsg()->font()).height());
  EXPECT_EQ(box.HeightLimit(), static_cast<int>(0.7 * QGuiApplication::primaryScreen()->geometry().height()));
  // The number of whole lines that fit under the height limit, which is 70 % of the screen height.
  const int keep = box.HeightLimit() / line_height;
  QString text;
  // Five lines more than fit, each ending in CRLF, so cutting must happen.
  for (int i = 0; i < keep + 5; ++i) text += QStringLiteral("行%1\r\n").arg(i);
  box.SetMessage(text);
  box.Arrange(QStringLiteral("t"));
  const QStringList shown = box.lblMsg()->text().split(QLatin1Char('\n'));
  // The first keep lines survive, followed by one "..." line: keep + 1 entries after splitting on
  // LF.
  ASSERT_EQ(shown.size(), keep + 1);
  EXPECT_EQ(shown.first(), QStringLiteral("行0"));
  EXPECT_EQ(shown[keep - 1], QStringLiteral("行%1").arg(keep - 1));
  EXPECT_EQ(shown.last(), QStringLiteral("..."));
  const QRect label = box.lblMsg()->geometry();
  // The button sits 8 pixels under the label, but no lower than the height limit.
  EXPECT_EQ(box.btnOk()->y(), std::min(8 + label.height() + 8, box.HeightLimit()));
  EXPECT_EQ(box.height(), box.btnOk()->y() + 25 + 8);

  // Exactly as many lines as fit: shown whole.
  QString fits;
  // Exactly keep lines: the text is kept whole, with no "..." appended.
  for (int i = 0; i < keep; ++i) fits += QStringLiteral("行%1\r\n").arg(i);
  box.SetMessage(fits);
  EXPECT_FALSE(box.lblMsg()->text().endsWith(QStringLiteral("...")));
}

TEST(MessageDialog, EnterAndEscapeEndIt) {
  struct Row {
    int key;
    int result;
  };
  // Return accepts the box and Escape rejects it.
  for (const Row& r : {Row{Qt::Key_Return, QDialog::Accepted}, Row{Qt::Key_Escape, QDialog::Rejected}}) {
    TfrmMsgBox box;
    box.SetMessage(QStringLiteral("メッセージ"));
    box.Arrange(QStringLiteral("もるか"));
    WhileModal act([&] {
      // The key press is sent straight to the box while exec runs its modal loop.
      QKeyEvent press(QEvent::KeyPress, r.key, Qt::NoModifier);
      QApplication::sendEvent(&box, &press);
    });
    EXPECT_EQ(box.exec(), r.result);
  }
}

// ----------------------------------------------------------------- main window

TEST(MainWindow, SizeTitlePlacement) {
  TfrmMoru w;
  EXPECT_EQ(w.size(), QSize(640, 400));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("もるか"));
  EXPECT_EQ(w.AppTitle(), QStringLiteral("もるか"));
  EXPECT_FALSE(w.isVisible());
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  // The expected position is (work.x + work.width − 640) / 2 horizontally and the matching formula
  // vertically. For a work area at x = 0 that is 1024 wide, that gives (1024 − 640) / 2 = 192.
  EXPECT_EQ(w.pos(), QPoint((work.x() + work.width() - 640) / 2, (work.y() + work.height() - 400) / 2));
}

TEST(MainWindow, CloseHookCanRefuse) {
  TfrmMoru w;
  w.show();
  int asked = 0;
  bool allow = false;
  // The hook counts each call and returns allow; close() reports false and the window stays shown
  // while the hook refuses.
  w.SetCloseHook([&] {
    ++asked;
    return allow;
  });
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  allow = true;
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(w.isVisible());
  // The hook is asked on both close attempts, the refused one and the allowed one.
  EXPECT_EQ(asked, 2);
}

// Counts pixels that are not white in a rectangle of an image.
int InkIn(const QImage& image, const QRect& r) {
  int ink = 0;
  // Both bounds are inclusive through bottom() and right(); any pixel not exactly white counts.
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) ++ink;
  return ink;
}

TEST(MainWindow, SnapshotOfTheBlankClientArea) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TfrmMoru w;
  const QString blank = dir.filePath(QStringLiteral("blank.png"));
  // A snapshot of the window, never shown, is expected at the 640 × 400 client size and entirely
  // white.
  ASSERT_TRUE(w.SaveSnapshot(blank));
  QImage before(blank);
  ASSERT_EQ(before.size(), QSize(640, 400));
  EXPECT_EQ(InkIn(before, before.rect()), 0);
}

// -------------------------------------------------------------------- GUI host

TEST(QtHost, ErrorDialogGetsTheConvertedLog) {
  TfrmMoru w;
  // The host drives the dialogs for the main window it is given.
  QtHost host(w);
  EXPECT_FALSE(host.IsConsole());
  QString memo;
  bool debug_visible = false;
  WhileModal act([&] {
    auto* dialog = ActiveModal<TfrmError>();
    ASSERT_NE(dialog, nullptr);
    memo = dialog->memMsg()->toPlainText();
    debug_visible = dialog->btnDebug()->isVisible();
    dialog->btnDebug()->click();
  });
  // The log goes in as Shift_JIS with CRLF, and the memo shows it decoded with LF line ends; the
  // debug flag makes the debug button visible.
  EXPECT_EQ(host.ShowErrorDialog(Sjis(u8"[エラー] 表示(1行目): 失敗\r\n"), true), ErrorChoice::Debug);
  EXPECT_EQ(memo, QStringLiteral("[エラー] 表示(1行目): 失敗\n"));
  EXPECT_TRUE(debug_visible);
}

TEST(QtHost, MessageBoxShowsTheTextUnderTheAppTitle) {
  TfrmMoru w;
  QtHost host(w);
  QString text, caption;
  WhileModal act([&] {
    auto* box = ActiveModal<TfrmMsgBox>();
    ASSERT_NE(box, nullptr);
    text = box->lblMsg()->text();
    caption = box->windowTitle();
    box->btnOk()->click();
  });
  // The Shift_JIS message shows up in the box with LF line ends, and the box takes its title from
  // the application title, not from an argument.
  host.ShowMessage(Sjis(u8"こんにちは\r\n世界"));
  EXPECT_EQ(text, QStringLiteral("こんにちは\n世界"));
  EXPECT_EQ(caption, QStringLiteral("もるか"));
}

TEST(QtHost, Questions) {
  TfrmMoru w;
  QtHost host(w);
  struct Row {
    QMessageBox::StandardButton press;  // NoButton: close the box
    YesNoCancel expected;
  };
  const std::vector<Row> rows = {{QMessageBox::Yes, YesNoCancel::Yes},
                                 {QMessageBox::No, YesNoCancel::No},
                                 {QMessageBox::Cancel, YesNoCancel::Cancel},
                                 {QMessageBox::NoButton, YesNoCancel::Cancel}};
  for (const Row& r : rows) {
    QString text, caption;
    WhileModal act([&] {
      auto* box = ActiveModal<QMessageBox>();
      ASSERT_NE(box, nullptr);
      text = box->text();
      caption = box->windowTitle();
      if (r.press == QMessageBox::NoButton)
        box->close();
      else
        box->button(r.press)->click();
    });
    // The text and the caption are both converted from Shift_JIS before they reach the box.
    EXPECT_EQ(host.AskYesNoCancel(Sjis(u8"保存しますか？"), Sjis(u8"題")), r.expected);
    EXPECT_EQ(text, QStringLiteral("保存しますか？"));
    EXPECT_EQ(caption, QStringLiteral("題"));
  }
  // AskYesNo maps the Yes button to true and the No button to false.
  for (bool yes : {true, false}) {
    WhileModal act([&] {
      auto* box = ActiveModal<QMessageBox>();
      ASSERT_NE(box, nullptr);
      box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    EXPECT_EQ(host.AskYesNo(Sjis(u8"続けますか？"), Sjis(u8"もるか")), yes);
  }
}

TEST(QtHost, InputLine) {
  TfrmMoru w;
  QtHost host(w);
  for (bool accept : {true, false}) {
    QString prompt, initial;
    WhileModal act([&] {
      auto* dialog = ActiveModal<TfrmInputBox>();
      ASSERT_NE(dialog, nullptr);
      prompt = dialog->lblMsg()->text();
      initial = dialog->edtInput()->text();
      // The edit is changed before either button is clicked, so a cancelled dialog must not report
      // the changed text.
      dialog->edtInput()->setText(QStringLiteral("山田"));
      (accept ? dialog->btnOk() : dialog->btnCancel())->click();
    });
    // A sentinel value: after a cancel, answer must stay exactly as it was.
    std::string answer = "unchanged";
    EXPECT_EQ(host.AskLine(Sjis(u8"名前は？"), Sjis(u8"名無し"), answer), accept);
    EXPECT_EQ(prompt, QStringLiteral("名前は？"));
    EXPECT_EQ(initial, QStringLiteral("名無し"));
    EXPECT_EQ(answer, accept ? Sjis(u8"山田") : std::string("unchanged"));
  }
}

TEST(QtHost, OutputShowAndClose) {
  TfrmMoru w;
  QtHost host(w);
  // Without a run there is no text cursor: nothing is drawn.
  host.Output(Sjis(u8"一\r\n二"));
  EXPECT_EQ(InkIn(w.Canvas(), w.Canvas().rect()), 0);
  host.ShowMainWindow();
  EXPECT_TRUE(w.isVisible());
  int asked = 0;
  // The hook refuses the first request and allows the second, so only the second CloseMainWindow
  // hides the window.
  w.SetCloseHook([&] { return ++asked > 1; });
  host.CloseMainWindow();
  EXPECT_TRUE(w.isVisible());
  host.CloseMainWindow();
  EXPECT_FALSE(w.isVisible());
}

// ---------------------------------------------------------------- console host

struct Console {
  // The members are initialised in declaration order, so the streams exist before host is given
  // references to them; the null argument means no pump function.
  explicit Console(const std::string& input) : in(input), host(nullptr, in, out, err) {}
  std::istringstream in;
  std::ostringstream out, err;
  ConsoleHost host;
};

TEST(ConsoleHost, YesNo) {
  struct Row {
    std::string input;  // empty stream: end of input
    bool expected;
  };
  // Yes answers are y, yes or はい in any case, after surrounding spaces, tabs and CR are trimmed,
  // with or without a final newline. Everything else is false, including 1, extra words, はい。 and
  // an empty stream.
  const std::vector<Row> rows = {
      {"y\n", true},
      {"Y\n", true},
      {"yes\n", true},
      {"YeS\n", true},
      {Utf8(u8"はい\n"), true},
      {"1\n", false},
      {"yes\r\n", true},
      {"y", true},
      {"n\n", false},
      {"no\n", false},
      {"\n", false},
      {"yes please\n", false},
      {" y\t\n", true},
      {"2\n", false},
      {Utf8(u8"いいえ\n"), false},
      {Utf8(u8" はい \n"), true},
      {Utf8(u8"はい。\n"), false},
      {"", false},
  };
  for (const Row& r : rows) {
    Console c(r.input);
    // Only the prompt is printed, converted to UTF-8 with LF line ends and a newline added; the
    // caption never appears, and nothing goes to standard error.
    EXPECT_EQ(c.host.AskYesNo(Sjis(u8"続けますか？\r\nはい／いいえ"), Sjis(u8"もるか")), r.expected) << r.input;
    EXPECT_EQ(c.out.str(), Utf8(u8"続けますか？\nはい／いいえ\n")) << r.input;
    EXPECT_EQ(c.err.str(), "");
  }
}

TEST(ConsoleHost, YesNoCancel) {
  struct Row {
    std::string input;
    YesNoCancel expected;
  };
  // Only y, yes and はい give Yes, and only n, no and いいえ give No. Any other line, an empty line, or
  // the end of input gives Cancel.
  const std::vector<Row> rows = {
      {"y\n", YesNoCancel::Yes},      {"YES\n", YesNoCancel::Yes},  {Utf8(u8"はい\n"), YesNoCancel::Yes},
      {"1\r\n", YesNoCancel::Cancel}, {"n\n", YesNoCancel::No},     {"No\n", YesNoCancel::No},
      {"0\n", YesNoCancel::Cancel},   {" N \n", YesNoCancel::No},   {Utf8(u8"いいえ\n"), YesNoCancel::No},
      {"\n", YesNoCancel::Cancel},    {"c\n", YesNoCancel::Cancel}, {"2\n", YesNoCancel::Cancel},
      {"", YesNoCancel::Cancel},
  };
  for (const Row& r : rows) {
    Console c(r.input);
    EXPECT_EQ(c.host.AskYesNoCancel(Sjis(u8"保存しますか？"), ""), r.expected) << r.input;
    EXPECT_EQ(c.out.str(), Utf8(u8"保存しますか？\n")) << r.input;
  }
}

TEST(ConsoleHost, InputLine) {
  struct Row {
    std::string input;
    bool ok;
    std::string answer;
  };
  // Only the first line is taken, with its CR dropped. A last line without a newline still counts,
  // an empty line gives the initial text, and inner and outer spaces stay as typed. The end of
  // input returns false and leaves the answer untouched; answers come back in Shift_JIS.
  const std::vector<Row> rows = {
      {Utf8(u8"山田 太郎\nつぎ\n"), true, Sjis(u8"山田 太郎")},
      {"abc\r\n", true, "abc"},
      {"last line without end", true, "last line without end"},
      {"\n", true, Sjis(u8"初期")},  // an empty line: the initial text
      {"  x \n", true, "  x "},      // the answer as typed
      {"", false, "unchanged"},
  };
  for (const Row& r : rows) {
    Console c(r.input);
    std::string answer = "unchanged";
    EXPECT_EQ(c.host.AskLine(Sjis(u8"名前は？"), Sjis(u8"初期"), answer), r.ok) << r.input;
    EXPECT_EQ(answer, r.answer) << r.input;
    EXPECT_EQ(c.out.str(), Utf8(u8"名前は？\n"));
  }
}

TEST(ConsoleHost, QuestionsReadOneLineEach) {
  // Each question consumes exactly one line. The fourth one finds the input used up and returns
  // false.
  Console c("y\nn\nname\n");
  EXPECT_TRUE(c.host.AskYesNo("a", ""));
  EXPECT_EQ(c.host.AskYesNoCancel("b", ""), YesNoCancel::No);
  std::string answer;
  EXPECT_TRUE(c.host.AskLine("c", "", answer));
  EXPECT_EQ(answer, "name");
  EXPECT_FALSE(c.host.AskYesNo("d", ""));
  // Each prompt is printed on a line of its own, in the order it was asked.
  EXPECT_EQ(c.out.str(), "a\nb\nc\nd\n");
}

TEST(ConsoleHost, MessagesAndOutputGoToStandardOutput) {
  Console c("");
  c.host.ShowMessage(Sjis(u8"こんにちは\r\n世界"));
  c.host.Output(Sjis(u8"表示\r\n\r\n"));
  c.host.ShowMessage("");
  // Messages and output both go to standard output in UTF-8 with LF line ends; nothing goes to
  // standard error.
  EXPECT_EQ(c.out.str(), Utf8(u8"こんにちは\n世界\n表示\n\n\n\n"));
  EXPECT_EQ(c.err.str(), "");
  EXPECT_TRUE(c.host.IsConsole());
}

TEST(ConsoleHost, ErrorLogGoesToStandardErrorAndStops) {
  struct Row {
    std::string log;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {Sjis(u8"[エラー] a.mrk(3行目): 一\r\n[エラー] a.mrk(3行目): 二\r\n"),
       Utf8(u8"[エラー] a.mrk(3行目): 一\n[エラー] a.mrk(3行目): 二\n")},
      {Sjis(u8"[エラー] a.mrk(1行目): 改行なし"), Utf8(u8"[エラー] a.mrk(1行目): 改行なし\n")},
  };
  // The prompt for the three choices, printed to standard error only when the debug choice is
  // offered.
  const std::string ask = Utf8(u8"実行を続ける(c) 終了(q) デバッグする(d)\n");
  for (const Row& r : rows) {
    for (bool debug : {false, true}) {
      Console c("");
      // With empty input the result is Stop in both modes; the log itself is written to standard
      // error, and a final newline is added when the log lacks one.
      EXPECT_EQ(c.host.ShowErrorDialog(r.log, debug), ErrorChoice::Stop);
      // With the debug choice the console asks; the end of input stops.
      EXPECT_EQ(c.err.str(), r.expected + (debug ? ask : ""));
      EXPECT_EQ(c.out.str(), "");
    }
  }
}

TEST(ConsoleHost, TheDebugChoiceReadsOneLine) {
  // Surrounding spaces are trimmed. An unknown answer stops at once rather than reading another
  // line, so in x then c the c is never read. An empty line also stops.
  const std::vector<std::pair<std::string, ErrorChoice>> answers = {{"c\n", ErrorChoice::Continue},
                                                                    {" d \n", ErrorChoice::Debug},
                                                                    {"q\n", ErrorChoice::Stop},
                                                                    {"x\nc\n", ErrorChoice::Stop},
                                                                    {"\n", ErrorChoice::Stop}};
  for (const auto& [input, choice] : answers) {
    Console c(input);
    EXPECT_EQ(c.host.ShowErrorDialog(Sjis(u8"[エラー] a.mrk(1行目): 誤り"), true), choice) << input;
    EXPECT_EQ(c.out.str(), "");
  }
}

TEST(ConsoleHost, PumpsThroughTheGivenFunction) {
  int pumped = 0;
  std::istringstream in;
  std::ostringstream out, err;
  // Each PumpEvents call runs the given function once. Showing and closing the main window print
  // nothing on a console host.
  ConsoleHost host([&] { ++pumped; }, in, out, err);
  host.PumpEvents();
  host.PumpEvents();
  EXPECT_EQ(pumped, 2);
  host.ShowMainWindow();
  host.CloseMainWindow();
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace moruka
