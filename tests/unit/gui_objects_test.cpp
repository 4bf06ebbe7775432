// The object model on the offscreen platform: the tags property reads
// leave, object numbers never reused, controls of destroyed objects freed
// once no script code runs, and the object list after many objects.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <fstream>
#include <set>
#include <sstream>

#include "app/console_host.h"
#include "app/families.h"
#include "base/sjis.h"
#include "core/interp.h"
#include "gui/host/gui_families.h"
#include "gui/host/main_window.h"
#include "gui/objects/object_model.h"
#include "gui/objects/properties.h"
#include "gui/objects/property_table.h"
#include "gui/objects/widgets.h"
#include "platform/encoding.h"
#include "test_words.h"
#include "words/catalogue.h"
#include "words/vocabulary.h"

namespace moruka {
namespace {

struct ScriptRun {
  TfrmMoru window;
  std::istringstream input;
  std::ostringstream out, err;
  ConsoleHost host{[] { QCoreApplication::processEvents(); }, input, out, err};
  Interp in{TestSetup(host)};
  explicit ScriptRun(const std::string& utf8Script) {
    in.ProgramFile = "t.mrk";
    in.SourceText = SjisFromUtf8(utf8Script);
    in.StartRoutine();
  }
  std::string Out() const { return Utf8FromSjis(out.str()); }
  int Buttons() const { return static_cast<int>(window.findChildren<QPushButton*>().size()); }
};

TEST(GuiObjects, ReadsLeaveTheirTags) {
  ScriptRun run("ボタン1をボタンとして作成\n待機\n");
  auto read = [&](const char* property) {
    run.in.LastKind = "x";
    ReadProperty(run.in, SjisFromUtf8("ボタン1"), SjisFromUtf8(property));
    return run.in.LastKind;
  };
  EXPECT_EQ(read("幅"), "e");
  EXPECT_EQ(read("位置"), "s");
  EXPECT_EQ(read("テキスト"), "s");
  EXPECT_EQ(read("値"), "e");
  EXPECT_EQ(read("名前"), "x");  // unchanged
  EXPECT_EQ(read("種類"), "x");
  EXPECT_EQ(read("ポケット"), "x");
}

// The property table: every property has one row under its id, in the
// fixed order of names scripts use, found by its name as listed and by its
// word-name form (okurigana dropped); no two rows share a name.
TEST(GuiObjects, PropertyTableHasOneRowPerNameInItsFixedOrder) {
  const char* const names[] = {"X",
                               "Y",
                               "幅",
                               "高さ",
                               "テキスト",
                               "アイテム",
                               "値",
                               "画像",
                               "拡大機能",
                               "最大値",
                               "最小値",
                               "タイトル",
                               "向き",
                               "ボタン機能",
                               "可視",
                               "イベント",
                               "クリックした時",
                               "ダブルクリックした時",
                               "マウス押した時",
                               "マウス離した時",
                               "キー押した時",
                               "キー離した時",
                               "変更した時",
                               "編集",
                               "透過処理",
                               "背景色",
                               "サイズ",
                               "名前",
                               "スクロールバー",
                               "フォント書体",
                               "フォントサイズ",
                               "フォント色",
                               "ファイルドロップ",
                               "リサイズ",
                               "ショートカットキー",
                               "IME",
                               "繰り返し回数",
                               "効果音",
                               "マウス動かした時",
                               "追加画像",
                               "選択文字列",
                               "ハンドル",
                               "有効",
                               "選択位置",
                               "選択文字数",
                               "URL",
                               "右側",
                               "下側",
                               "ファイルドロップした時",
                               "スタイル",
                               "W",
                               "H",
                               "位置",
                               "列",
                               "行",
                               "ソート",
                               "種類",
                               "レイアウト",
                               "複数選択",
                               "ポケット",
                               "ポップアップ",
                               "ヒント",
                               "折り返し",
                               "閉じた時"};
  static_assert(sizeof(names) / sizeof(names[0]) == kPropertyCount);
  for (int id = 0; id < kPropertyCount; ++id) {
    SCOPED_TRACE(names[id]);
    const PropertySpec& row = PropertyRow(static_cast<Prop>(id));
    EXPECT_EQ(row.id, id);
    EXPECT_EQ(Utf8FromSjis(row.name), names[id]);
    EXPECT_EQ(FindProperty(SjisFromUtf8(names[id])), &row);
    EXPECT_EQ(FindProperty(StripOkurigana(SjisFromUtf8(names[id]))), &row);
    EXPECT_NE(row.read, nullptr);
  }
  EXPECT_EQ(FindProperty(SjisFromUtf8("クリック時")), &PropertyRow(pClick));
  EXPECT_EQ(FindProperty(SjisFromUtf8(" 幅 ")), &PropertyRow(pWidth));
  EXPECT_EQ(FindProperty(SjisFromUtf8("値段")), nullptr);
}

// Every kind made by 作成 without a position (stacked at the placement
// cursor) and by 作る from its name, then its main properties written and
// read back with the tag the reader leaves.
// The program loads the Qt module only for the catalogue's kInQtModule
// words: exactly the words the module's families build.
TEST(GuiObjects, TheCatalogueMarksExactlyTheModulesWords) {
  std::set<int> moduleIds;
  for (const WordFamily* f : GuiFamilies())
    for (const WordDef& d : f->words) moduleIds.insert(CommandIdOf(d.name));
  std::set<int> marked;
  const CatalogueRow* rows = CatalogueRows();
  for (std::size_t i = 0; i < CatalogueSize(); ++i)
    if (rows[i].kind == WordKind::Command && (rows[i].flags & kInQtModule)) marked.insert(rows[i].id);
  std::string unmarked, notInModule;
  for (int id : moduleIds)
    if (!marked.count(id)) unmarked += std::to_string(id) + " ";
  for (int id : marked)
    if (!moduleIds.count(id)) notInModule += std::to_string(id) + " ";
  EXPECT_EQ(unmarked, "") << "module words without kInQtModule";
  EXPECT_EQ(notInModule, "") << "kInQtModule rows no module family builds";
  EXPECT_TRUE(marked.count(CommandIdOf("TCP接続"_sj)));
  EXPECT_TRUE(marked.count(CommandIdOf("メール送信"_sj)));
  EXPECT_TRUE(marked.count(CommandIdOf("DDE送信"_sj)));
  EXPECT_FALSE(marked.count(CommandIdOf("圧縮"_sj)));  // a family without Qt builds it
}

TEST(GuiObjects, EveryKindCreatedAndItsMainPropertiesReadBack) {
  const char* const kinds[] = {"ボタン",     "エディタ", "イメージ",       "バー",         "コンボ",      "リスト",
                               "メモ",       "フォーム", "グリッド",       "ラベル",       "チェック",    "トラック",
                               "アニメ",     "ブラウザ", "パネル",         "Tエディタ",    "ラジオ",      "スクロール",
                               "タブページ", "ツリー",   "リッチエディタ", "スプリッター", "ポップアップ"};
  std::string script;
  for (const char* k : kinds) script += std::string("作成") + k + "を" + k + "として作成\n「作る" + k + "」を作る\n";
  script += "「作るメニュー」を作る\n待機\n";
  ScriptRun run(script);
  ASSERT_EQ(run.err.str(), "");
  GuiState& gui = GuiStateOf(run.in);
  for (const char* k : kinds) {
    SCOPED_TRACE(k);
    TObjNode* made = gui.FindObject(SjisFromUtf8(std::string("作成") + k));
    TObjNode* fromName = gui.FindObject(SjisFromUtf8(std::string("作る") + k));
    ASSERT_NE(made, nullptr);
    ASSERT_NE(fromName, nullptr);
    EXPECT_EQ(Utf8FromSjis(ObjectKindNames[made->Kind]), k);
    // 作る takes the first kind in table order that ends the name: …Tエディタ
    // and …リッチエディタ are エディタ.
    const std::string expected = std::string(k) == "Tエディタ" || std::string(k) == "リッチエディタ" ? "エディタ" : k;
    EXPECT_EQ(Utf8FromSjis(ObjectKindNames[fromName->Kind]), expected);
  }
  EXPECT_EQ(gui.FindObject(SjisFromUtf8("作るメニュー"))->Kind, okMenu);
  struct Row {
    const char* object;
    const char* property;
    const char* written;  // "" reads only
    const char* read;
    const char* tag;
  };
  const Row rows[] = {
      {"作成ボタン", "テキスト", "実行", "実行", "s"},
      {"作成ボタン", "幅", "90", "90", "e"},
      {"作成エディタ", "テキスト", "あいう", "あいう", "s"},
      {"作成エディタ", "選択位置", "2", "2", "e"},
      {"作成イメージ", "高さ", "50", "50", "e"},
      {"作成バー", "値", "7", "7", "e"},
      {"作成コンボ", "アイテム", "赤\r\n青", "赤\r\n青\r\n", "s"},
      {"作成コンボ", "値", "1", "1", "e"},
      {"作成リスト", "アイテム", "甲\r\n乙", "甲\r\n乙\r\n", "s"},
      {"作成リスト", "値", "1", "1", "e"},
      {"作成リスト", "テキスト", "", "乙", "s"},
      {"作成メモ", "テキスト", "一\r\n二", "一\r\n二", "s"},
      {"作成フォーム", "テキスト", "窓", "窓", "s"},
      {"作成フォーム", "幅", "200", "200", "e"},
      {"作成グリッド", "テキスト", "a,b\r\nc,d", "a,b\r\nc,d\r\n", "s"},
      {"作成ラベル", "テキスト", "見出し", "見出し", "s"},
      {"作成チェック", "値", "1", "1", "e"},
      {"作成トラック", "X", "33", "33", "e"},
      {"作成アニメ", "値", "120", "120", "e"},
      {"作成パネル", "テキスト", "枠", "枠", "s"},
      {"作成Tエディタ", "テキスト", "*ラベル", "*ラベル", "s"},
      {"作成ラジオ", "アイテム", "上\r\n下", "上\r\n下\r\n", "s"},
      {"作成ラジオ", "値", "1", "1", "e"},
      {"作成スクロール", "サイズ", "(1,2,101,52)", "(1,2,101,52)", "s"},
      {"作成タブページ", "テキスト", "一\r\n二", "一\r\n二\r\n", "s"},
      {"作成タブページ", "値", "1", "1", "e"},
      {"作成ツリー", "アイテム", "根\\枝", "根\r\n根\\枝\r\n", "s"},
      {"作成ツリー", "選択位置", "1", "1", "e"},
      {"作成リッチエディタ", "テキスト", "太字", "太字", "s"},
      {"作成スプリッター", "Y", "12", "12", "e"},
      {"作るメニュー", "テキスト", "開く", "開く", "s"},
      {"作るメニュー", "値", "1", "1", "e"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.object) + "の" + r.property);
    const std::string object = SjisFromUtf8(r.object), property = SjisFromUtf8(r.property);
    if (*r.written) WriteProperty(run.in, object, property, Interp::QuoteValue(SjisFromUtf8(r.written)));
    run.in.LastKind = "x";
    EXPECT_EQ(Utf8FromSjis(ReadProperty(run.in, object, property)), r.read);
    EXPECT_EQ(run.in.LastKind, r.tag);
  }
}

// Menus: the bar takes its own room above the client area, which keeps
// 640 × 400; items and the bar go with the run.
TEST(GuiObjects, MenuBarKeepsTheClientAreaAndGoesWithTheRun) {
  auto run = std::make_unique<ScriptRun>("「ファイル\\\\開く」をメニューパス作成\n待機\n");
  QCoreApplication::processEvents();  // the bar is fitted after its items
  ASSERT_TRUE(run->window.HasMenuBar());
  EXPECT_EQ(run->window.Client()->size(), QSize(640, 400));
  EXPECT_GT(run->window.height(), 400);
  EXPECT_EQ(Utf8FromSjis(ReadProperty(run->in, SjisFromUtf8("母艦"), SjisFromUtf8("高さ"))), "400");
  run->in.EndFamilyStates();
  EXPECT_FALSE(run->window.HasMenuBar());
  EXPECT_EQ(run->window.size(), QSize(640, 400));
}

TEST(GuiObjects, NumbersAreNeverReused) {
  ScriptRun run("ボタン1をボタンとして作成\nボタン1を部品破壊\nボタン1をボタンとして作成\n待機\n");
  GuiState& gui = GuiStateOf(run.in);
  EXPECT_EQ(gui.Length(), 3);
  EXPECT_EQ(gui.ObjectAt(1), nullptr);
  ASSERT_NE(gui.ObjectAt(2), nullptr);
  EXPECT_EQ(gui.FindObject(SjisFromUtf8("ボタン1"))->ObjNo, 2);
  EXPECT_EQ(gui.ObjectAt(0)->Name, SjisFromUtf8("母艦"));
}

TEST(GuiObjects, DestroyedControlsAreFreedOnceTheScriptWaits) {
  ScriptRun run("10000回(\nボタン1をボタンとして作成\nボタン1を部品破壊\n)\nボタン2をボタンとして作成\n待機\n");
  EXPECT_EQ(run.err.str(), "");
  for (int i = 0; i < 20 && run.Buttons() > 1; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(run.Buttons(), 1);
  EXPECT_EQ(GuiStateOf(run.in).Length(), 10002);
}

template <class W>
W* ControlOf(ScriptRun& run, const char* name) {
  TObjNode* node = GuiStateOf(run.in).FindObject(SjisFromUtf8(name));
  return node ? dynamic_cast<W*>(node->Control.data()) : nullptr;
}

// What the kind words do to their controls where a script cannot read it
// back: tab position and enabled page, whole-row selection, expanded nodes,
// the character format of a rich edit's selection.
TEST(GuiObjects, KindWordsActOnTheirControls) {
  ScriptRun run(
      "タブ1をタブページとして作成\nタブ1に「一」のタブ追加\nタブ1に「二」のタブ追加\n"
      "タブ1で「下」にタブ位置変更\nタブ1で「左」にタブ位置変更\nタブ1を0にタブ有効変更\n"
      "グリッド1をグリッドとして作成\nグリッド1で「0」にグリッド一行選択変更\n"
      "ツリー1をツリーとして作成\nツリー1に「A\\\\B\\\\C\\nD\\\\E」のツリーアイテム追加\n"
      "ツリー1の「」をツリー展開\nツリー1の「A」をツリー折りたたむ\n"
      "リッチ1をリッチエディタとして作成\nリッチ1は「あいう」\nリッチ1の全て選択を実行\n"
      "文字色は「#0000FF」\n文字書体は「ＭＳ 明朝｜斜体｜20」\nリッチ1のリッチエディタ選択属性変更\n待機\n");
  ASSERT_EQ(run.err.str(), "");
  auto* tabs = ControlOf<QTabWidget>(run, "タブ1");
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->tabPosition(), QTabWidget::South);  // 左 left it at the bottom
  EXPECT_FALSE(tabs->widget(0)->isEnabled());
  EXPECT_TRUE(tabs->widget(1)->isEnabled());
  auto* grid = ControlOf<QTableWidget>(run, "グリッド1");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectItems);
  auto* tree = ControlOf<QTreeWidget>(run, "ツリー1");
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());            // A collapsed …
  EXPECT_FALSE(tree->topLevelItem(0)->child(0)->isExpanded());  // … with all below it
  EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());             // D still open
  auto* rich = ControlOf<QTextEdit>(run, "リッチ1");
  ASSERT_NE(rich, nullptr);
  QTextCursor c(rich->document());
  c.setPosition(1);
  const QTextCharFormat f = c.charFormat();
  EXPECT_EQ(f.foreground().color(), QColor(0, 0, 255));
  EXPECT_TRUE(f.font().italic());
  EXPECT_FALSE(f.font().bold());
  EXPECT_EQ(f.font().family(), QStringLiteral("IPAMincho"));
}

// An アニメ in button mode 1 is raised under the mouse (light top-left,
// dark bottom-right edges) and inverted while the left button is down.
// Frames of different sizes and colours show which one the box is on:
// loading sizes it to the last frame, and playing never resizes it.
TEST(GuiObjects, AnimePlaysItsRoundsThenStopsOnFrameZero) {
  QImage red(10, 10, QImage::Format_RGB32), blue(20, 20, QImage::Format_RGB32);
  red.fill(Qt::red);
  blue.fill(Qt::blue);
  for (int rounds : {0, 1}) {
    AnimeBox box;
    box.interval = 5;
    box.repeatSetting = rounds;
    box.SetFrames({red, blue});
    box.show();
    auto colour = [&] { return box.grab().toImage().pixel(2, 2) & 0xFFFFFF; };
    EXPECT_EQ(box.size(), QSize(20, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return colour() == 0x0000FFu; }, 5000));
    EXPECT_EQ(box.size(), QSize(20, 20));
    // Endless, it comes round to the first frame again; after one round it
    // stops there and stays so.
    ASSERT_TRUE(QTest::qWaitFor([&] { return colour() == 0xFF0000u; }, 5000));
    EXPECT_EQ(box.size(), QSize(20, 20));
    if (rounds == 1) {
      QTest::qWait(50);
      EXPECT_EQ(box.size(), QSize(20, 20));
      EXPECT_EQ(colour(), 0xFF0000u);
    }
  }
}

TEST(GuiObjects, AnimeButtonModeRaisesAndInverts) {
  AnimeBox box;
  QImage frame(48, 48, QImage::Format_RGB32);
  frame.fill(QColor(0x80, 0x80, 0x80));
  box.buttonMode = 1;
  box.SetFrames({frame});
  box.show();
  auto pixel = [&](int x, int y) { return box.grab().toImage().pixel(x, y) & 0xFFFFFF; };
  EXPECT_EQ(pixel(24, 24), 0x808080u);
  QEnterEvent enter(QPointF(24, 24), QPointF(24, 24), QPointF(24, 24));
  QCoreApplication::sendEvent(&box, &enter);
  EXPECT_EQ(pixel(0, 0), box.palette().color(QPalette::Light).rgb() & 0xFFFFFF);
  EXPECT_EQ(pixel(47, 47), box.palette().color(QPalette::Dark).rgb() & 0xFFFFFF);
  EXPECT_EQ(pixel(24, 24), 0x808080u);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(24, 24), QPointF(24, 24), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&box, &press);
  EXPECT_EQ(pixel(24, 24), 0x7F7F7Fu);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(24, 24), QPointF(24, 24), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(&box, &release);
  EXPECT_EQ(pixel(24, 24), 0x808080u);
  box.buttonMode = 0;
  QCoreApplication::sendEvent(&box, &press);
  EXPECT_EQ(pixel(24, 24), 0x808080u);  // mode 0: a plain picture
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of live heap bytes (g++ ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// The memory in use: resident pages, or under AddressSanitizer (whose own
// caches keep pages resident) the live heap as its allocator counts it.
long MemoryInUseKilobytes() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
#endif
}

// 10,000 objects made and destroyed twice: the second round reuses what the
// first one freed (a leak of the controls would be tens of megabytes).
TEST(GuiObjects, MemoryReturnsToItsLevelAfterManyObjects) {
  auto round = [] {
    ScriptRun run("10000回(\nボタン1をボタンとして作成\nボタン1を部品破壊\n)\n待機\n");
    for (int i = 0; i < 50 && run.Buttons() > 0; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(run.Buttons(), 0);
  };
  round();
  const long first = MemoryInUseKilobytes();
  round();
  round();
  const long third = MemoryInUseKilobytes();
  EXPECT_LT(third - first, 8 * 1024) << "in use " << first << " KB, then " << third << " KB";
}

// The window words, where a script cannot read the state back: each case
// is a script and the state its last word leaves.
TEST(GuiObjects, FormWordsSetTheWindowState) {
  const struct {
    const char* word;
    Qt::WindowStates state;
  } cases[] = {
      {"最大化", Qt::WindowMaximized},
      {"最小化", Qt::WindowMinimized},
      {"フォーム元のサイズ", Qt::WindowNoState},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    ScriptRun run(std::string("フォーム1をフォームとして作成\nフォーム1を最大化\nフォーム1を最小化\nフォーム1を") +
                  c.word + "\n待機\n");
    ASSERT_EQ(run.err.str(), "");
    QWidget* form = ControlOf<QWidget>(run, "フォーム1");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowState(), c.state);
  }
}

// 最前面 keeps a form above other windows and lifts a part over its
// siblings; 最背面 undoes the one and lowers the other (two buttons at one
// place: the mouse finds the upper).
TEST(GuiObjects, FrontAndBackOrderWindowsAndSiblings) {
  const struct {
    const char* script;
    bool formOnTop;
    const char* upper;
  } cases[] = {
      {"フォーム1を最前面\nボタン1を最前面\n", true, "ボタン1"},
      {"フォーム1を最前面\nフォーム1を最背面\nボタン1を最前面\nボタン1を最背面\n", false, "ボタン2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    ScriptRun run(std::string("フォーム1をフォームとして作成\n(10,10)にボタン1をボタンとして作成\n"
                              "(10,10)にボタン2をボタンとして作成\nボタン2を最前面\n") +
                  c.script + "待機\n");
    ASSERT_EQ(run.err.str(), "");
    QWidget* form = ControlOf<QWidget>(run, "フォーム1");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.formOnTop);
    EXPECT_TRUE(form->isVisible());
    QWidget* button = ControlOf<QWidget>(run, "ボタン1");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget()->childAt(button->geometry().center()), ControlOf<QWidget>(run, c.upper));
  }
}

// 母艦全画面化 covers the screen from its corner, borderless and on top;
// 母艦元のサイズ gives the border and the normal stacking back.
TEST(GuiObjects, ShipFullScreenAndBack) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  ScriptRun full("母艦全画面化\n待機\n");
  ASSERT_EQ(full.err.str(), "");
  EXPECT_TRUE(full.window.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(full.window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(full.window.pos(), screen.topLeft());
  EXPECT_EQ(full.window.size(), screen.size());
  ScriptRun back("母艦全画面化\n母艦元のサイズ\n待機\n");
  ASSERT_EQ(back.err.str(), "");
  EXPECT_FALSE(back.window.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_FALSE(back.window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(back.window.windowState(), Qt::WindowNoState);
}

// カーソル表示 0 hides the mouse cursor and the input method on the main
// window, however often; one カーソル表示 1 shows both again, 母艦元のサイズ
// the cursor.
TEST(GuiObjects, CursorHiddenAndShownAgain) {
  const struct {
    const char* script;
    bool hidden, inputMethod;
  } cases[] = {
      {"カーソル表示(0)\n", true, false},
      {"カーソル表示(0)\nカーソル表示(0)\nカーソル表示(1)\n", false, true},
      {"カーソル表示(0)\n母艦元のサイズ\n", false, false},
      {"カーソル表示(1)\nカーソル表示(0)\n", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    {
      ScriptRun run(std::string(c.script) + "待機\n");
      ASSERT_EQ(run.err.str(), "");
      const QCursor* cursor = QGuiApplication::overrideCursor();
      EXPECT_EQ(cursor && cursor->shape() == Qt::BlankCursor, c.hidden);
      EXPECT_EQ(run.window.testAttribute(Qt::WA_InputMethodEnabled), c.inputMethod);
    }
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  }
}

// オブジェクト丸く cuts the corners off a part by the radius given.
TEST(GuiObjects, RoundedCornersCutThePartsCorners) {
  ScriptRun run("パネル1をパネルとして作成\n40でパネル1のオブジェクト丸く\n待機\n");
  ASSERT_EQ(run.err.str(), "");
  QWidget* panel = ControlOf<QWidget>(run, "パネル1");
  ASSERT_NE(panel, nullptr);
  const QRegion mask = panel->mask();
  const QRect r = panel->rect();
  EXPECT_FALSE(mask.contains(r.topLeft()));
  EXPECT_FALSE(mask.contains(QPoint(r.right(), r.bottom())));
  EXPECT_TRUE(mask.contains(r.center()));
  EXPECT_TRUE(mask.contains(QPoint(r.center().x(), 1)));
}

TEST(GuiObjects, ControlsGoWithTheRun) {
  auto run = std::make_unique<ScriptRun>("ボタン1をボタンとして作成\nフォーム1をフォームとして作成\n待機\n");
  EXPECT_EQ(run->Buttons(), 1);
  run->in.EndFamilyStates();
  EXPECT_EQ(run->Buttons(), 0);
  EXPECT_TRUE(QApplication::topLevelWidgets().size() >= 1);
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(ObjectNumberOf(w) > 0, false);
}

}  // namespace
}  // namespace moruka
