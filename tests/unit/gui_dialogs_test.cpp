// The dialog windows of the GUI host on the offscreen platform: layouts
// against their formulas from the same font metrics, answers by Enter,
// Escape, closing, clicks, double-clicks and type-ahead, the cancelled flags,
// Japanese buttons, the pickers' results and the closing of open dialogs
// when the run ends.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "base/sjis_literal.h"
#include "gui/dialogs/button_dialog.h"
#include "gui/dialogs/input_dialog.h"
#include "gui/dialogs/memo_dialog.h"
#include "gui/dialogs/progress_dialog.h"
#include "gui/dialogs/select_dialog.h"
#include "gui/host/font_spec.h"
#include "gui/host/main_window.h"
#include "gui/host/qt_host.h"
#include "gui_test_util.h"
#include "platform/encoding.h"

namespace moruka {
namespace {

// Converts a UTF-8 literal to the Shift JIS bytes the host calls take; the cast is needed because
// a char8_t pointer does not convert to const char* on its own.
std::string Sjis(const char8_t* s) { return SjisFromUtf8(reinterpret_cast<const char*>(s)); }

// Returns the top-left corner a window of this size has when centred on the primary screen, with
// integer division. For example, a 300×100 client on an 800×600 screen at the origin gives (250,
// 250).
QPoint CentredOnScreen(QSize client) {
  const QRect s = QGuiApplication::primaryScreen()->geometry();
  return QPoint(s.x() + (s.width() - client.width()) / 2, s.y() + (s.height() - client.height()) / 2);
}

// Gives every test the same font choice, so the expected layouts below come from the same metrics
// the dialog uses.
DialogStyle Style() {
  DialogStyle style;
  style.font = QtFont(FontChoice{"ＭＳ ゴシック"_sj, false, false, false, 12});
  return style;
}

// ---------------------------------------------------------------- input box

TEST(InputBox, LayoutFollowsThePrompt) {
  // The short prompt leaves the 300-pixel floor in charge of the width, and the long one is wider
  // than it, so both sides of max(label + 16, 300) are checked.
  for (const QString& prompt :
       {QStringLiteral("名前"),
        QStringLiteral("とても長い質問の文章で、入力欄の最小幅である三百ピクセルを超えるはずです。")}) {
    TfrmInputBox box;
    QRect label, edit, panel, ok, cancel;
    QSize client;
    QPoint pos;
    QWidget* focus = nullptr;
    // The geometry is copied out here and checked only after Run returns. The OK click is what
    // makes Run return true.
    WhileModal act([&] {
      label = box.lblMsg()->geometry();
      edit = box.edtInput()->geometry();
      panel = box.panel()->geometry();
      ok = box.btnOk()->geometry();
      cancel = box.btnCancel()->geometry();
      client = box.size();
      pos = box.pos();
      focus = box.focusWidget();
      box.btnOk()->click();
    });
    QString answer;
    ASSERT_TRUE(box.Run(QStringLiteral("題"), prompt, QString(), Style(), answer));
    SCOPED_TRACE(prompt.toStdString());
    EXPECT_EQ(box.windowTitle(), QStringLiteral("題"));
    EXPECT_EQ(label.topLeft(), QPoint(8, 8));
    // For example, a 40-pixel label gives a 300-pixel client, and a 420-pixel label gives a
    // 436-pixel client.
    EXPECT_EQ(client.width(), std::max(label.width() + 16, 300));
    EXPECT_EQ(edit.topLeft(), QPoint(8, 8 + label.height() + 8));
    EXPECT_EQ(edit.width(), client.width() - 16);
    EXPECT_EQ(panel.y(), edit.y() + edit.height() + 8);
    EXPECT_EQ(panel.x(), (client.width() - panel.width()) / 2);
    EXPECT_EQ(client.height(), panel.y() + panel.height() + 8);
    EXPECT_EQ(ok.size(), QSize(81, 25));
    EXPECT_EQ(cancel.size(), QSize(81, 25));
    // The two buttons are 81 wide, so a step of 88 leaves a 7-pixel gap between them.
    EXPECT_EQ(cancel.x() - ok.x(), 88);
    EXPECT_EQ(pos, CentredOnScreen(client));
    EXPECT_EQ(focus, box.edtInput());
    EXPECT_EQ(box.btnOk()->text(), QStringLiteral("&OK"));
    EXPECT_EQ(box.btnCancel()->text(), QStringLiteral("キャンセル(&C)"));
    // Plain text shows the prompt literally, so markup in a script's question is not rendered.
    EXPECT_EQ(box.lblMsg()->textFormat(), Qt::PlainText);
  }
}

TEST(InputBox, EnterEscapeAndClose) {
  struct Row {
    const char* how;
    bool ok;
    QString answer;
  };
  // Enter accepts the initial text with the typed characters after it. Escape and closing both
  // cancel, and both leave an empty answer.
  for (const Row& r : {Row{"enter", true, QStringLiteral("初期abc")}, Row{"escape", false, QString()},
                       Row{"close", false, QString()}}) {
    TfrmInputBox box;
    WhileModal act([&] {
      // End puts the cursor after the initial text, so the typed characters are appended, giving
      // 初期abc.
      QTest::keyClick(box.edtInput(), Qt::Key_End);
      QTest::keyClicks(box.edtInput(), QStringLiteral("abc"));
      if (std::string(r.how) == "enter")
        QTest::keyClick(box.edtInput(), Qt::Key_Return);
      else if (std::string(r.how) == "escape")
        QTest::keyClick(box.edtInput(), Qt::Key_Escape);
      else
        box.close();
    });
    // The sentinel shows that Run overwrites the answer even when the box is cancelled.
    QString answer = QStringLiteral("unchanged");
    EXPECT_EQ(box.Run(QStringLiteral("t"), QStringLiteral("p"), QStringLiteral("初期"), Style(), answer), r.ok)
        << r.how;
    EXPECT_EQ(answer, r.answer) << r.how;
    // Cancelled always reports the opposite of what Run returned.
    EXPECT_EQ(box.Cancelled(), !r.ok);
  }
}

TEST(InputBox, TakesTheInputMethodStateOfTheStyle) {
  for (bool on : {true, false}) {
    TfrmInputBox box;
    // It starts as the opposite of the expected value, so the check fails if the action never
    // reads the attribute.
    bool seen = !on;
    WhileModal act([&] {
      seen = box.edtInput()->testAttribute(Qt::WA_InputMethodEnabled);
      QTest::keyClick(box.edtInput(), Qt::Key_Return);
    });
    DialogStyle style = Style();
    style.inputMethod = on;
    QString answer;
    box.Run(QStringLiteral("t"), QStringLiteral("p"), QString(), style, answer);
    EXPECT_EQ(seen, on);
  }
}

// ---------------------------------------------------------------- list choice

const QStringList kFruit = {QStringLiteral("りんご"), QStringLiteral("みかん"), QStringLiteral("ぶどう"),
                            QStringLiteral("apple")};

// Compared with the input box, the width floor is 280, the list is a fixed 169 pixels high and the
// buttons step by 96.
TEST(SelectDialog, Layout) {
  TfrmSelectDialog box;
  QRect label, list, edit, panel, ok, cancel;
  QSize client;
  WhileModal act([&] {
    label = box.Label1()->geometry();
    list = box.ListBox()->geometry();
    edit = box.EditResult()->geometry();
    panel = box.panel()->geometry();
    ok = box.btnOk()->geometry();
    cancel = box.btnCancel()->geometry();
    client = box.size();
    box.btnCancel()->click();
  });
  QString answer;
  // Here the arguments are the title, the message, the items, the initial edit text, the editable
  // flag, the style and the answer. Cancelling returns false.
  EXPECT_FALSE(box.Run(QStringLiteral("題"), QStringLiteral("どれ？"), kFruit, QString(), true, Style(), answer));
  EXPECT_EQ(client.width(), std::max(label.width() + 16, 280));
  // The label starts at y 8, so the list sits 8 pixels below the label's bottom.
  EXPECT_EQ(list.topLeft(), QPoint(8, label.height() + 16));
  EXPECT_EQ(list.size(), QSize(client.width() - 16, 169));
  EXPECT_EQ(edit.topLeft(), QPoint(8, list.y() + list.height() + 8));
  EXPECT_EQ(edit.width(), client.width() - 16);
  EXPECT_EQ(panel.y(), edit.y() + edit.height() + 8);
  EXPECT_EQ(panel.x(), (client.width() - panel.width()) / 2);
  EXPECT_EQ(client.height(), panel.y() + panel.height() + 8);
  EXPECT_EQ(cancel.x() - ok.x(), 96);
  EXPECT_EQ(ok.size(), QSize(81, 25));
  EXPECT_EQ(box.pos(), CentredOnScreen(client));
  EXPECT_EQ(box.ListBox()->count(), 4);
}

TEST(SelectDialog, ClicksKeysAndTypeAhead) {
  struct Row {
    const char* how;
    bool editable;
    bool ok;
    QString answer;
  };
  // A click copies the item into the edit, and a double-click accepts even with a read-only edit.
  // Typing into a read-only edit changes nothing, but Enter still accepts the initial text.
  const std::vector<Row> rows = {
      {"click then enter in list", true, true, QStringLiteral("みかん")},
      {"double-click", false, true, QStringLiteral("ぶどう")},
      {"type in edit then enter", true, true, QStringLiteral("初期x")},
      {"type in read-only edit", false, true, QStringLiteral("初期")},
      {"click then escape", true, false, QString()},
      {"close", true, false, QString()},
  };
  for (const Row& r : rows) {
    TfrmSelectDialog box;
    // The row's C string is copied into a std::string, so the comparisons below compare text and
    // not pointers.
    const std::string how = r.how;
    WhileModal act([&] {
      QListWidget* list = box.ListBox();
      QWidget* view = list->viewport();
      if (how == "click then enter in list" || how == "click then escape") {
        // Mouse events go to the viewport, at the centre of item 1 (みかん).
        QTest::mouseClick(view, Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        EXPECT_EQ(box.EditResult()->text(), QStringLiteral("みかん"));
        QTest::keyClick(list, how == "click then escape" ? Qt::Key_Escape : Qt::Key_Return);
      } else if (how == "double-click") {
        // A double-click is a press and release, then the double-click itself.
        const QPoint at = list->visualItemRect(list->item(2)).center();
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        QTest::mouseDClick(view, Qt::LeftButton, {}, at);
      } else if (how.rfind("type", 0) == 0) {
        QTest::keyClick(box.EditResult(), Qt::Key_End);
        QTest::keyClicks(box.EditResult(), QStringLiteral("x"));
        QTest::keyClick(box.EditResult(), Qt::Key_Return);
      } else {
        box.close();
      }
    });
    QString answer;
    EXPECT_EQ(
        box.Run(QStringLiteral("t"), QStringLiteral("m"), kFruit, QStringLiteral("初期"), r.editable, Style(), answer),
        r.ok)
        << r.how;
    EXPECT_EQ(answer, r.answer) << r.how;
    // Whatever flag the run used, the edit is writable again once Run has returned.
    EXPECT_FALSE(box.EditResult()->isReadOnly());  // editable again afterwards
  }
}

TEST(SelectDialog, TypeAheadSelectsTheFirstItemStartingWithTheCharacter) {
  TfrmSelectDialog box;
  // -2 is a value currentRow never returns, so a row of -1 (no current row) can still be told
  // apart.
  int after_a = -2, after_z = -2, after_mi = -2;
  WhileModal act([&] {
    QListWidget* list = box.ListBox();
    QTest::keyClicks(list, QStringLiteral("a"));
    after_a = list->currentRow();
    QTest::keyClicks(list, QStringLiteral("z"));
    after_z = list->selectedItems().size();
    QKeyEvent mi(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("み"));  // typed through the input method
    QApplication::sendEvent(list, &mi);
    after_mi = list->currentRow();
    box.btnCancel()->click();
  });
  QString answer;
  box.Run(QStringLiteral("t"), QStringLiteral("m"), kFruit, QString(), true, Style(), answer);
  // apple, at row 3, is the only item starting with a. Typing みかん's first character through a key
  // event that carries text only moves to row 1.
  EXPECT_EQ(after_a, 3);
  EXPECT_EQ(after_z, 0);  // no match: no selection
  EXPECT_EQ(after_mi, 1);
}

// ---------------------------------------------------------------- button choice

// The button width of the formula for these choices.
int ButtonWidth(const QFont& font, const QStringList& choices) {
  // Takes the widest advance among the choices, with a floor of 30, scales it by 1.3 and
  // truncates. For example, a widest advance of 60 gives 78, and choices all under 30 give 39.
  QFontMetrics m(font);
  int w = 30;
  for (const QString& c : choices) w = std::max(w, m.horizontalAdvance(c));
  return static_cast<int>(1.3 * w);
}

TEST(SelectButton, SideBySideEitherSideOfTheThreshold) {
  const QStringList choices = {QStringLiteral("はい"), QStringLiteral("いいえ"), QStringLiteral("全ていいえ")};
  TfrmSelectButton probe;
  // This probe is laid out at 640 only to learn the label's size and font for the formulas.
  probe.Arrange(QStringLiteral("t"), QStringLiteral("m"), choices, Style(), 640);
  const int w = ButtonWidth(probe.Label1()->font(), choices);
  const int lh = probe.Label1()->height(), lw = probe.Label1()->width();
  // p is twice the font's line height, truncated. Buttons are 0.8 p tall, and stacked rows are p
  // apart.
  const int p = static_cast<int>(2.0 * QFontMetrics(probe.Label1()->font()).height());
  // 0.8 × main > n × w × 1.1: side by side.
  const double need = 3 * w * 1.1 / 0.8;
  // For example, with w = 78, need is 3 × 78 × 1.1 / 0.8 = 321.75, so the main width is 322 on the
  // side-by-side side and 320 on the stacked side.
  const int wide = static_cast<int>(need) + 1, narrow = static_cast<int>(need) - 1;
  {
    TfrmSelectButton box;
    box.Arrange(QStringLiteral("題"), QStringLiteral("m"), choices, Style(), wide);
    ASSERT_EQ(box.Buttons().size(), 3u);
    // Buttons are placed at i × w × 1.1 + 8, truncated. With w = 78 the x positions are 8, 93 and
    // 179, all on the row just under the label.
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(box.Buttons()[i]->geometry(),
                QRect(static_cast<int>(i * w * 1.1 + 8), 16 + lh, w, static_cast<int>(0.8 * p)));
    EXPECT_EQ(box.width(), std::max(static_cast<int>(3 * w * 1.1 + 16), lw + 16));
    EXPECT_EQ(box.height(), p + 16 + lh);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("題"));
  }
  {
    TfrmSelectButton box;
    box.Arrange(QStringLiteral("題"), QStringLiteral("m"), choices, Style(), narrow);
    // When the stacked buttons are wider than the label they set the width and sit at x 8;
    // otherwise they are centred in the label's width.
    const int client = lw < w ? w + 16 : lw + 16;
    const int x0 = lw < w ? 8 : (client - w) / 2;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(box.Buttons()[i]->geometry(), QRect(x0, lh + 16 + i * p, w, static_cast<int>(0.8 * p)));
    // The height is three rows of p plus the label and 16 pixels of margins.
    EXPECT_EQ(box.size(), QSize(client, 3 * p + lh + 16));
    EXPECT_EQ(box.pos(), CentredOnScreen(box.size()));
  }
}

TEST(SelectButton, FiftyButtonsStackedFromTheTopOfTheScreen) {
  QStringList sixty;
  for (int i = 1; i <= 60; ++i) sixty << QStringLiteral("選択%1").arg(i);
  TfrmSelectButton box;
  box.Arrange(QStringLiteral("t"), QStringLiteral("m"), sixty, Style(), 640);
  // Of the 60 choices only the first 50 become buttons.
  EXPECT_EQ(box.Buttons().size(), 50u);
  EXPECT_EQ(box.Buttons().back()->text(), QStringLiteral("選択50"));
  // Taller than the screen: the top is 0, never negative.
  EXPECT_EQ(box.y(), QGuiApplication::primaryScreen()->geometry().y());
}

TEST(SelectButton, ClickAnswersItsChoiceAndClosingCancels) {
  const QStringList choices = {QStringLiteral("A&B"), QStringLiteral("二")};
  // 0 and 1 click the button at that index, and -1 closes the box, which makes Run return -1.
  for (int press : {0, 1, -1}) {
    TfrmSelectButton box;
    box.Arrange(QStringLiteral("t"), QStringLiteral("m"), choices, Style(), 640);
    EXPECT_EQ(box.Buttons()[0]->text(), QStringLiteral("A&&B"));  // shown as it is
    WhileModal act([&] {
      if (press >= 0)
        QTest::mouseClick(box.Buttons()[press], Qt::LeftButton);
      else
        box.close();
    });
    EXPECT_EQ(box.Run(), press);
  }
}

// ---------------------------------------------------------------- host questions

TEST(QtHostDialogs, YesNoClosesOnlyByItsButtons) {
  // Each host test builds its own main window and a host around it, so no dialog state carries
  // over between tests.
  TfrmMoru w;
  QtHost host(w);
  QStringList texts;
  bool still_open = false;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  WhileModal act([&] {
    auto* box = ActiveModal<QMessageBox>();
    ASSERT_NE(box, nullptr);
    icon = box->icon();
    for (QAbstractButton* b : box->buttons()) texts << b->text();
    // Neither Escape nor closing ends this question; only the No click does, and that makes
    // AskYesNo return false.
    QTest::keyClick(box, Qt::Key_Escape);
    box->close();
    QApplication::processEvents();
    still_open = box->isVisible();
    box->button(QMessageBox::No)->click();
  });
  EXPECT_FALSE(host.AskYesNo(Sjis(u8"続けますか？"), Sjis(u8"もるか")));
  EXPECT_TRUE(still_open);
  EXPECT_EQ(icon, QMessageBox::Question);
  // The texts are sorted so the check does not depend on the order in which the buttons are laid
  // out.
  texts.sort();
  EXPECT_EQ(texts, (QStringList{QStringLiteral("いいえ(&N)"), QStringLiteral("はい(&Y)")}));
}

TEST(QtHostDialogs, QuestionsWithoutCaptionShowTheApplicationTitle) {
  TfrmMoru w;
  w.SetAppTitle(QStringLiteral("わたしの道具"));
  QtHost host(w);
  QStringList captions;
  WhileModal act([&] {
    auto* box = ActiveModal<QMessageBox>();
    ASSERT_NE(box, nullptr);
    captions << box->windowTitle();
    box->button(QMessageBox::No)->click();
  });
  // An empty caption gives the application title, for both the yes/no and the yes/no/cancel
  // question.
  host.AskYesNo(Sjis(u8"続けますか？"), "");
  WhileModal again([&] {
    auto* box = ActiveModal<QMessageBox>();
    ASSERT_NE(box, nullptr);
    captions << box->windowTitle();
    box->button(QMessageBox::No)->click();
  });
  host.AskYesNoCancel(Sjis(u8"保存？"), "");
  EXPECT_EQ(captions, (QStringList{QStringLiteral("わたしの道具"), QStringLiteral("わたしの道具")}));
}

TEST(QtHostDialogs, WarningHasItsCaption) {
  TfrmMoru w;
  QtHost host(w);
  QString caption, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  WhileModal act([&] {
    auto* box = ActiveModal<QMessageBox>();
    ASSERT_NE(box, nullptr);
    caption = box->windowTitle();
    text = box->text();
    icon = box->icon();
    // Enter answers the warning's only button.
    QTest::keyClick(box, Qt::Key_Return);
  });
  host.ShowWarning(Sjis(u8"操作出来ません！"), Sjis(u8"セキュリティの警告"));
  EXPECT_EQ(caption, QStringLiteral("セキュリティの警告"));
  EXPECT_EQ(text, QStringLiteral("操作出来ません！"));
  EXPECT_EQ(icon, QMessageBox::Warning);
}

TEST(QtHostDialogs, YesNoCancelEscapeCancels) {
  TfrmMoru w;
  QtHost host(w);
  QStringList texts;
  WhileModal act([&] {
    auto* box = ActiveModal<QMessageBox>();
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* b : box->buttons()) texts << b->text();
    QTest::keyClick(box, Qt::Key_Escape);
  });
  // In the three-way question, Escape is taken as Cancel.
  EXPECT_EQ(host.AskYesNoCancel(Sjis(u8"保存？"), Sjis(u8"もるか")), YesNoCancel::Cancel);
  EXPECT_TRUE(texts.contains(QStringLiteral("キャンセル")));
}

TEST(QtHostDialogs, ButtonsAnswerTheScriptsOwnText) {
  TfrmMoru w;
  QtHost host(w);
  const std::vector<std::string> choices = {Sjis(u8"赤&緑"), Sjis(u8"青")};
  WhileModal act([&] {
    auto* box = ActiveModal<TfrmSelectButton>();
    ASSERT_NE(box, nullptr);
    box->Buttons()[0]->click();
  });
  std::string answer;
  ASSERT_TRUE(host.AskButtons(Sjis(u8"どれ？"), choices, answer));
  // The answer is the script's own Shift JIS text, ampersand included, not the doubled text shown
  // on the button.
  EXPECT_EQ(answer, choices[0]);
}

TEST(QtHostDialogs, SecurityQuestionHasFourAnswers) {
  TfrmMoru w;
  QtHost host(w);
  // Each button index maps to its answer, and closing the window (-1) counts as No.
  const std::vector<std::pair<int, SecurityAnswer>> rows = {{0, SecurityAnswer::Yes},
                                                            {1, SecurityAnswer::No},
                                                            {2, SecurityAnswer::AllYes},
                                                            {3, SecurityAnswer::AllNo},
                                                            {-1, SecurityAnswer::No}};
  for (const auto& [press, expected] : rows) {
    QStringList captions;
    QString title;
    QPushButton* safe = nullptr;
    WhileModal act([&] {
      auto* box = ActiveModal<TfrmSelectButton>();
      ASSERT_NE(box, nullptr);
      for (QPushButton* b : box->Buttons()) captions << b->text();
      title = box->windowTitle();
      for (QPushButton* b : box->Buttons())
        if (b->isDefault()) safe = b;
      if (press >= 0)
        box->Buttons()[press]->click();
      else
        box->close();
    });
    EXPECT_EQ(host.AskSecurity(Sjis(u8"\"x\"へ書き込みます。")), expected);
    EXPECT_EQ(captions, (QStringList{QStringLiteral("はい"), QStringLiteral("いいえ"), QStringLiteral("全てはい"),
                                     QStringLiteral("全ていいえ")}));
    // Enter answers いいえ; the title names the runtime and the action.
    ASSERT_NE(safe, nullptr);
    EXPECT_EQ(safe->text(), QStringLiteral("いいえ"));
    EXPECT_EQ(title, QStringLiteral("moruka セキュリティの確認 - \"x\"へ書き込みます。"));
  }
}

TEST(QtHostDialogs, MemoOkCancelAndClose) {
  TfrmMoru w;
  QtHost host(w);
  struct Row {
    const char* how;
    bool ok;
    std::string answer;
  };
  // Closing keeps the edited text like OK, while Cancel empties the answer. The lines come back
  // joined by CR LF, so "old", Enter and "new" give "old\r\nnew".
  for (const Row& r : {Row{"ok", true, "old\r\nnew"}, Row{"cancel", false, ""}, Row{"close", true, "old\r\nnew"}}) {
    QString caption;
    WhileModal act([&] {
      auto* box = ActiveModal<TfrmMemoDialog>();
      ASSERT_NE(box, nullptr);
      caption = box->windowTitle();
      box->memo()->moveCursor(QTextCursor::End);
      QTest::keyClick(box->memo(), Qt::Key_Return);
      QTest::keyClicks(box->memo(), QStringLiteral("new"));
      if (std::string(r.how) == "ok")
        box->btnOK()->click();
      else if (std::string(r.how) == "cancel")
        box->btnCancel()->click();
      else
        box->close();
    });
    std::string answer;
    // With an empty third argument, the caption checked below is メモ帳.
    EXPECT_EQ(host.EditMemo("old", answer, std::string()), r.ok) << r.how;
    EXPECT_EQ(answer, r.answer) << r.how;
    EXPECT_EQ(caption, QStringLiteral("メモ帳"));
  }
}

TEST(QtHostDialogs, ColourAndFontPickers) {
  TfrmMoru w;
  QtHost host(w);
  WhileModal pick_colour([&] {
    auto* box = ActiveModal<QColorDialog>();
    ASSERT_NE(box, nullptr);
    box->setCurrentColor(QColor(0x12, 0x34, 0x56));
    box->accept();
  });
  int64_t colour = 0;
  ASSERT_TRUE(host.PickColour(colour));
  // Red is the low byte, green is the next and blue is the third: 0x12 + 0x3400 + 0x560000 =
  // 0x563412.
  EXPECT_EQ(colour, 0x12 + 0x34 * 256 + 0x56 * 65536);

  WhileModal pick_font([&] {
    auto* box = ActiveModal<QFontDialog>();
    ASSERT_NE(box, nullptr);
    // DejaVu Sans (fontconfig's own default faces) has a bold style.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(12);
    f.setBold(true);
    f.setUnderline(true);
    box->setCurrentFont(f);
    box->accept();
  });
  FontChoice font;
  ASSERT_TRUE(host.PickFont(font));
  EXPECT_EQ(font.face, "DejaVu Sans");
  EXPECT_TRUE(font.bold);
  EXPECT_FALSE(font.italic);
  EXPECT_TRUE(font.underline);
  EXPECT_EQ(font.size, 12);

  // The dialog is rejected through the QDialog base, and the colour question then returns false.
  WhileModal cancel([&] { ActiveModal<QDialog>()->reject(); });
  EXPECT_FALSE(host.PickColour(colour));
}

TEST(QtHostDialogs, FilePickersTakeTheFilterAndGiveFullNames) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString old = QDir::currentPath();
  // The working folder is set to the temporary one so the picker's starting folder can be checked;
  // it is restored at the end.
  QDir::setCurrent(dir.path());
  // This creates an empty file; the temporary QFile closes it when it is destroyed.
  QFile(dir.filePath(QStringLiteral("a.txt"))).open(QIODevice::WriteOnly);
  TfrmMoru w;
  QtHost host(w);
  QStringList filters;
  QString start;
  WhileModal act([&] {
    auto* box = ActiveModal<QFileDialog>();
    ASSERT_NE(box, nullptr);
    filters = box->nameFilters();
    start = box->directory().absolutePath();
    box->selectFile(dir.filePath(QStringLiteral("a.txt")));
    static_cast<QDialog*>(box)->accept();  // the picker's own accept checks the choice
  });
  std::vector<std::string> files;
  // The filter is a sequence of label|pattern pairs separated by |.
  ASSERT_TRUE(host.PickOpenFiles(Sjis(u8"txt 形式(*.txt)|*.txt|全て(*.*)|*.*"), "", files));
  // Labels that already show their patterns are not given them twice.
  EXPECT_EQ(filters, (QStringList{QStringLiteral("txt 形式(*.txt)"), QStringLiteral("全て(*.*)")}));
  EXPECT_EQ(QDir(start).canonicalPath(), QDir(dir.path()).canonicalPath());  // starts in the current folder
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(QString::fromStdString(files[0]), QFileInfo(dir.filePath(QStringLiteral("a.txt"))).absoluteFilePath());
  // A label without patterns gets them appended in brackets, with semicolons turned into spaces. A
  // label holding other patterns is also given the full list.
  EXPECT_EQ(NameFilters(QStringLiteral("画像|*.png;*.bmp")), QStringList{QStringLiteral("画像 (*.png *.bmp)")});
  EXPECT_EQ(NameFilters(QStringLiteral("画像(*.png)|*.png;*.bmp")),
            QStringList{QStringLiteral("画像(*.png) (*.png *.bmp)")});

  WhileModal folder([&] {
    auto* box = ActiveModal<QFileDialog>();
    ASSERT_NE(box, nullptr);
    box->selectFile(dir.path());
    static_cast<QDialog*>(box)->accept();
  });
  std::string chosen;
  ASSERT_TRUE(host.PickFolder("", chosen));
  // The chosen folder comes back ending in a slash.
  EXPECT_EQ(chosen.back(), '/');
  QDir::setCurrent(old);
}

TEST(QtHostDialogs, ProgressWindow) {
  TfrmMoru w;
  QtHost host(w);
  int stopped = 0;
  host.ShowProgress(Sjis(u8"転送中"), [&] { ++stopped; });
  TfrmProg* prog = host.Progress();
  ASSERT_NE(prog, nullptr);
  EXPECT_EQ(prog->windowTitle(), QStringLiteral("進行度表示"));
  EXPECT_EQ(prog->progBar()->geometry(), QRect(8, 8, 257, 17));
  EXPECT_EQ(prog->btnStop()->size(), QSize(41, 17));
  EXPECT_EQ(prog->btnStop()->text(), QStringLiteral("中止"));
  EXPECT_EQ(prog->lblMsg()->text(), QStringLiteral("転送中"));
  EXPECT_TRUE(prog->btnStop()->isEnabled());
  // While the numbers fit in an int, they are passed through unchanged.
  host.SetProgress(50, 200);
  EXPECT_EQ(prog->progBar()->maximum(), 200);
  EXPECT_EQ(prog->progBar()->value(), 50);
  // Both numbers are scaled down together, so the bar stays within int and still shows half; the
  // check allows 2 units for rounding.
  host.SetProgress(3'000'000'000'000LL, 6'000'000'000'000LL);  // beyond int: scaled
  EXPECT_LE(prog->progBar()->maximum(), INT32_MAX);
  EXPECT_NEAR(prog->progBar()->value() * 2.0, prog->progBar()->maximum(), 2.0);
  prog->btnStop()->click();
  EXPECT_EQ(stopped, 1);
  // Updates let events run at most 20 times a second.
  int pumps = 0;
  QTimer each;
  // A zero-interval timer fires each time events are processed, so pumps counts how often the
  // updates let events run.
  each.setInterval(0);
  QObject::connect(&each, &QTimer::timeout, [&] { ++pumps; });
  each.start();
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; clock.elapsed() < 160; ++i) host.SetProgress(i % 1000, 1000);
  EXPECT_GE(pumps, 2);
  // In 160 ms, 20 pumps a second allow about 3, so the bound is elapsed / 50 plus 2 of slack.
  EXPECT_LE(pumps, clock.elapsed() / 50 + 2);
  host.CloseProgress();
  EXPECT_EQ(host.Progress(), nullptr);
  // With no stop callback, the window still shows, but its stop button is disabled.
  host.ShowProgress("x", nullptr);
  ASSERT_NE(host.Progress(), nullptr);
  EXPECT_FALSE(host.Progress()->btnStop()->isEnabled());
  EXPECT_TRUE(host.Progress()->isVisible());
  host.CloseProgress();
}

TEST(QtHostDialogs, EndOfRunClosesOpenDialogs) {
  TfrmMoru w;
  QtHost host(w);
  // Closing the main window while the question is open ends it with false. Unlike the input box's
  // own cancel, it leaves the answer untouched.
  WhileModal act([&] { host.CloseMainWindow(); });  // おわり in a handler
  std::string answer = "unchanged";
  EXPECT_FALSE(host.AskLine("p", "i", answer));
  EXPECT_EQ(answer, "unchanged");
  WhileModal again([&] { host.CloseMainWindow(); });
  EXPECT_FALSE(host.AskYesNo("q", "t"));  // even the box that closes only by its buttons
}

// ---------------------------------------------------------------- font texts

TEST(FontSpec, Resolution) {
  // The rows cover several cases. Face names match regardless of case and full width, and
  // full-width digits and the ideographic space are normalised. Styles come from 太字, 斜体, 下線 or the
  // katakana words. Size 10.7 truncates to 10, and an unknown or empty face falls back to ＭＳ ゴシック.
  // A missing size is 0.
  const std::vector<std::string> installed = {"IPAGothic", "Ｆｕｌｌ Face"_sj, "ＭＳ ゴシック"_sj, "ＭＳ 明朝"_sj};
  struct Row {
    std::string spec;
    std::string face;
    bool bold, italic, underline;
    int size;
  };
  const std::vector<Row> rows = {
      {"ipagothic", "IPAGothic", false, false, false, 0},
      {"ＩＰＡＧＯＴＨＩＣ｜太字｜１２"_sj, "IPAGothic", true, false, false, 12},
      {"IPAGothic|太字 斜体|20"_sj, "IPAGothic", true, true, false, 20},
      {"full face|下線"_sj, "Ｆｕｌｌ Face"_sj, false, false, true, 0},
      {"ＭＳ　明朝||9"_sj, "ＭＳ 明朝"_sj, false, false, false, 9},
      {"無い書体|ボールドイタリックアンダーライン|10.7"_sj, "ＭＳ ゴシック"_sj, true, true, true, 10},
      {"", "ＭＳ ゴシック"_sj, false, false, false, 0},
  };
  for (const Row& r : rows) {
    FontChoice f = ResolveFontSpec(r.spec, installed);
    // The spec is converted back to UTF-8 so a failure message is readable.
    SCOPED_TRACE(Utf8FromSjis(r.spec));
    EXPECT_EQ(f.face, r.face);
    EXPECT_EQ(f.bold, r.bold);
    EXPECT_EQ(f.italic, r.italic);
    EXPECT_EQ(f.underline, r.underline);
    EXPECT_EQ(f.size, r.size);
  }
  // The aliases are offered beside the installed faces and map to IPA fonts.
  const std::vector<std::string>& names = InstalledFontNames();
  EXPECT_NE(std::find(names.begin(), names.end(), std::string("ＭＳ 明朝"_sj)), names.end());
  EXPECT_EQ(QtFont(FontChoice{"ＭＳ 明朝"_sj, false, false, false, 12}).family(), QStringLiteral("IPAMincho"));
  // 12 points at 96 pixels per inch is 16 pixels.
  EXPECT_EQ(QtFont(FontChoice{"ＭＳ 明朝"_sj, false, false, false, 12}).pixelSize(), 16);
}

}  // namespace
}  // namespace moruka
