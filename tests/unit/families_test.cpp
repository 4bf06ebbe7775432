// The word families: their tables join the catalogue by name, and what a
// family keeps open lives and dies with one run.
#include "app/families.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <thread>
#include <vector>

#include "archive/archive_family.h"
#include "base/sjis_literal.h"
#include "core/interp.h"
#include "fake_host.h"
#include "packaging/security.h"
#include "platform/paths.h"
#include "test_files.h"
#include "test_words.h"
#include "words/vocabulary.h"

namespace moruka {
namespace {

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += x + "\n";
  return s;
}

TEST(Families, EveryNameIsACatalogueCommandAndEveryIdHasOneRoutine) {
  Vocabulary words(StandardFamilies());
  EXPECT_TRUE(words.Problems().empty()) << Joined(words.Problems());
  EXPECT_NE(words.Routines()[CommandIdOf("文字数"_sj)], nullptr);
}

void Dummy(Interp&, THashNode&) {}

TEST(Families, UnknownNamesAndSecondRoutinesForAnIdAreReported) {
  // 違えば and でなければ are synonyms: one id.
  const WordDef a[] = {{"違えば"_sj, Dummy}, {"未知の命令語"_sj, Dummy}};
  const WordDef b[] = {{"でなければ"_sj, Dummy}};
  const WordFamily fa{"a", a, kNoState, kComputeOnly}, fb{"b", b, kNoState, kComputeOnly};
  const WordFamily* list[] = {&fa, &fb};
  Vocabulary words(list);
  ASSERT_EQ(words.Problems().size(), 2u) << Joined(words.Problems());
  EXPECT_NE(words.Problems()[0].find("no catalogue command"), std::string::npos);
  EXPECT_NE(words.Problems()[1].find("already has a routine from a"), std::string::npos);
}

// 足す has the pattern "?に,?を": Args reads them in that order.
void JoinByPosition(Interp& in, THashNode& w) {
  Args a(in, w);
  in.SetResultText(a.Text(0) + "|" + a.Text(1) + "|" + a.Raw(1));
}

TEST(Families, ArgsReadThePatternByPosition) {
  EXPECT_EQ(RunWithWord("足す"_sj, JoinByPosition, "Aは5\nAに「x」を足す\nそれを言う\n「x」をAに足す\nそれを言う\n"_sj),
            (std::vector<std::string>{"5|x|`x`", "5|x|`x`"}));
}

// A library loaded at a word's first use: the stand-in adds the library's
// family, and the running interpreter sees its routines from then on.
struct LaterLibrary {
  Vocabulary* words = nullptr;
  int loads = 0, runs = 0;
} g_later;

void ClearedLater(Interp& in, THashNode& w) {
  Args a(in, w);
  ++g_later.runs;
  in.SetResultText("cleared " + a.Text(0));
}

void LoadLater(Interp& in, THashNode& w) {
  static const WordDef defs[] = {{"画面クリア"_sj, ClearedLater}};
  static const WordFamily family{"later", defs, kNoState, kActsOutside, kNeedsWindowSystem};
  static const WordFamily* const list[] = {&family};
  ++g_later.loads;
  g_later.words->Add(list);
  g_later.words->DropStandIns();
  WordRoutine routine = g_later.words->Routines()[static_cast<std::size_t>(w.Id)];
  ASSERT_NE(routine, LoadLater);
  routine(in, w);
}

// Only the Qt module's words stand in for the module: a word no family has
// built (here the archive words, their family left out) fails without
// loading anything.
TEST(Families, AFamilyAddedMidRunReplacesTheStandInsAndLeavesTheRestUnbuilt) {
  std::vector<const WordFamily*> allButArchives;
  for (const WordFamily* f : StandardFamilies())
    if (f != &kArchiveFamily) allButArchives.push_back(f);
  Vocabulary words(allButArchives);
  g_later = {&words, 0, 0};
  words.StandInForModuleWords(LoadLater);
  const int cleared = CommandIdOf("画面クリア"_sj), unbuilt = CommandIdOf("圧縮"_sj),
            text = CommandIdOf("文字数"_sj);
  const WordRoutine textRoutine = words.Routines()[text];
  EXPECT_EQ(words.Routines()[cleared], LoadLater);
  EXPECT_EQ(words.Routines()[unbuilt], nullptr);
  FakeHost host;
  Interp in{{.host = host, .words = &words}};
  in.ProgramFile = "s.mrk";
  in.SourceText = "1で画面クリア\nそれを言う\n2で画面クリア\nそれを言う\n"_sj;
  in.StartRoutine();
  ASSERT_TRUE(host.errorLogs.empty()) << host.errorLogs[0];
  EXPECT_EQ(host.messages, (std::vector<std::string>{"cleared 1", "cleared 2"}));
  EXPECT_EQ(g_later.loads, 1);
  EXPECT_EQ(g_later.runs, 2);
  EXPECT_TRUE(words.Problems().empty()) << Joined(words.Problems());
  EXPECT_TRUE(words.WindowWords()[static_cast<std::size_t>(cleared)]);
  EXPECT_EQ(words.Routines()[text], textRoutine);
  EXPECT_EQ(words.Routines()[unbuilt], nullptr);
}

int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

struct ScriptRun {
  FakeHost host;
  Interp in{TestSetup(host)};
  explicit ScriptRun(const std::string& script) {
    in.ProgramFile = "s.mrk";
    in.SourceText = script;
    in.Options.given.emplace_back("-security", SecurityLevelName(0));
    in.StartRoutine();
  }
  std::string Said() const { return host.messages.empty() ? "" : host.messages.back(); }
  std::string Error() const { return host.errorLogs.empty() ? "" : host.errorLogs[0]; }
};

class RunState : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("MORUKA_REGISTRY", (dir + "/registry.db").c_str(), 1);
    ReplaceFile(dir + "/a.ini", "[s]\r\nk=v\r\n");
    ReplaceFile(dir + "/h.txt", "line\r\n");
  }
  void TearDown() override { unsetenv("MORUKA_REGISTRY"); }
  TempDir tmp{"moruka-state-test"};
  std::string dir = tmp.path;
};

TEST_F(RunState, AFreshInterpreterSeesNothingTheLastOneLeftOpen) {
  int before = OpenDescriptors();
  {
    ScriptRun first("「"_sj + dir +
                    "/a.ini」のINIファイル開く\n"_sj
                    "「s」の「k」をINIファイル読む\nそれを言う\n"_sj
                    "1の『Software\\t』をレジストリ開く\n"_sj
                    "それは「x」。「n」にレジストリ書く\n"_sj
                    "Hで「"_sj +
                    dir +
                    "/h.txt」のハンドルを開く\n"_sj
                    "T=「a,b\nc,b」\nTの1列目から「b」を表検索\nそれを言う\n"_sj);
    ASSERT_EQ(first.Error(), "");
    ASSERT_EQ(first.host.messages.size(), 2u);
    EXPECT_EQ(first.host.messages[0], "v");
    EXPECT_GT(OpenDescriptors(), before);  // the handle and the key are open
  }
  // The run is over: its handle and its registry store are closed.
  EXPECT_EQ(OpenDescriptors(), before);

  struct Case {
    const char* script;
    const char* expect;  // a part of the error, or of what was said
  } cases[] = {
      {"「s」の「k」をINIファイル読む"_sj, "予めINIファイルを開いておく必要があります"_sj},
      {"「n」をレジストリ読む"_sj, "レジストリ"_sj},
      {"表検索次の値\nそれを言う"_sj, "-1"},
  };
  for (const Case& c : cases) {
    ScriptRun second(c.script);
    std::string seen = second.Error() + second.Said();
    EXPECT_NE(seen.find(c.expect), std::string::npos) << c.script;
  }
}

// The random generator is the run's: a run after one that seeded it starts
// from the clock, not from the seeded sequence.
TEST(RunRandom, ARunAfterASeededOneDrawsItsOwnSequence) {
  const std::string draws = "「{乱数(1000000)},{乱数(1000000)},{乱数(1000000)}」を言う"_sj;
  const std::string seeded = ScriptRun("5で乱数初期化\n"_sj + draws).Said();
  EXPECT_EQ(ScriptRun("5で乱数初期化\n"_sj + draws).Said(), seeded);  // the seed decides the sequence
  ScriptRun("5で乱数初期化"_sj);
  EXPECT_NE(ScriptRun(draws).Said(), seeded);
}

// タイマー設定 has the pattern "?秒後に,?へ飛ぶ": an ending holding a verb
// binds where the sentence goes on after it with "、", and only there.
void ShowTimerArgs(Interp& in, THashNode& w) {
  Args a(in, w);
  in.host().ShowMessage(a.Text(0) + "|" + a.Raw(1));
}

TEST(ReaderEndings, AnEndingHoldingAVerbBindsBeforeAComma) {
  EXPECT_EQ(RunWithWord("タイマー設定"_sj, ShowTimerArgs,
                        "3秒後に、時報へ飛ぶ、タイマー設定\n先を呼ぶ\nおわり\n*先\n「先」と言う\n*時報\n"_sj),
            (std::vector<std::string>{"3|時報"_sj, "先"_sj}));
}

}  // namespace
}  // namespace moruka

namespace moruka {
namespace {

// Deep recursion through the function-call form on a thread with an ordinary
// stack (as a fuzzer or an embedding program gives) ends with the endless-loop
// message before the stack runs out.
TEST(RunDepth, DeepRecursionOnASmallStackEndsWithTheMessage) {
  std::vector<std::string> logs;
  std::thread run([&] {
    FakeHost host;
    Interp in{TestSetup(host)};
    in.ProgramFile = "s.mrk";
    in.SourceText = "X=深さ(1)\nおわり\n*深さ(?を)\nDに1番目の引数得る\nそれ=深さ(D+1)\n戻る\n"_sj;
    in.StartRoutine();
    logs = host.errorLogs;
  });
  run.join();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(logs[0].find("実行が無限ループしている可能性があるので終了します。"_sj), std::string::npos);
}

}  // namespace
}  // namespace moruka
