// moruka -i: when an input is complete, needs more, or reads block lines.
#include "app/interactive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/encoding.h"

namespace moruka {
namespace {

TEST(Interactive, WhatAnInputNeeds) {
  struct Case {
    const char* input;  // UTF-8; lines joined by CR LF
    InputNeed need;
  };
  const std::vector<Case> cases = {
      {"A=5", InputNeed::kNothing},
      {"A*2", InputNeed::kNothing},
      {"「こんにちは」と言う", InputNeed::kNothing},
      {"「こんにちは", InputNeed::kMore},    // literal open
      {"「外「内」まだ", InputNeed::kMore},  // 「」 nest
      {"「外「内」外」と言う", InputNeed::kNothing},
      {"『a", InputNeed::kMore},
      {"\"a", InputNeed::kMore},
      {"`a", InputNeed::kMore},
      {"3回(A=A+1", InputNeed::kMore},  // bracket open
      {"3回（A=A+1）", InputNeed::kNothing},
      {"「(」と言う", InputNeed::kNothing},  // a bracket in a literal
      {"A=1 /* まだ", InputNeed::kMore},     // block comment open
      {"A=1 { まだ", InputNeed::kMore},
      {"A=1 // (", InputNeed::kNothing},  // a line comment hides the bracket
      {"A=1 ' (", InputNeed::kNothing},
      {"ここから", InputNeed::kMore},
      {"ここから\r\nA=1\r\nここまで", InputNeed::kNothing},
      {"AをBに,", InputNeed::kMore},  // the sentence goes on
      {"「a」&", InputNeed::kMore},
      {"もし、A=5ならば", InputNeed::kBlockLines},
      {"違えば", InputNeed::kBlockLines},
      {"3回", InputNeed::kBlockLines},
      {"*挨拶", InputNeed::kBlockLines},  // a label
      {"「ならば」と言う", InputNeed::kNothing},
  };
  for (const Case& c : cases) EXPECT_EQ(WhatInputNeeds(SjisFromUtf8(c.input)), c.need) << c.input;
}

}  // namespace
}  // namespace moruka
