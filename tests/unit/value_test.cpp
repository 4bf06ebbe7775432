// A value's kept table and lines against the text they were parsed from, and
// the binding stacks of the scoped dictionary against a search of its scopes.
#include "core/value.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/csv.h"
#include "core/dictionary.h"

namespace moruka {
namespace {

// A write by index as it was done on the text alone: parse, set, write back.
std::string WriteOnText(const std::string& text, std::size_t row, long long col, const std::string& value) {
  TCsvDb db;
  db.LoadCsv(text);
  if (col < 0) {
    TCsvDb one;
    one.LoadCsv(value);
    db.SetRow(row, one.RowCount() ? one.RowAt(0) : TCsvDb::Row{value});
  } else {
    db.SetCell(static_cast<std::size_t>(col), row, value);
  }
  return db.ToCsv();
}

TEST(KeptTable, WritesInPlaceGiveTheTextAndTableOfWritesOnTheText) {
  const char* cells[] = {"1", "22", "a b", " x ", "\"q,1\"", "", "ID", "z\"z", "007", "\"m\r\nn\"", "x,y"};
  std::mt19937 rng(14);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  int inPlace = 0;
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (int r = pick(6) + 1; r > 0; --r) {
      for (int c = pick(3); c >= 0; --c) text += std::string(cells[pick(11)]) + (c ? "," : "");
      text += "\r\n";
    }
    TValue v;
    v = text;
    std::string expected = text;
    for (int step = 0; step < 12; ++step) {
      // Rows inside, one past the end (growth row by row) and further out.
      std::size_t row = pick(4) == 0 ? v.Table().RowCount() : static_cast<std::size_t>(pick(7));
      long long col = pick(3) - 1;
      std::string value = cells[pick(11)];
      std::shared_ptr<const TCsvDb> held = v.SharedTable();
      const std::string heldText = held->ToCsv();
      if (v.WriteInPlace(row, col, value)) {
        ++inPlace;
        expected = WriteOnText(expected, row, col, value);
      } else {
        // The caller's general way: the whole text written again.
        expected = WriteOnText(v.str(), row, col, value);
        v = expected;
      }
      ASSERT_EQ(v.str(), expected) << "round " << round << " step " << step;
      TCsvDb reread;
      reread.LoadCsv(expected);
      ASSERT_EQ(v.Table().Rows(), reread.Rows()) << "round " << round << " step " << step;
      // A table held by a reader before the write stays as it was.
      EXPECT_EQ(held->ToCsv(), heldText);
      std::vector<std::string> lines;
      SplitLines(expected, lines);
      ASSERT_EQ(*v.LinesOf(), lines);
    }
  }
  EXPECT_GT(inPlace, 300);  // the in-place way is the one taken most
}

TEST(KeptTable, AnyChangeOfTheTextDropsTheParsedForms) {
  TValue v;
  v = std::string("a\r\nb\r\n");
  EXPECT_EQ(v.Table().RowCount(), 2u);
  EXPECT_EQ(v.LinesOf()->size(), 2u);
  v += "c\r\n";
  EXPECT_EQ(v.Table().RowCount(), 3u);
  v.Edit()[0] = 'z';
  EXPECT_EQ(v.Table().Cell(0, 0), "z");
  ASSERT_TRUE(v.WriteInPlace(1, -1, "q"));
  TValue copy = v;
  EXPECT_EQ(copy.str(), "z\r\nq\r\nc\r\n");
  v.clear();
  EXPECT_EQ(v.Table().RowCount(), 0u);
  EXPECT_EQ(copy.Table().RowCount(), 3u);
}

// The scopes searched one by one, innermost first: the reference for Find.
THashNode* SearchScopes(const std::vector<std::vector<THashNode*>>& levels, std::string_view name, bool normalise) {
  const std::string key = StripOkurigana(name);
  for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
    if (normalise && key != name)
      for (THashNode* r : *level)
        if (r->Name == key) return r;
    for (THashNode* r : *level)
      if (r->Name == name) return r;
  }
  return nullptr;
}

TEST(Bindings, FindResolvesAsTheScopeSearchAtEveryDepth) {
  const std::string names[] = {"A", "足す"_sj, "足"_sj, "足して"_sj, "数える"_sj, "数"_sj, "X"};
  std::mt19937 rng(7);
  THashHi words;
  std::vector<std::vector<THashNode*>> levels(1);
  for (int step = 0; step < 3000; ++step) {
    const int op = static_cast<int>(rng() % 10);
    const std::string& name = names[rng() % 7];
    if (op < 4) {
      auto r = std::make_unique<THashNode>(name, rng() % 2 ? kVariable : kLabel);
      auto& level = levels.back();
      std::erase_if(level, [&](THashNode* n) { return n->Name == name; });
      level.push_back(levels.size() == 1 ? words.Add(std::move(r)) : words.AddLocal(std::move(r)));
    } else if (op < 6 && levels.size() < 12) {
      words.PushScope();
      levels.emplace_back();
    } else if (op < 8 && levels.size() > 1) {
      words.PopScope();
      levels.pop_back();
    } else if (op == 8) {
      // A global record made while scopes are open (an assignment in a call).
      std::erase_if(levels.front(), [&](THashNode* n) { return n->Name == name; });
      levels.front().push_back(words.Add(std::make_unique<THashNode>(name, kVariable)));
    }
    for (const std::string& n : names)
      for (bool normalise : {false, true})
        ASSERT_EQ(words.Find(n, normalise), SearchScopes(levels, n, normalise)) << step;
  }
}

// What the reader's cuts depend on: the class of what each spelling finds.
std::vector<int> GrammarView(const THashHi& words, const std::string* names, std::size_t count) {
  std::vector<int> view;
  for (std::size_t i = 0; i < count; ++i)
    for (bool normalise : {false, true}) {
      const THashNode* r = words.Find(names[i], normalise);
      const bool callable = r && (r->Kind == kCommand || r->Kind == kLabel || r->Kind == kDllFunction);
      view.push_back(!r ? -1 : callable ? 1 : r->Kind == kObject ? 2 : 0);
    }
  return view;
}

TEST(Bindings, AGrammarEpochSeenAgainMeansTheSameCuts) {
  const std::string names[] = {"A", "足す"_sj, "足"_sj, "足して"_sj, "数える"_sj, "数"_sj, "X", "表示"_sj};
  const std::size_t count = std::size(names);
  std::mt19937 rng(11);
  THashHi words;
  std::map<unsigned long long, std::vector<int>> seen;
  int depth = 0;
  for (int step = 0; step < 4000; ++step) {
    const int op = static_cast<int>(rng() % 10);
    const std::string& name = names[rng() % count];
    const WordType kind = rng() % 3 == 0 ? kLabel : rng() % 2 ? kObject : kVariable;
    if (op < 4) {
      auto r = std::make_unique<THashNode>(name, kind);
      depth == 0 ? words.Add(std::move(r)) : words.AddLocal(std::move(r));
    } else if (op < 7 && depth < 10) {
      words.PushScope();
      ++depth;
    } else if (depth > 0) {
      words.PopScope();
      --depth;
    }
    auto [it, fresh] = seen.emplace(words.GrammarEpoch(), GrammarView(words, names, count));
    if (!fresh) {
      ASSERT_EQ(it->second, GrammarView(words, names, count)) << step;
    }
  }
}

TEST(Bindings, ACallDeclaringALocalFindsTheGrammarOfItsLastCall) {
  THashHi words;
  words.Add(std::make_unique<THashNode>("N", kVariable));
  words.Add(std::make_unique<THashNode>("表示"_sj, kCommand));
  const auto outside = words.GrammarEpoch();
  // Shadowing a visible name of the same class changes nothing.
  words.PushScope();
  words.AddLocal(std::make_unique<THashNode>("N", kVariable));
  EXPECT_EQ(words.GrammarEpoch(), outside);
  words.PopScope();
  // A new name, or one of another class, changes the grammar for the call
  // only: the next call with the same locals sees the same epoch again.
  std::set<unsigned long long> inside;
  for (int call = 0; call < 3; ++call) {
    words.PushScope();
    words.AddLocal(std::make_unique<THashNode>("M", kVariable));
    words.AddLocal(std::make_unique<THashNode>("表示"_sj, kVariable));
    inside.insert(words.GrammarEpoch());
    words.PopScope();
    EXPECT_EQ(words.GrammarEpoch(), outside);
  }
  EXPECT_EQ(inside.size(), 1u);
  EXPECT_NE(*inside.begin(), outside);
  // A visible variable that is another word's key without okurigana: its
  // shadow changes what that word's spellings find, and is never undone.
  words.Add(std::make_unique<THashNode>("足"_sj, kVariable));
  words.Add(std::make_unique<THashNode>("足す"_sj, kCommand));
  const auto keyed = words.GrammarEpoch();
  words.PushScope();
  words.AddLocal(std::make_unique<THashNode>("足"_sj, kVariable));
  EXPECT_NE(words.GrammarEpoch(), keyed);
  words.PopScope();
  EXPECT_NE(words.GrammarEpoch(), keyed);
}

}  // namespace
}  // namespace moruka
