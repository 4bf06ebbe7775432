// The language server's scan of a script: what it takes as a definition
// (labels, functions, assignments) and what it must skip (literals and
// comments of every form, also across lines), and the name under a place.
#include "lsp/script_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace moruka::lsp {
namespace {

std::vector<std::string> Found(const std::string& text) {
  std::vector<std::string> out;
  ScriptIndex doc(text);
  for (const ScriptName& n : doc.Names())
    out.push_back(std::to_string(n.kind) + ":" + n.name + "@" + std::to_string(n.at.line) + "," +
                  std::to_string(n.at.column) + (n.pattern.empty() ? "" : "(" + n.pattern + ")"));
  return out;
}

TEST(ScriptIndex, FindsDefinitionsAndSkipsLiteralsAndComments) {
  struct Case {
    const char* text;
    std::vector<std::string> names;  // kind 0 label, 1 function, 2 variable
  } cases[] = {
      {"*あいさつ\n  戻る", {"0:あいさつ@0,1"}},
      {"＊挨拶文（?を,?で）", {"1:挨拶文@0,1(?を,?で)"}},
      {"合計=0\n合計=1\n名前は「もるか」", {"2:合計@0,0", "2:名前@2,0"}},
      {"iを1から3まで繰り返す(X=1)\nYをローカル変数\nZに1番目の引数得る", {"2:i@0,0", "2:Y@1,0", "2:Z@2,0"}},
      {"A=1。B=2；C=3", {"2:A@0,0", "2:B@0,4", "2:C@0,8"}},
      // Not definitions: a property, a literal, comments of each kind.
      {"母艦のテキストは「x」\n「*偽」を表示\n' X=1\n// Y=2\n/* Z=3\n*偽2 */\n{ W=4 }", {}},
      {"T=「一行目\n*中身\nV=2」\n@@#U=5#を表示\nS=『a\n*b』", {"2:T@0,0", "2:S@4,0"}},
      {"X=「a\\」b」", {"2:X@0,0"}},
      {"", {}},
      {"*\n=\n「", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Found(c.text), c.names) << c.text;
}

// The first definition wins, and a label goes before a variable of its name.
TEST(ScriptIndex, FindPrefersLabels) {
  ScriptIndex doc("あいさつ=1\nあいさつ=2\n*あいさつ");
  const ScriptName* n = doc.Find("あいさつ");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->kind, ScriptName::Label);
  EXPECT_EQ(doc.Find("ない"), nullptr);
}

TEST(ScriptIndex, NameAtTakesTheLongestNameOverThePlace) {
  std::vector<std::string_view> names = {"文字", "文字サイズ", "表示", "サイズ"};
  std::string line = "文字サイズを表示";
  std::size_t start = 99;
  EXPECT_EQ(NameAt(line, line.find("サ"), names, &start), "文字サイズ");
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(NameAt(line, line.find("示"), names, &start), "表示");
  EXPECT_EQ(NameAt(line, line.size(), names), "表示");  // the cursor after the last character
  EXPECT_EQ(NameAt(line, line.find("を"), names), "");
  EXPECT_EQ(NameAt("", 0, names), "");
}

TEST(ScriptIndex, ColumnsCountUtf16Units) {
  std::string line = "a😀あb";
  EXPECT_EQ(Utf16Column(line, line.find("あ")), 3);
  EXPECT_EQ(Utf16Column(line, std::string::npos), 5);
  EXPECT_EQ(ByteOfColumn(line, 3), line.find("あ"));
  EXPECT_EQ(ByteOfColumn(line, 99), line.size());
}

}  // namespace
}  // namespace moruka::lsp
