// The debugger's core with a fake face: when it stops (line stops,
// breakpoints, step, next and out against call depth, pause) and what a
// stop shows (lines, the run stack, the variable table and its filters).
#include "debugger/debugger.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/interp.h"
#include "fake_host.h"
#include "platform/encoding.h"
#include "test_words.h"

namespace moruka {
namespace {

// Answers each stop from a queue (then continue), recording the line and
// running a probe at each stop.
class FakeFace : public DebugFace {
 public:
  std::deque<DebugAnswer> answers;
  std::vector<int> lines;
  std::vector<StopReason> reasons;
  std::function<void(Debugger&)> probe;
  DebugAnswer Show(Debugger& d, StopReason why) override {
    lines.push_back(d.Line());
    reasons.push_back(why);
    if (probe) probe(d);
    if (answers.empty()) return DebugAnswer::kContinue;
    DebugAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
};

struct DebugRun {
  FakeHost host;
  Interp in{TestSetup(host)};
  FakeFace face;
  Debugger debugger{in, &face};
  explicit DebugRun(const std::string& script) {
    in.ProgramFile = "s.mrk";
    in.SourceText = script;
  }
  void Run() { in.StartRoutine(); }
  std::string Shown() const {
    std::string all;
    for (const std::string& o : host.outputs) all += o;
    return all;
  }
};

// Lines: 1 A=1 / 2 サブ / 3 B=2 / 4 おわり / 5 *サブ / 6 C=3 / 7 サブ2 / 8 D=4 / 9 戻る / 10 *サブ2 / 11 E=5 / 12 戻る
const std::string kCalls = "A=1\nサブ\nB=2\nおわり\n*サブ\n  C=3\n  サブ2\n  D=4\n  戻る\n*サブ2\n  E=5\n  戻る\n"_sj;

TEST(Debugger, StepNextAndOutFollowCallDepth) {
  struct Case {
    const char* name;
    std::vector<DebugAnswer> answers;  // after the first stop, at line 2
    std::vector<int> lines;
  };
  using A = DebugAnswer;
  const std::vector<Case> cases = {
      {"step",
       {A::kStep, A::kStep, A::kStep, A::kStep, A::kStep, A::kStep, A::kStep, A::kContinue},
       {2, 6, 7, 11, 12, 8, 9, 3}},
      {"next over the call", {A::kNext, A::kContinue}, {2, 3}},
      {"step in, next over the inner call",
       {A::kStep, A::kNext, A::kNext, A::kNext, A::kNext, A::kContinue},
       {2, 6, 7, 8, 9, 3}},
      {"step in twice, out", {A::kStep, A::kStep, A::kStep, A::kOut, A::kOut, A::kContinue}, {2, 6, 7, 11, 8, 3}},
      {"continue", {A::kContinue}, {2}},
  };
  for (const Case& c : cases) {
    DebugRun r(kCalls);
    r.debugger.AddBreakpoint("", 2);
    r.face.answers.assign(c.answers.begin(), c.answers.end());
    r.Run();
    EXPECT_EQ(r.face.lines, c.lines) << c.name;
    EXPECT_EQ(r.in.Words.Find("E", false)->Value.str(), "5") << c.name;
  }
}

TEST(Debugger, PauseStopsAtTheNextLineEndOnce) {
  DebugRun r("A=1\nB=2\nC=3\n"_sj);
  r.in.LineStop = true;  // the first stop asks for a pause; it is heard at the next line end
  r.debugger.Refresh();
  r.face.probe = [&](Debugger& d) {
    if (r.face.lines.size() == 1) d.RequestPause();
  };
  r.face.answers = {DebugAnswer::kContinue};
  r.Run();
  EXPECT_EQ(r.face.lines, (std::vector<int>{1}));  // a pause asked while a face is open is ignored
  DebugRun p("A=1\nB=2\nC=3\n"_sj);
  p.debugger.RequestPause();
  p.Run();
  EXPECT_EQ(p.face.lines, (std::vector<int>{1}));
  EXPECT_EQ(p.face.reasons, (std::vector<StopReason>{StopReason::kPause}));
  EXPECT_EQ(p.in.LineEndHook, nullptr);  // nothing left to stop for
}

TEST(Debugger, StopEndsTheStepAtOnce) {
  DebugRun r("「前」を表示\n「後」を表示\n「次」を表示\n"_sj);
  r.debugger.AddBreakpoint("", 2);
  r.face.answers = {DebugAnswer::kStop};
  r.Run();
  EXPECT_EQ(r.Shown(), "前"_sj);
  EXPECT_TRUE(r.debugger.StopFlag());
  EXPECT_TRUE(r.in.StopRequested);
}

TEST(Debugger, BreakpointsAreAddedOnceAndRemoved) {
  DebugRun r("A=1\n"_sj);
  r.debugger.AddBreakpoint("", 3);
  r.debugger.AddBreakpoint("/x/s.mrk", 3);
  ASSERT_EQ(r.debugger.Breakpoints().size(), 1u);
  EXPECT_EQ(r.debugger.Breakpoints()[0].file, "s.mrk");
  EXPECT_EQ(r.in.LineEndHook, &r.debugger);
  EXPECT_FALSE(r.debugger.RemoveBreakpoint("", 4));
  EXPECT_TRUE(r.debugger.RemoveBreakpoint("s.mrk", 3));
  EXPECT_EQ(r.in.LineEndHook, nullptr);
}

TEST(Debugger, RunControlNames) {
  const std::vector<std::pair<int, std::string>> table = {
      {0, "もし、ならば"_sj}, {1, "もし、違えば"_sj}, {2, "繰り返す"_sj},  {3, "回"_sj},
      {4, "呼ぶ"_sj},         {5, "イベント"_sj},     {6, "反復"_sj},      {7, "不明"_sj},
      {8, "条件分岐"_sj},     {9, "その他"_sj},       {10, "ここから"_sj}, {11, "その他"_sj}};
  for (const auto& [kind, name] : table) EXPECT_EQ(Debugger::RunControlName(kind), name) << kind;
}

// A stop inside a loop inside a label: the run stack, the line and its text.
TEST(Debugger, AStopShowsItsLineAndTheRunStack) {
  DebugRun r("サブ\nおわり\n*サブ\n  2回\n    X=回数\n  戻る\n"_sj);
  r.debugger.AddBreakpoint("", 5);
  std::vector<std::string> names;
  std::string text;
  r.face.probe = [&](Debugger& d) {
    names = d.RunStackNames();
    text = d.LineText(d.Line());
  };
  r.face.answers = {DebugAnswer::kStop};
  r.Run();
  EXPECT_EQ(r.face.lines, (std::vector<int>{5}));
  EXPECT_EQ(names, (std::vector<std::string>{"1:呼ぶ"_sj, "2:回"_sj}));
  EXPECT_EQ(text, "    X=回数"_sj);
}

std::vector<std::string> Names(const std::vector<VariableRow>& rows) {
  std::vector<std::string> names;
  for (const VariableRow& r : rows) names.push_back(r.name);
  return names;
}

bool Has(const std::vector<VariableRow>& rows, const std::string& name) {
  return Debugger::FindRow(rows, name) >= 0 && rows[Debugger::FindRow(rows, name)].name == name;
}

TEST(Debugger, TheVariableTableAndItsFilters) {
  DebugRun r("G=5\nDのkは「v」\nサブ\nおわり\n*サブ\n  Lをローカル変数\n  L=7\n  X=1\n"_sj);
  r.debugger.AddBreakpoint("", 8);
  struct Seen {
    std::vector<VariableRow> levelZero, all, notANumber, noLocals, objects;
    std::string whole;
  } seen;
  const std::string big(1500, 'x');
  r.face.probe = [&](Debugger& d) {
    auto object = std::make_unique<THashNode>("ボタン1"_sj, kObject);
    object->Id = 0;
    r.in.Words.Add(std::move(object));
    r.in.Words.Find("G", false)->Value = big;
    seen.levelZero = d.Rows(VariableFilter{});
    seen.all = d.Rows(VariableFilter{.level = ""});
    seen.notANumber = d.Rows(VariableFilter{.level = "abc"});
    seen.noLocals = d.Rows(VariableFilter{.locals = false});
    seen.objects = d.Rows(VariableFilter{.guiObjects = true});
    d.FullValue("G", seen.whole);
  };
  r.Run();
  ASSERT_EQ(r.face.lines, (std::vector<int>{8}));
  EXPECT_EQ(Debugger::Header(), (std::vector<std::string>{"名前"_sj, "値"_sj, "型/説明"_sj, "宣言レベル"_sj}));
  const std::string sore = "それ"_sj, args = "コマンドライン引数"_sj;
  // Level 0 hides the system variables but never それ; "" and "abc" show them.
  EXPECT_TRUE(Has(seen.levelZero, sore));
  EXPECT_FALSE(Has(seen.levelZero, args));
  EXPECT_TRUE(Has(seen.all, args));
  EXPECT_TRUE(Has(seen.notANumber, args));
  EXPECT_EQ(seen.all[Debugger::FindRow(seen.all, args)].level, "-1");
  // Locals come after the globals, only with locals on.
  std::vector<std::string> names = Names(seen.levelZero);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "L");
  EXPECT_FALSE(Has(seen.noLocals, "L"));
  // GUI objects only when asked.
  EXPECT_FALSE(Has(seen.levelZero, "ボタン1"_sj));
  EXPECT_TRUE(Has(seen.objects, "ボタン1"_sj));
  // A dictionary as its text; a long value cut in the row, whole on request.
  const VariableRow& dict = seen.levelZero[Debugger::FindRow(seen.levelZero, "D")];
  EXPECT_EQ(dict.name, "D");
  EXPECT_NE(dict.value.find("k=v"), std::string::npos) << dict.value;
  EXPECT_EQ(seen.levelZero[Debugger::FindRow(seen.levelZero, "G")].value.size(), Debugger::kRowValueLimit);
  EXPECT_EQ(seen.whole, big);
  // Prefix find: the first row from the top; none found gives -1.
  EXPECT_EQ(Debugger::FindRow(seen.all, " コマンド"_sj), Debugger::FindRow(seen.all, args));
  EXPECT_EQ(Debugger::FindRow(seen.all, "存在しない名前"_sj), -1);
}

// Line stops hear every line the script runs, pass after pass, whatever
// runs it: from the second pass on sentences and assignments are
// remembered and plans compiled, and the loops go round in place.
const std::string kPasses =
    "5回\n"                // 1
    "  サブ\n"             // 2
    "おわり\n"             // 3
    "*サブ\n"              // 4
    "  X=回数\n"           // 5
    "  もし X>3 ならば\n"  // 6
    "    「大」を表示\n"   // 7
    "  2回\n"              // 8
    "    Y=X*2\n"          // 9
    "  Xを,\n"             // 10
    "    1に足して表示\n"  // 11
    "  戻る\n"_sj;         // 12

TEST(Debugger, LineStopsHearEveryLineRunOnEveryPass) {
  DebugRun plain(kPasses);
  plain.Run();
  DebugRun r(kPasses);
  r.in.LineStop = true;
  r.debugger.Refresh();
  r.face.answers.assign(200, DebugAnswer::kStep);
  r.Run();
  std::vector<int> want = {1};
  for (int pass = 1; pass <= 5; ++pass) {
    std::vector<int> lines = {2, 5, 6};
    if (pass > 3) lines.push_back(7);
    lines.insert(lines.end(), {8, 9, 9, 10, 11, 12});
    want.insert(want.end(), lines.begin(), lines.end());
  }
  want.push_back(3);
  EXPECT_EQ(r.face.lines, want);
  EXPECT_EQ(r.Shown(), plain.Shown());
  EXPECT_EQ(plain.host.outputs.size(), 7u) << plain.Shown();

  DebugRun b(kPasses);
  b.debugger.AddBreakpoint("", 9);
  b.Run();
  EXPECT_EQ(b.face.lines, std::vector<int>(10, 9));
  EXPECT_EQ(b.Shown(), plain.Shown());
}

}  // namespace
}  // namespace moruka
