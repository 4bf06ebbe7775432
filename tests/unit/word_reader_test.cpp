// Where the sentence reader and the term reader cut words.
#include <gtest/gtest.h>

#include "base/sjis_literal.h"
#include "core/interp.h"
#include "fake_host.h"
#include "test_words.h"

namespace moruka {
namespace {

class WordReaderTest : public ::testing::Test {
 protected:
  FakeHost host;
  Interp in{TestSetup(host)};
  void SetUp() override {
    in.ProgramFile = "t.mrk";
    in.SourceText = "*足し算する\r\n"_sj;
    in.StartRun();
    in.CreateGlobalVariable("A", "5", "e", 0);
    // Kanji and katakana names of variables that exist.
    in.CreateGlobalVariable("行"_sj, "x", "s", 0);
    in.CreateGlobalVariable("名前"_sj, "x", "s", 0);
    in.CreateGlobalVariable("データ"_sj, "x", "s", 0);
  }
  // Cut reads words until the text ends and joins them with "|", so "AをBに足して表示" gives
  // "Aを|Bに|足して|表示". A read that leaves the offset where it was ends the loop, so a reader that
  // cuts nothing can't spin forever, and the rest of the text is left out of the result.
  std::string Cut(const std::string& sentence, bool term = false) {
    Pos cur(MakeText(sentence), 0);
    std::string out;
    while (!cur.atEnd()) {
      std::size_t before = cur.off;
      std::string w = term ? in.ReadWordTerm(cur) : in.ReadWord(cur);
      if (cur.off == before) break;
      out += (out.empty() ? "" : "|") + w;
    }
    return out;
  }
};

TEST_F(WordReaderTest, Sentences) {
  const std::pair<const char*, const char*> cases[] = {
      {"AをBに足して表示"_sj, "Aを|Bに|足して|表示"_sj},
      {"XをYに足して表示"_sj, "Xを|Yに|足して|表示"_sj},
      {"AはBと等しい"_sj, "Aは|Bと|等しい"_sj},
      {"iを"_sj, "iを"_sj},
      {"繰り返す"_sj, "繰り返す"_sj},
      {"文字列として扱う"_sj, "文字列として扱う"_sj},
      {"それを表示"_sj, "それを|表示"_sj},
      {"そのテキストは"_sj, "その|テキストは"_sj},
      {"その他の時"_sj, "その他の時"_sj},
      {"足し算する"_sj, "足し算する"_sj},
      {"こんにちはと言う"_sj, "こんにちはと|言う"_sj},
      {"ここから"_sj, "ここから"_sj},
      {"もしA"_sj, "もし|A"_sj},
      {"A回"_sj, "A回"_sj},
      {"Aの文字数"_sj, "Aの|文字数"_sj},
      {"変数名列挙"_sj, "変数名列挙"_sj},
      {"Cはそれ"_sj, "Cは|それ"_sj},
      {"Aをそれに足す"_sj, "Aを|それに|足す"_sj},
      {"行はそれ"_sj, "行は|それ"_sj},
      {"データはそれ"_sj, "データは|それ"_sj},
      {"名前の文字数を表示"_sj, "名前の|文字数を|表示"_sj},
  };
  // Some expected cuts depend on the globals made in SetUp: "行はそれ" and "データはそれ" name existing
  // variables and cut as "行は|それ" and "データは|それ".
  for (auto& [s, expected] : cases) EXPECT_EQ(Cut(s), expected) << s;
}

TEST_F(WordReaderTest, Terms) {
  const std::pair<const char*, const char*> cases[] = {
      {"Aが5以上"_sj, "Aが5以上"_sj},
      {"Bと等しい"_sj, "Bと等しい"_sj},
      {"Aのキー"_sj, "Aの|キー"_sj},
      {"こんにちは"_sj, "こんにちは"_sj},
  };
  // The term reader runs through the same loop and keeps more together, as in "Aが5以上", which stays
  // one piece, while "Aのキー" still cuts after "の".
  for (auto& [s, expected] : cases) EXPECT_EQ(Cut(s, true), expected) << s;
}

}  // namespace
}  // namespace moruka
