// Event handlers a family follows: it hears when each starts (so the texts
// the handler reads are set then, not when the event came) and when each
// ends, however it ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/families.h"
#include "base/sjis_literal.h"
#include "core/interp.h"
#include "test_words.h"
#include "words/vocabulary.h"

namespace moruka {
namespace {

std::vector<std::string> g_log;

// Fires the handlers 一 and 二, in that order, from inside a step: both wait
// for the step to end. Each sets X to its own name as it starts.
void FireTwo(Interp& in, THashNode&) {
  for (const std::string& label : {std::string("一"_sj), std::string("二"_sj)}) {
    THashNode* w = FindWord(in, label);
    ASSERT_TRUE(w && w->Kind == kLabel);
    RunHandler(in, w->Target,
               {[&in, label] {
                  g_log.push_back("start " + label);
                  SetVariable(in, &FindOrCreateVariable(in, "X", kTagText), label, kTagText);
                },
                [label] { g_log.push_back("end " + label); }});
  }
}

std::vector<std::string> RunFiring(const std::string& script, std::vector<std::string>& said) {
  g_log.clear();
  said = RunWithWord("センタリング"_sj, FireTwo, script);
  return g_log;
}

TEST(HandlerHooks, QueuedHandlersStartWithTheirOwnTextsAndEndInTurn) {
  std::vector<std::string> said;
  const auto log = RunFiring(
      "センタリング\n「後」と言う\n終わり\n*一\n「一:{X}」と言う\n戻る\n*二\n「二:{X}」と言う\n戻る\n"_sj, said);
  // The last to arrive runs first; each sees the X of its own start.
  EXPECT_EQ(said, (std::vector<std::string>{"二:二"_sj, "一:一"_sj, "後"_sj}));
  EXPECT_EQ(log, (std::vector<std::string>{"start 二"_sj, "start 一"_sj, "end 二"_sj, "end 一"_sj}));
}

TEST(HandlerHooks, HandlersDroppedByWaitingStillEnd) {
  std::vector<std::string> said;
  const auto log =
      RunFiring("センタリング\n「後」と言う\n終わり\n*一\n「一」と言う\n戻る\n*二\n「二」と言う\n待機\n"_sj, said);
  EXPECT_EQ(said, std::vector<std::string>{"二"_sj});
  EXPECT_EQ(log, (std::vector<std::string>{"start 二"_sj, "end 一"_sj, "end 二"_sj}));
}

}  // namespace
}  // namespace moruka
