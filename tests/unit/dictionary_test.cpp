// The dictionary: bucket order, okurigana removal, scopes, reserved records.
#include <gtest/gtest.h>

#include "core/dictionary.h"
#include "core/errors.h"
#include "core/sjis.h"
#include "core/sjis_literal.h"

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
      {"繰り返す"_sj, "繰返"_sj}, {"取り込む"_sj, "取込"_sj}, {"書き出す"_sj, "書出"_sj}, {"表示する"_sj, "表示"_sj},
      {"おわり"_sj, "おわり"_sj}, {"ここから"_sj, "ここから"_sj}, {"DLL宣言"_sj, "DLL宣言"_sj}, {"ハンドルを一行読む"_sj, "ハンドル一行読"_sj},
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

}  // namespace
}  // namespace moruka
