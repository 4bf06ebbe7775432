// The object model on the offscreen platform: the tags property reads
// leave, object numbers never reused, controls of destroyed objects freed
// once no script code runs, and the object list after many objects.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <sstream>

#include "app/families.h"
#include "core/interp.h"
#include "gui/gui_families.h"
#include "gui/main_window.h"
#include "gui/object_model.h"
#include "gui/properties.h"
#include "platform/console_host.h"
#include "platform/encoding.h"
#include "words/vocabulary.h"

namespace moruka {
namespace {

struct ScriptRun {
  TfrmMoru window;
  std::istringstream input;
  std::ostringstream out, err;
  ConsoleHost host{[] { QCoreApplication::processEvents(); }, input, out, err};
  Interp in{host};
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

TEST(GuiObjects, NumbersAreNeverReused) {
  ScriptRun run("ボタン1をボタンとして作成\nボタン1を部品破壊\nボタン1をボタンとして作成\n待機\n");
  GuiState& gui = Gui(run.in);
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
  EXPECT_EQ(Gui(run.in).Length(), 10002);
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

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::vector<const moruka::WordFamily*> families;
  for (const moruka::WordFamily* f : moruka::StandardFamilies()) families.push_back(f);
  for (const moruka::WordFamily* f : moruka::GuiFamilies()) families.push_back(f);
  static const moruka::Vocabulary words(families);
  moruka::SetDefaultWordSource(&words);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
