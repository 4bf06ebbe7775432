// The dictionary: bucket order, okurigana removal, scopes, reserved records.
#include "core/dictionary.h"

#include <gtest/gtest.h>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/errors.h"

namespace moruka {
namespace {

std::unique_ptr<THashNode> Var(const std::string& name, const std::string& value = "", bool reserved = false) {
  auto r = std::make_unique<THashNode>(name, kVariable);
  r->Value = value;
  r->Reserved = reserved;
  return r;
}

TEST(Okurigana, Examples) {
  const std::pair<const char*, const char*> cases[] = {
      {"繰り返す"_sj, "繰返"_sj},
      {"取り込む"_sj, "取込"_sj},
      {"書き出す"_sj, "書出"_sj},
      {"表示する"_sj, "表示"_sj},
      {"おわり"_sj, "おわり"_sj},
      {"ここから"_sj, "ここから"_sj},
      {"DLL宣言"_sj, "DLL宣言"_sj},
      {"ハンドルを一行読む"_sj, "ハンドル一行読"_sj},
      {"文字列として扱う"_sj, "文字列扱"_sj},
  };
  for (auto& [in, out] : cases) EXPECT_EQ(StripOkurigana(in), out) << in;
}

TEST(THash, BucketOrderAndInsertionOrder) {
  THash h;
  // "ba" and "ab" share a bucket (equal byte sums); "a" sorts before both.
  h.Add(Var("ba", "1"));
  h.Add(Var("ab", "2"));
  h.Add(Var("a", "3"));
  EXPECT_EQ(h.NamesText(), "a\r\nba\r\nab");
  EXPECT_EQ(h.AsText(), "a=3\r\nba=1\r\nab=2");
  EXPECT_EQ(h.Find("ab", false)->Value, "2");
  EXPECT_EQ(h.Count(), 3);
}

TEST(THash, ReplaceAndReserved) {
  THash h;
  h.Add(Var("x", "1"));
  h.Add(Var("x", "2"));
  EXPECT_EQ(h.Count(), 1);
  EXPECT_EQ(h.Find("x", false)->Value, "2");
  h.Add(Var("r", "", true));
  EXPECT_THROW(h.Add(Var("r")), EMoru);
  EXPECT_EQ(h.Remove("x", false), 1);
  EXPECT_EQ(h.Remove("x", false), -1);
}

TEST(THash, NormalisedLookupFindsCommands) {
  THash h;
  auto cmd = std::make_unique<THashNode>(StripOkurigana("繰り返す"_sj), kCommand);
  h.Add(std::move(cmd));
  for (const char* name : {"繰り返す"_sj, "繰返す"_sj, "繰返し"_sj}) EXPECT_NE(h.Find(name, true), nullptr) << name;
  EXPECT_EQ(h.Find("繰り返す"_sj, false), nullptr);
}

TEST(THash, LoadText) {
  THash h;
  h.LoadText(" x =1\r\ny=2=3\r\nz", 0);
  EXPECT_EQ(h.Find("x", false)->Value, "1");
  EXPECT_EQ(h.Find("y", false)->Value, "2=3");
  EXPECT_EQ(h.Find("z", false)->Value, "");
}

TEST(THashHi, LocalShadowsGlobalUntilPopped) {
  THashHi d;
  d.Add(Var("v", "global"));
  d.PushScope();
  d.AddLocal(Var("v", "local"));
  EXPECT_EQ(d.Find("v", false)->Value, "local");
  d.Add(Var("w", "made inside"));  // assignment inside a scope is global
  d.PopScope();
  EXPECT_EQ(d.Find("v", false)->Value, "global");
  EXPECT_EQ(d.Find("w", false)->Value, "made inside");
}

TEST(THashHi, ManyEmptyScopesAreCheap) {
  THashHi d;
  for (int i = 0; i < 65536; ++i) d.PushScope();
  EXPECT_EQ(d.ScopeCount(), 65536u);
  for (int i = 0; i < 65536; ++i) d.PopScope();
}

// A lookup remembered by its place answers as Find does after every change
// that may move it: a first binding of the name or of its key, a local over
// it and its pop, a removal, a clear.
TEST(THashHi, RememberedLookupsFollowEveryChange) {
  THashHi d;
  const std::string name = "足す"_sj, key = StripOkurigana(name);
  ASSERT_NE(key, name);
  FindMemo memo;
  auto same = [&](const char* step) {
    EXPECT_EQ(d.FindRemembered(name, true, memo), d.Find(name, true)) << step;
    EXPECT_EQ(d.FindRemembered(name, true, memo), d.Find(name, true)) << step << ", asked again";
  };
  same("no record");
  d.Add(Var(name, "by name"));
  same("the name bound");
  EXPECT_EQ(d.FindRemembered(name, true, memo)->Value, "by name");
  d.Add(Var(key, "by key"));
  same("its key bound at the same level");
  EXPECT_EQ(d.FindRemembered(name, true, memo)->Value, "by key");
  d.PushScope();
  same("an empty scope");
  d.AddLocal(Var(name, "local"));
  same("a local over the name");
  EXPECT_EQ(d.FindRemembered(name, true, memo)->Value, "local");
  d.PopScope();
  same("the local popped");
  d.Global().Remove(key, false);
  same("the key removed");
  EXPECT_EQ(d.FindRemembered(name, true, memo)->Value, "by name");
  d.Clear();
  same("cleared");
  EXPECT_EQ(d.FindRemembered(name, true, memo), nullptr);
  // Another name asked through the same memo is looked up, not taken from it.
  d.Add(Var("other", "o"));
  EXPECT_EQ(d.FindRemembered("other", false, memo)->Value, "o");
}

}  // namespace
}  // namespace moruka
