// Source preparation: comments, full-width signs, literals, line markers,
// and the unbalanced-opener messages with their line and near text.
#include <gtest/gtest.h>

#include "base/sjis_literal.h"
#include "core/errors.h"
#include "core/interp.h"
#include "fake_host.h"
#include "test_words.h"

namespace moruka {
namespace {

struct Case {
  const char* source;
  const char* prepared;
};

class PrepareTest : public ::testing::Test {
 protected:
  FakeHost host;
  Interp in{TestSetup(host)};
  std::string Prepare(std::string s) {
    in.ProgramFile = "t.mrk";
    in.PrepareSource(s);
    return s;
  }
};

TEST_F(PrepareTest, Table) {
  const Case cases[] = {
      // line markers after every line break outside literals
      {"A\r\nB\r\n", "A\r\n1:B\r\n2:"},
      // full-width code outside literals, untouched inside
      {"ａ＝１＋２"_sj, "a=1+2"},
      {"「ＡＢＣ」"_sj, "\"ＡＢＣ\""_sj},
      {"『ａ』"_sj, "`ａ`"_sj},
      // ” inside a literal is not a delimiter; outside it opens one
      {"「He said ”hi”」"_sj, "\"He said ”hi”\""_sj},
      {"”x”"_sj, "\"x\""},
      // comments: apostrophe, ’, ※, //, /* */, { }
      {"A'c\r\nB", "A\r\n1:B"},
      {"A’c\r\nB"_sj, "A\r\n1:B"},
      {"A※c\r\nB"_sj, "A\r\n1:B"},
      {"A//c\r\nB", "A\r\n1:B"},
      {"A/*c\r\nd*/B", "A\r\n1:B"},
      {"A{c\r\nd}B", "A\r\n1:B"},
      {"A}B", "AB"},
      // "/*" inside a line comment opens a block comment across the line break
      {"A//x/*y\r\nz*/B", "A\r\n1:B"},
      // a backslash inside a literal keeps the next character; ￥" gives \"
      {"\"a\\\"b\"", "\"a\\\"b\""},
      {"「a￥\"b」"_sj, "\"a\\\"b\""},
      // empty 『』 is two back quotes; 『a』『b』 keeps the doubled quote
      {"『』"_sj, "``"},
      {"『a』『b』"_sj, "`a``b`"},
      // at-literals are taken as written
      {"@@|a}b|", "@@|a}b|"},
      // line breaks inside literals: no marker, lines keep counting
      {"「a\r\nb」\r\nC\r\n"_sj, "\"a\r\nb\"\r\n2:C\r\n3:"},
      // punctuation
      {"A、B。"_sj, "A,B;"},
  };
  for (const Case& c : cases) EXPECT_EQ(Prepare(c.source), c.prepared) << c.source;
}

struct Unbalanced {
  const char* source;
  const char* message;
};

TEST_F(PrepareTest, UnbalancedOpeners) {
  const Unbalanced cases[] = {
      {"A\r\nB\r\n「こんにちは世界の皆さん、お元気ですか\r\n"_sj,
       "[エラー] t.mrk(3行目): 「」または\"\"が対応していません。『こんにちは世界の皆さ』の近く"_sj},
      {"{abc", "[エラー] t.mrk(1行目): { }が対応していません。『abc』の近く"_sj},
      {"x\r\n『abc"_sj, "[エラー] t.mrk(2行目): 『』または''''が対応していません。『abc』の近く"_sj},
      {"@@|abc", "[エラー] t.mrk(1行目): @@|...|が対応していません。『abc』の近く"_sj},
      // the near text never splits a double-byte character (表 ends in 0x5C)
      {"「ああああああああああ表"_sj,
       "[エラー] t.mrk(1行目): 「」または\"\"が対応していません。『ああああああああああ』の近く"_sj},
  };
  for (const Unbalanced& c : cases) {
    try {
      Prepare(c.source);
      ADD_FAILURE() << "no error for " << c.source;
    } catch (const EMoru& e) {
      EXPECT_EQ(e.message(), c.message);
    }
  }
}

TEST_F(PrepareTest, LoneLeadByteAndNulDoNotCrash) {
  EXPECT_EQ(Prepare(std::string("A\x82", 2)), std::string("A\x82", 2));
  EXPECT_EQ(Prepare(std::string("A\0B", 3)), std::string("A\0B", 3));
}

}  // namespace
}  // namespace moruka
