// Which path each sentence form takes once it has been seen: a remembered
// sentence, a remembered assignment, a compiled value, a loop going round in
// place, or the text read again. Each form runs in a loop of 4 and of 8
// passes; what the four extra passes add is what every pass after the
// second costs, so the warm-up passes cancel out.
#include <gtest/gtest.h>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/interp.h"
#include "fake_host.h"
#include "test_words.h"

namespace moruka {
namespace {

using Counts = Interp::PathCounts;

Counts RunCounting(const std::string& script, int passes, std::string& shown) {
  std::string text = script;
  const std::string mark = "NNN";
  for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
    text.replace(at, mark.size(), std::to_string(passes));
  FakeHost host;
  Interp in{TestSetup(host)};
  in.ProgramFile = "p.mrk";
  in.SourceText = text;
  in.StartRoutine();
  EXPECT_TRUE(host.errorLogs.empty()) << host.errorLogs.front();
  shown.clear();
  for (const std::string& o : host.outputs) shown += o;
  return in.Paths;
}

// What the extra passes cost, per field.
Counts Extra(const std::string& script, std::string& shown) {
  std::string shortShown;
  const Counts a = RunCounting(script, 4, shortShown);
  const Counts b = RunCounting(script, 8, shown);
  return Counts{b.sentencePlans - a.sentencePlans,  b.assignmentPlans - a.assignmentPlans,
                b.sentencesRead - a.sentencesRead,  b.valuePlans - a.valuePlans,
                b.valuesRead - a.valuesRead,        b.inPlacePasses - a.inPlacePasses,
                b.appendsInPlace - a.appendsInPlace};
}

enum Path : unsigned { kSentence = 1, kAssignment = 2, kValue = 4, kInPlace = 8, kAppend = 16 };

struct Form {
  const char* what;
  std::string script;
  unsigned paths;  // each must be taken at least once per extra pass
  // Forms that still read some of their text again on every pass: the
  // number of sentences and of values so read per pass. A change that
  // gives one of them its fast path makes its row fail until it is
  // brought down here.
  int readPerPass = 0;
  int valuesReadPerPass = 0;
};

std::string Show(const Counts& c) {
  return "sentences " + std::to_string(c.sentencePlans) + ", assignments " + std::to_string(c.assignmentPlans) +
         ", read again " + std::to_string(c.sentencesRead) + ", values " + std::to_string(c.valuePlans) +
         ", values read again " + std::to_string(c.valuesRead) + ", in place " + std::to_string(c.inPlacePasses) +
         ", appended in place " + std::to_string(c.appendsInPlace);
}

TEST(FastPaths, EachFormKeepsItsPathPassAfterPass) {
  const std::string adder =
      "*加算(?と,?を)\n  Pを、ローカル変数\n  Qを、ローカル変数\n  Pに、1番目の、引数得る\n"
      "  Qに、2番目の、引数得る\n  それは、P+Q\n  戻る\n"_sj;
  const std::string halver =
      "*半分(?を)\n  Nをローカル変数\n  Nに1番目の引数得る\n"
      "  もし、N<2ならば(それは、N;戻る)\n  それは、N/2\n  戻る\n"_sj;
  const Form forms[] = {
      {"= assignment", "A=0\nNNN回(A=A+1)\nAを表示\n"_sj, kAssignment | kInPlace},
      {"は assignment with 、", "A=0\nNNN回(Aは、A+1)\nAを表示\n"_sj, kAssignment | kInPlace},
      {"appending with =", "S=「」\nNNN回(S=S&「ab」&回数)\nSを表示\n"_sj, kAssignment | kAppend | kInPlace},
      {"appending with は and 、", "S=「」\nNNN回(Sは、S&「ab」)\nSを表示\n"_sj, kAssignment | kAppend | kInPlace},
      {"appending with spaces", "S=「」\nNNN回(S = S & 「ab」)\nSを表示\n"_sj, kAssignment | kAppend | kInPlace},
      {"それは", "NNN回(それは、回数*2)\nそれを表示\n"_sj, kAssignment | kInPlace},
      {"block in parentheses over lines", "A=0\nNNN回(\n  A=A+1\n  A=A+1\n)\nAを表示\n"_sj, kAssignment | kInPlace},
      {"ranged loop with a counter", "S=0\niを、1から、NNNまで、繰り返す(S=S+i)\nSを表示\n"_sj, kAssignment | kInPlace},
      {"word with particles and 、", "S=0\nNNN回(Sに、回数を、足す)\nSを表示\n"_sj, kSentence | kInPlace},
      {"word with particles", "S=0\nNNN回(Sに1を足す)\nSを表示\n"_sj, kSentence | kInPlace},
      {"もし … 違えば in parentheses", "A=0\nNNN回(もし、回数<3ならば(A=A+1)違えば(A=A+2))\nAを表示\n"_sj,
       kAssignment | kValue | kInPlace},
      {"もし on lines", "A=0\nNNN回(\n  もし、回数<3ならば\n    A=A+1\n  違えば\n    A=A+2\n)\nAを表示\n"_sj,
       kAssignment | kValue | kInPlace},
      {"続ける and 抜ける in blocks",
       "A=0\nNNN回(もし、回数=2ならば(続ける);もし、回数>100ならば(抜ける);A=A+1)\nAを表示\n"_sj,
       kAssignment | kValue | kInPlace},
      {"反復 over lines", "T=「1\n2\n3」\nS=0\nNNN回(Tを反復(S=S+それ))\nSを表示\n"_sj, kAssignment | kInPlace},
      {"table cell in a loop", "T=「1,2\n3,4」\nS=0\nNNN回(S=S+T#1#0)\nSを表示\n"_sj, kAssignment | kInPlace},
      {"ここから … ここまで scope",
       "S=0\nNNN回(\n  ここから\n    Xをローカル変数\n    X=回数\n    S=S+X\n  ここまで\n)\nSを表示\n"_sj,
       kSentence | kAssignment | kInPlace},
      {"label as a verb with particles, locals and 引数得る",
       "S=0\nNNN回(\n  回数と、1を、加算\n  Sは、S+それ\n)\nSを表示\n終わる\n"_sj + adder,
       kSentence | kAssignment | kInPlace},
      {"戻る inside a block of a label", "S=0\nNNN回(回数を半分;S=S+それ)\nSを表示\n終わる\n"_sj + halver,
       kSentence | kAssignment | kValue | kInPlace},
      // "Xの" where X names a record: whether the next term joins it
      // depends on X's kind when it runs, so the sentence is read again.
      {"argument with の after a variable",
       std::string("S=0\nNNN回(回数の半分;S=S+それ)\nSを表示\n終わる\n"_sj) +
           "*半分(?の)\n  Nに1番目の引数得る\n  それは、N/2\n  戻る\n"_sj,
       kAssignment | kInPlace, 1, 0},
      // A call from an expression: the value holding it is read again on
      // every pass (a plan calls nothing).
      {"function-call form", "S=0\nNNN回(S=S+加算(回数,1))\nSを表示\n終わる\n"_sj + adder, kAssignment | kInPlace, 0,
       1},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.what);
    std::string shown;
    const Counts extra = Extra(f.script, shown);
    SCOPED_TRACE(Show(extra) + "; shown " + shown);
    const auto atLeastOnePerPass = [](bool wanted, uint64_t count) { return !wanted || count >= 4; };
    EXPECT_TRUE(atLeastOnePerPass(f.paths & kSentence, extra.sentencePlans));
    EXPECT_TRUE(atLeastOnePerPass(f.paths & kAssignment, extra.assignmentPlans));
    EXPECT_TRUE(atLeastOnePerPass(f.paths & kValue, extra.valuePlans));
    EXPECT_TRUE(atLeastOnePerPass(f.paths & kInPlace, extra.inPlacePasses));
    EXPECT_TRUE(atLeastOnePerPass(f.paths & kAppend, extra.appendsInPlace));
    EXPECT_EQ(extra.sentencesRead, 4u * static_cast<unsigned>(f.readPerPass));
    EXPECT_EQ(extra.valuesRead, 4u * static_cast<unsigned>(f.valuesReadPerPass));
  }
}

}  // namespace
}  // namespace moruka
