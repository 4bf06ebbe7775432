// Checks of the built-in word catalogue: its size and split, the command ids,
// the synonym groups, the argument patterns that tell the notation apart, and
// the defaults and type tags of the system variables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/sjis.h"
#include "words/catalogue.h"

namespace moruka {
namespace {

std::span<const CatalogueRow> Rows() { return {CatalogueRows(), CatalogueSize()}; }

bool IsVariable(const CatalogueRow& r) { return r.kind != WordKind::Command; }

const CatalogueRow* FindCommand(const std::string& name) {
  for (const CatalogueRow& r : Rows())
    if (r.kind == WordKind::Command && name == r.name) return &r;
  return nullptr;
}

const CatalogueRow* FindVariable(const std::string& name) {
  for (const CatalogueRow& r : Rows())
    if (IsVariable(r) && name == r.name) return &r;
  return nullptr;
}

TEST(Catalogue, SizeAndOrderOfKinds) {
  ASSERT_EQ(Rows().size(), 667u);
  std::size_t commands = 0, replaceable = 0, reserved = 0;
  bool seen_variable = false;
  for (const CatalogueRow& r : Rows()) {
    switch (r.kind) {
      case WordKind::Command:
        ++commands;
        EXPECT_FALSE(seen_variable) << r.name << " is registered after a variable";
        EXPECT_STREQ(r.third, "") << r.name;
        EXPECT_EQ(r.source, DefaultSource::Constant) << r.name;
        break;
      case WordKind::Variable: ++replaceable; seen_variable = true; break;
      case WordKind::ReservedVariable: ++reserved; seen_variable = true; break;
    }
  }
  EXPECT_EQ(commands, 540u);
  EXPECT_EQ(replaceable + reserved, 127u);
  EXPECT_EQ(replaceable, 94u);
  EXPECT_EQ(reserved, 33u);
  EXPECT_EQ(Rows().front().name, std::string("おわり"));
  EXPECT_EQ(Rows()[539].name, std::string("DDEサーバー作成"));
  EXPECT_EQ(Rows()[540].name, std::string("終了不可能"));
  EXPECT_EQ(Rows().back().name, std::string("IME半角カタカナ"));
}

TEST(Catalogue, NamesAreUniqueWithinEachKind) {
  std::set<std::string> commands, variables;
  for (const CatalogueRow& r : Rows()) {
    auto& seen = IsVariable(r) ? variables : commands;
    EXPECT_TRUE(seen.insert(r.name).second) << "duplicate name " << r.name;
  }
}

TEST(Catalogue, CommandIds) {
  const std::set<int> unnamed = {43, 177, 199, 201, 202, 203, 204, 205,
                                 289, 316, 386, 387, 388, 447, 480};
  std::set<int> ids;
  for (const CatalogueRow& r : Rows()) {
    if (IsVariable(r)) {
      EXPECT_EQ(r.id, -1) << r.name;
      continue;
    }
    EXPECT_GE(r.id, 0) << r.name;
    EXPECT_LE(r.id, 521) << r.name;
    EXPECT_EQ(unnamed.count(r.id), 0u) << r.name << " uses unnamed id " << r.id;
    ids.insert(r.id);
  }
  EXPECT_EQ(ids.size(), 507u);
  // Every id from 0 to 521 is either named or one of the unnamed ones.
  EXPECT_EQ(ids.size() + unnamed.size(), 522u);
}

TEST(Catalogue, SynonymGroupsInRegistrationOrder) {
  const std::map<int, std::vector<std::string>> groups = {
      {2, {"おわり", "終わり", "おわる"}},
      {20, {"違えば", "でなければ"}},
      {25, {"オブジェクト破壊", "部品破壊"}},
      {28, {"オブジェクト全破壊", "部品全破壊"}},
      {37, {"読む", "開く"}},
      {38, {"書く", "保存"}},
      {47, {"何文字目", "POS"}},
      {48, {"MID", "切り出す"}},
      {52, {"サイン", "SIN"}},
      {53, {"コサイン", "COS"}},
      {54, {"タンジェント", "TAN"}},
      {57, {"DEBUG", "デバッグ"}},
      {62, {"作業フォルダ変更", "作業ディレクトリ変更"}},
      {72, {"前後の空白削除", "トリム"}},
      {75, {"キーコード", "ASC"}},
      {76, {"文字", "CHR"}},
      {89, {"作業フォルダ", "作業ディレクトリ"}},
      {92, {"文字数", "LEN"}},
      {122, {"バイト数", "LENB"}},
      {183, {"ウインドウ列挙", "ウィンドウ列挙"}},
      {187, {"正規表現マッチ", "RE"}},
      {193, {"_P", "SHOW"}},
      {226, {"配列合計値", "SUM"}},
      {227, {"配列平均値", "AVERAGE"}},
      {228, {"配列分散値", "VAR"}},
      {229, {"標準偏差値", "STDEV"}},
      {343, {"MOD", "余り"}},
      {344, {"SHR", "右シフト"}},
      {345, {"SHL", "左シフト"}},
      {397, {"入れる", "代入"}},
      {401, {"乗せ換える", "乗せる"}},
      {466, {"DBSQL", "DB問い合わせ"}},
  };
  std::map<int, std::vector<std::string>> by_id;
  for (const CatalogueRow& r : Rows())
    if (!IsVariable(r)) by_id[r.id].push_back(r.name);

  for (const auto& [id, names] : by_id) {
    auto listed = groups.find(id);
    if (listed == groups.end()) {
      EXPECT_EQ(names.size(), 1u) << "id " << id << " has unlisted synonyms";
    } else {
      EXPECT_EQ(names, listed->second) << "id " << id;
    }
  }
  for (const auto& [id, names] : groups)
    EXPECT_EQ(by_id.count(id), 1u) << "id " << id << " is missing";
}

struct PatternCase {
  const char* name;
  const char* pattern;
  int id;
};

// Rows that show every feature of the pattern notation, and the synonyms
// whose Japanese and Latin forms bind through different patterns.
TEST(Catalogue, PatternsOfTellingRowsAndSynonyms) {
  const PatternCase cases[] = {
      {"おわり", "", 2},
      {"飛ぶ", "?へ", 5},
      {"切り出す", "?の中で,?から,?つ", 48},
      {"MIDB", "?,?,?", 431},
      {"CMYK", "?,?,?,?", 411},
      {"変数名列挙", "?以上の", 393},
      {"DBフィールド取得", "?番目の", 477},
      {"待つ", "?秒", 21},
      {"タイマー設定", "?秒後に,?へ飛ぶ", 263},
      {"DDEサーバー作成", "?を呼ぶ,?という", 209},
      {"ファイル合成", "?を, ?へ", 206},
      {"フォームの位置記録", "へ", 275},
      {"フォームの位置復元", "から", 276},
      {"文字数", "?の", 92},
      {"LEN", "?", 92},
      {"何文字目", "?の中で,?が", 47},
      {"POS", "?,?", 47},
      {"正規表現マッチ", "?を,?で", 187},
      {"RE", "?,?", 187},
      {"乗せ換える", "?を,?の上へ", 401},
      {"乗せる", "?を,?へ", 401},
  };
  for (const PatternCase& c : cases) {
    const CatalogueRow* r = FindCommand(c.name);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_STREQ(r->pattern, c.pattern) << c.name;
    EXPECT_EQ(r->id, c.id) << c.name;
  }
}

TEST(Catalogue, PatternItemsAreWellFormed) {
  for (const CatalogueRow& r : Rows()) {
    if (IsVariable(r)) continue;
    const std::string p = r.pattern;
    if (p.empty()) continue;
    std::size_t start = 0;
    while (true) {
      const std::size_t comma = p.find(',', start);
      std::string item = p.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      item.erase(0, item.find_first_not_of(' '));
      EXPECT_FALSE(item.empty()) << r.name << ": empty item in \"" << p << "\"";
      EXPECT_EQ(item.find('?', 1), std::string::npos) << r.name << ": \"" << p << "\"";
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
}

bool IsPlainTag(const char* third) {
  return std::string(third) == "s" || std::string(third) == "e";
}

TEST(Catalogue, PlainTypeTags) {
  const auto plain = std::count_if(Rows().begin(), Rows().end(), [](const CatalogueRow& r) {
    return IsVariable(r) && IsPlainTag(r.third);
  });
  EXPECT_EQ(plain, 42);

  struct TagCase {
    const char* name;
    const char* default_text;
    const char* third;
  };
  const TagCase constants[] = {
      {"赤色", "#FF0000", "s"},          {"肌色", "#FFCC99", "s"},
      {"オン", "1", "e"},                {"キャンセル", "2", "e"},
      {"枠なし", "0", "e"},              {"ダイアログスタイル", "3", "e"},
      {"HKEY_CLASSES_ROOT", "0", "e"},   {"HKEY_USERS", "3", "e"},
  };
  for (const TagCase& c : constants) {
    const CatalogueRow* r = FindVariable(c.name);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_STREQ(r->pattern, c.default_text) << c.name;
    EXPECT_STREQ(r->third, c.third) << c.name;
    EXPECT_EQ(r->source, DefaultSource::Constant) << c.name;
  }

  // Variables whose tag is a description read as text before any assignment.
  for (const char* name : {"回数", "エラー行", "終了不可能"}) {
    const CatalogueRow* r = FindVariable(name);
    ASSERT_NE(r, nullptr) << name;
    EXPECT_FALSE(IsPlainTag(r->third)) << name;
  }
  EXPECT_STREQ(FindVariable("回数")->pattern, "0");
  EXPECT_STREQ(FindVariable("エラー行")->pattern, "");
  EXPECT_STREQ(FindVariable("終了不可能")->third, "プログラムが終了できるかどうか調べるのに使う");
}

TEST(Catalogue, ComputedDefaults) {
  struct ComputedCase {
    const char* name;
    WordKind kind;
    const char* third;
  };
  constexpr WordKind kVar = WordKind::Variable;
  constexpr WordKind kRes = WordKind::ReservedVariable;
  const ComputedCase cases[] = {
      {"ウィンドウ色", kVar, "ウィンドウズのシステムカラー(BtnFace)"},
      {"ウインドウ色", kVar, "ウィンドウズのシステムカラー"},
      {"デスクトップ色", kVar, "ウィンドウズのシステムカラー"},
      {"アクティブ色", kVar, "ウィンドウズのシステムカラー"},
      {"非アクティブ色", kVar, "ウィンドウズのシステムカラー"},
      {"選択色", kVar, "ウィンドウズのシステムカラー"},
      {"コマンドライン引数", kRes, ""},
      {"母艦のパス", kRes, "s"},
      {"ランタイムのパス", kRes, "s"},
      {"デスクトップのパス", kRes, "s"},
      {"ゴミ箱のパス", kRes, "s"},
      {"マイドキュメントのパス", kRes, "s"},
      {"スタートメニューのパス", kRes, "s"},
      {"スタートアップのパス", kRes, "s"},
      {"SENDTOのパス", kRes, "s"},
      {"WINDOWSのパス", kRes, "s"},
      {"SYSTEMのパス", kRes, "s"},
      {"TEMPのパス", kRes, "s"},
      {"お気に入りのパス", kRes, "s"},
      {"OS", kRes, "s"},
      {"デスクトップの幅", kVar, "e"},
      {"デスクトップの高さ", kVar, "e"},
      {"もるかバージョン", kVar, "s"},
      {"もるか最終更新日", kVar, "s"},
  };
  std::set<std::string> expected;
  for (const ComputedCase& c : cases) {
    expected.insert(c.name);
    const CatalogueRow* r = FindVariable(c.name);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_EQ(r->kind, c.kind) << c.name;
    EXPECT_STREQ(r->third, c.third) << c.name;
    EXPECT_EQ(r->source, DefaultSource::Computed) << c.name;
    EXPECT_STREQ(r->pattern, "") << c.name;
  }
  for (const CatalogueRow& r : Rows()) {
    if (r.source == DefaultSource::Computed) {
      EXPECT_EQ(expected.count(r.name), 1u) << r.name << " should have a constant default";
    }
  }
}

// Commands are stored under their okurigana-free keys and variables under
// their names: no two rows may end up under one key.
TEST(Catalogue, KeysAreUniqueAfterOkuriganaRemoval) {
  std::map<std::string, std::string> byKey;
  for (const CatalogueRow& r : Rows()) {
    std::string key = r.kind == WordKind::Command ? StripOkurigana(r.name) : std::string(r.name);
    auto [it, inserted] = byKey.emplace(key, r.name);
    EXPECT_TRUE(inserted) << r.name << " and " << it->second << " share the key " << key;
  }
  EXPECT_EQ(byKey.size(), 667u);
}

}  // namespace
}  // namespace moruka
