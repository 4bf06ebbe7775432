// Compiled plans against the term reader and the evaluator: for every text
// a plan takes, the same value and kind; texts it must not take are left to
// the reader.
#include <gtest/gtest.h>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/dictionary.h"
#include "core/interp.h"
#include "fake_host.h"
#include "test_words.h"

namespace moruka {
namespace {

class PlanTest : public ::testing::Test {
 protected:
  FakeHost host;
  Interp in{TestSetup(host)};
  void SetUp() override {
    in.ProgramFile = "t.mrk";
    in.SourceText = "";
    in.StartRun();
    in.CreateGlobalVariable("A", "5", kTagNumber, 0);
    in.CreateGlobalVariable("B", "x", kTagText, 0);
    in.CreateGlobalVariable("C", "007", kTagNumber, 0);
    in.CreateGlobalVariable("K", "k", kTagText, 0);
    in.CreateGlobalVariable("T", "1,2\r\n3,4\r\n", kTagText, 0);
    in.CreateGlobalVariable("Z", "", "", 0);
    in.CreateGlobalVariable("W", "9", "x", 0);  // a tag that is no kind
    THashNode* n = in.CreateGlobalVariable("N", "", kTagNumber, 0);
    n->Value.SetInteger(-12);
    auto d = std::make_unique<THashNode>("D", kDictionary);
    d->Dict = std::make_unique<THash>();
    d->Dict->LoadText("k=1\r\nj=two\r\n", 0);
    d->Tag = kTagDictionary;
    in.Words.Add(std::move(d));
  }

  // The plan's value and kind, or nothing when it leaves the text to the
  // reader. A text is compiled on its second evaluation: the first is left
  // to the reader.
  bool Planned(const std::string& text, bool asTerm, std::string& value, std::string& kind) {
    TextPtr program = MakeProgramText(text);
    if (in.PlannedValue(program, asTerm, value)) ADD_FAILURE() << "compiled on its first evaluation";
    if (!in.PlannedValue(program, asTerm, value)) return false;
    kind = in.LastKind;
    return true;
  }
  // A program text already evaluated once, so that its plan runs.
  TextPtr Evaluated(const std::string& text, bool asTerm) {
    TextPtr program = MakeProgramText(text);
    std::string ignored;
    in.PlannedValue(program, asTerm, ignored);
    return program;
  }
  std::string Read(const std::string& text, bool asTerm, std::string& kind) {
    std::string v = asTerm ? in.EvaluateTermUnplanned(MakeText(text)) : in.EvaluateExpressionText(text);
    kind = in.LastKind;
    return v;
  }
};

TEST_F(PlanTest, PlansGiveTheReadersValueAndKind) {
  // text, whether a plan takes it
  const std::pair<const char*, bool> cases[] = {
      {"A+1", true},         {"A*B", true},      {"1+2&3", true},
      {"A&B", true},         {"-A", true},       {"-B", true},
      {"A<>5", true},        {"B=\"x\"", true},  {"C", true},
      {"C+0", true},         {"C&\"|\"", true},  {"(A+1)*2", true},
      {"T#1#0", true},       {"T#(A-4)", true},  {"T#A", true},
      {"Dの\"k\""_sj, true}, {"DのK"_sj, true},  {"Dの\"z\""_sj, true},
      {"A/0", true},         {"2^62", true},     {"10/4", true},
      {"A&&B", true},        {"A||0", false},    {"\"a\"<\"b\"", true},
      {"A>=5", true},        {"A=>5", true},     {"A=<4", true},
      {"A==5.0", true},      {"A=&5", true},     {"$10+1", true},
      {"A*+5", true},        {"A*-1", true},     {"Z+1", true},
      {"N", true},           {"N*N", true},      {"N&N", true},
      {"-N", true},          {"T#(N+13)", true}, {"999999999999999+1", true},
      {"W&1", true},         {"W+1", true},      {"W", true},
      {"W<10", true},        {"A B", false},     {"表示"_sj, false},
      {"(A", false},         {"7%0.5", false},   {"\"{A}\"", false},
      {"A+", false},         {"A(1)", false},
  };
  for (bool asTerm : {true, false}) {
    for (const auto& [text, plannable] : cases) {
      SCOPED_TRACE(std::string(text) + (asTerm ? " as a term" : " as an expression"));
      std::string planned, plannedKind;
      const bool took = Planned(text, asTerm, planned, plannedKind);
      EXPECT_EQ(took, plannable);
      if (!took) continue;
      std::string kind;
      std::string read;
      ASSERT_NO_THROW(read = Read(text, asTerm, kind));
      EXPECT_EQ(planned, read);
      EXPECT_EQ(plannedKind, kind);
    }
  }
}

TEST_F(PlanTest, WholeNumberResultsComeBackAsNumbers) {
  const std::pair<const char*, long long> cases[] = {
      {"A+1", 6},
      {"N*2", -24},
      {"A", Interp::kNoInteger},
      {"N", -12},
      {"10/4", Interp::kNoInteger},
      {"C", Interp::kNoInteger},
      {"B&1", Interp::kNoInteger},
      {"999999999999999+1", Interp::kNoInteger},
  };
  for (const auto& [text, integer] : cases) {
    SCOPED_TRACE(text);
    std::string value;
    long long got = 0;
    ASSERT_TRUE(in.PlannedValue(Evaluated(text, true), true, value, &got));
    EXPECT_EQ(got, integer);
    if (got == Interp::kNoInteger) {
      EXPECT_FALSE(value.empty());
    }
  }
}

TEST_F(PlanTest, APlanFollowsTheRecordsANameIsBoundTo) {
  TextPtr text = Evaluated("A*2", false);
  std::string v;
  ASSERT_TRUE(in.PlannedValue(text, false, v));
  EXPECT_EQ(v, "10");
  // A local of the same name and kind: the plan reads it, then the global again.
  in.Words.PushScope();
  auto local = std::make_unique<THashNode>("A", kVariable);
  local->Value = "7";
  local->Tag = kTagNumber;
  in.Words.AddLocal(std::move(local));
  ASSERT_TRUE(in.PlannedValue(text, false, v));
  EXPECT_EQ(v, "14");
  in.Words.PopScope();
  ASSERT_TRUE(in.PlannedValue(text, false, v));
  EXPECT_EQ(v, "10");
  // A record turned into a dictionary where it stands: the reader takes over.
  THashNode* a = in.Words.Find("A", false);
  a->Kind = kDictionary;
  a->Dict = std::make_unique<THash>();
  EXPECT_FALSE(in.PlannedValue(text, false, v));
}

TEST_F(PlanTest, ATextEvaluatedOnceIsNotCompiled) {
  TextPtr text = MakeProgramText("A+1");
  std::string v;
  EXPECT_FALSE(in.PlannedValue(text, true, v));
  EXPECT_EQ(text->termPlan, nullptr);
  EXPECT_TRUE(in.PlannedValue(text, true, v));
  EXPECT_NE(text->termPlan, nullptr);
  EXPECT_EQ(v, "6");
}

TEST(BlockWords, OutsideARunFailWithTheirMessage) {
  FakeHost host;
  Interp in{TestSetup(host)};
  in.ProgramFile = "t.mrk";
  in.SourceText = "";
  in.StartRun();
  for (const char* word : {"もし"_sj, "反復"_sj}) {
    SCOPED_TRACE(word);
    EXPECT_THROW(in.EvaluateTerm(word), RunError);
  }
}

}  // namespace
}  // namespace moruka
