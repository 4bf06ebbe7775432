// Where the sentence reader and the term reader cut words.
#include <gtest/gtest.h>

#include "core/interp.h"
#include "fake_host.h"

namespace moruka {
namespace {

class WordReaderTest : public ::testing::Test {
 protected:
  FakeHost host;
  Interp in{host};
  void SetUp() override {
    in.ProgramFile = "t.mrk";
    in.SourceText = "*足し算する\r\n";
    in.StartRun();
    in.CreateGlobalVariable("A", "5", "e", 0);
  }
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
      {"AをBに足して表示", "Aを|Bに|足して|表示"},
      {"XをYに足して表示", "Xを|Yに|足して|表示"},
      {"AはBと等しい", "Aは|Bと|等しい"},
      {"iを", "iを"},
      {"繰り返す", "繰り返す"},
      {"文字列として扱う", "文字列として扱う"},
      {"それを表示", "それを|表示"},
      {"そのテキストは", "その|テキストは"},
      {"その他の時", "その他の時"},
      {"足し算する", "足し算する"},
      {"こんにちはと言う", "こんにちはと|言う"},
      {"ここから", "ここから"},
      {"もしA", "もし|A"},
      {"A回", "A回"},
      {"Aの文字数", "Aの|文字数"},
      {"変数名列挙", "変数名列挙"},
      {"Cはそれ", "Cは|それ"},
      {"Aをそれに足す", "Aを|それに|足す"},
  };
  for (auto& [s, expected] : cases) EXPECT_EQ(Cut(s), expected) << s;
}

TEST_F(WordReaderTest, Terms) {
  const std::pair<const char*, const char*> cases[] = {
      {"Aが5以上", "Aが5以上"},
      {"Bと等しい", "Bと等しい"},
      {"Aのキー", "Aの|キー"},
      {"こんにちは", "こんにちは"},
  };
  for (auto& [s, expected] : cases) EXPECT_EQ(Cut(s, true), expected) << s;
}

}  // namespace
}  // namespace moruka
