// Checks of the built-in word catalogue: its size and split, the command ids,
// the synonym groups, the argument patterns that tell the notation apart, and
// the defaults and type tags of the system variables.
#include "words/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "base/sjis_literal.h"

namespace moruka {
namespace {

// Every test reads the catalogue through this span, so range-for, front(), back() and indexing all
// see the same rows in registration order.
std::span<const CatalogueRow> Rows() { return {CatalogueRows(), CatalogueSize()}; }

// Both replaceable and reserved variables count as variables here, so the tests split rows into
// exactly two sides: commands and everything else.
bool IsVariable(const CatalogueRow& r) { return r.kind != WordKind::Command; }

// Linear search for the first command row whose name equals the text; returns null when no command
// has that name.
const CatalogueRow* FindCommand(const std::string& name) {
  for (const CatalogueRow& r : Rows())
    if (r.kind == WordKind::Command && name == r.name) return &r;
  return nullptr;
}

// Kept apart from FindCommand because names are only unique within a kind, so a command and a
// variable could share one name.
const CatalogueRow* FindVariable(const std::string& name) {
  for (const CatalogueRow& r : Rows())
    if (IsVariable(r) && name == r.name) return &r;
  return nullptr;
}

// seen_variable turns true at the first variable row, so any command found after it fails: all
// commands must come first. Every command must also have an empty third field and a constant
// default.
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
      case WordKind::Variable:
        ++replaceable;
        seen_variable = true;
        break;
      case WordKind::ReservedVariable:
        ++reserved;
        seen_variable = true;
        break;
    }
  }
  // 540 commands plus 127 variables give the 667 rows. The last command therefore sits at index
  // 539 and the first variable at 540.
  EXPECT_EQ(commands, 540u);
  EXPECT_EQ(replaceable + reserved, 127u);
  EXPECT_EQ(replaceable, 94u);
  EXPECT_EQ(reserved, 33u);
  EXPECT_EQ(Rows().front().name, std::string("おわり"_sj));
  EXPECT_EQ(Rows()[539].name, std::string("DDEサーバー作成"_sj));
  EXPECT_EQ(Rows()[540].name, std::string("終了不可能"_sj));
  EXPECT_EQ(Rows().back().name, std::string("IME半角カタカナ"_sj));
}

// There is one set for each side, so a name may appear once as a command and once as a variable,
// but a repeat within a side is reported.
TEST(Catalogue, NamesAreUniqueWithinEachKind) {
  std::set<std::string> commands, variables;
  for (const CatalogueRow& r : Rows()) {
    auto& seen = IsVariable(r) ? variables : commands;
    EXPECT_TRUE(seen.insert(r.name).second) << "duplicate name " << r.name;
  }
}

TEST(Catalogue, CommandIds) {
  const std::set<int> unnamed = {43, 177, 199, 201, 202, 203, 204, 205, 289, 316, 386, 387, 388, 447, 480};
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
  // There are fewer distinct ids than the 540 command rows because synonyms share an id. The 32
  // groups below hold 65 names (one group of three, 31 of two), which is 33 extra rows: 507 + 33 =
  // 540.
  EXPECT_EQ(ids.size(), 507u);
  // Every id from 0 to 521 is either named or one of the unnamed ones.
  EXPECT_EQ(ids.size() + unnamed.size(), 522u);
}

// Each list gives the names in the order their rows appear. A single-name id is left out on
// purpose, because the loop below requires unlisted ids to have exactly one name.
TEST(Catalogue, SynonymGroupsInRegistrationOrder) {
  const std::map<int, std::vector<std::string>> groups = {
      {2, {"おわり"_sj, "終わり"_sj, "おわる"_sj}},
      {20, {"違えば"_sj, "でなければ"_sj}},
      {25, {"オブジェクト破壊"_sj, "部品破壊"_sj}},
      {28, {"オブジェクト全破壊"_sj, "部品全破壊"_sj}},
      {37, {"読む"_sj, "開く"_sj}},
      {38, {"書く"_sj, "保存"_sj}},
      {47, {"何文字目"_sj, "POS"}},
      {48, {"MID", "切り出す"_sj}},
      {52, {"サイン"_sj, "SIN"}},
      {53, {"コサイン"_sj, "COS"}},
      {54, {"タンジェント"_sj, "TAN"}},
      {57, {"DEBUG", "デバッグ"_sj}},
      {62, {"作業フォルダ変更"_sj, "作業ディレクトリ変更"_sj}},
      {72, {"前後の空白削除"_sj, "トリム"_sj}},
      {75, {"キーコード"_sj, "ASC"}},
      {76, {"文字"_sj, "CHR"}},
      {89, {"作業フォルダ"_sj, "作業ディレクトリ"_sj}},
      {92, {"文字数"_sj, "LEN"}},
      {122, {"バイト数"_sj, "LENB"}},
      {183, {"ウインドウ列挙"_sj, "ウィンドウ列挙"_sj}},
      {187, {"正規表現マッチ"_sj, "RE"}},
      {193, {"_P", "SHOW"}},
      {226, {"配列合計値"_sj, "SUM"}},
      {227, {"配列平均値"_sj, "AVERAGE"}},
      {228, {"配列分散値"_sj, "VAR"}},
      {229, {"標準偏差値"_sj, "STDEV"}},
      {343, {"MOD", "余り"_sj}},
      {344, {"SHR", "右シフト"_sj}},
      {345, {"SHL", "左シフト"_sj}},
      {397, {"入れる"_sj, "代入"_sj}},
      {401, {"乗せ換える"_sj, "乗せる"_sj}},
      {466, {"DBSQL", "DB問い合わせ"_sj}},
  };
  // push_back follows row order, so each vector holds the names in registration order, and the
  // vector comparison below checks that order as well as the members.
  std::map<int, std::vector<std::string>> by_id;
  for (const CatalogueRow& r : Rows())
    if (!IsVariable(r)) by_id[r.id].push_back(r.name);

  // Either the id is not listed and must stay a lone name, or its names must match the listed
  // group exactly.
  for (const auto& [id, names] : by_id) {
    auto listed = groups.find(id);
    if (listed == groups.end()) {
      EXPECT_EQ(names.size(), 1u) << "id " << id << " has unlisted synonyms";
    } else {
      EXPECT_EQ(names, listed->second) << "id " << id;
    }
  }
  // This is the reverse check: a listed group whose id no command uses is reported, rather than
  // passing silently.
  for (const auto& [id, names] : groups) EXPECT_EQ(by_id.count(id), 1u) << "id " << id << " is missing";
}

// These are the expected pattern text and command id for one command name.
struct PatternCase {
  const char* name;
  const char* pattern;
  int id;
};

// Rows that show every feature of the pattern notation, and the synonyms
// whose Japanese and Latin forms bind through different patterns.
TEST(Catalogue, PatternsOfTellingRowsAndSynonyms) {
  // A "?" marks an argument and the text after it is its particle. Commas separate the items, a
  // space may follow a comma (ファイル合成), and an item may be a bare particle with no "?" (フォームの位置記録).
  // Latin synonyms such as LEN and POS take plain "?" items.
  const PatternCase cases[] = {
      {"おわり"_sj, "", 2},
      {"飛ぶ"_sj, "?へ"_sj, 5},
      {"切り出す"_sj, "?の中で,?から,?つ"_sj, 48},
      {"MIDB", "?,?,?", 431},
      {"CMYK", "?,?,?,?", 411},
      {"変数名列挙"_sj, "?以上の"_sj, 393},
      {"DBフィールド取得"_sj, "?番目の"_sj, 477},
      {"待つ"_sj, "?秒"_sj, 21},
      {"タイマー設定"_sj, "?秒後に,?へ飛ぶ"_sj, 263},
      {"DDEサーバー作成"_sj, "?を呼ぶ,?という"_sj, 209},
      {"ファイル合成"_sj, "?を, ?へ"_sj, 206},
      {"フォームの位置記録"_sj, "へ"_sj, 275},
      {"フォームの位置復元"_sj, "から"_sj, 276},
      {"文字数"_sj, "?の"_sj, 92},
      {"LEN", "?", 92},
      {"何文字目"_sj, "?の中で,?が"_sj, 47},
      {"POS", "?,?", 47},
      {"正規表現マッチ"_sj, "?を,?で"_sj, 187},
      {"RE", "?,?", 187},
      {"乗せ換える"_sj, "?を,?の上へ"_sj, 401},
      {"乗せる"_sj, "?を,?へ"_sj, 401},
  };
  // The name is looked up among commands only. ASSERT ends the test at the first missing name,
  // because r would be dereferenced next.
  for (const PatternCase& c : cases) {
    const CatalogueRow* r = FindCommand(c.name);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_STREQ(r->pattern, c.pattern) << c.name;
    EXPECT_EQ(r->id, c.id) << c.name;
  }
}

// Each pattern is split at commas and leading spaces are removed from each item. An item made only
// of spaces becomes empty, because find_first_not_of returns npos, and is reported as such.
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
      // A "?" may appear only as the first character of an item. For example, "?の中で,?から" passes,
      // while "?から?" fails at index 3.
      EXPECT_EQ(item.find('?', 1), std::string::npos) << r.name << ": \"" << p << "\"";
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
}

// "s" and "e" are the plain type tags. Any other third text, including an empty one, counts as a
// description.
bool IsPlainTag(const char* third) { return std::string(third) == "s" || std::string(third) == "e"; }

// Exactly 42 variables carry a plain tag.
TEST(Catalogue, PlainTypeTags) {
  const auto plain = std::count_if(Rows().begin(), Rows().end(),
                                   [](const CatalogueRow& r) { return IsVariable(r) && IsPlainTag(r.third); });
  EXPECT_EQ(plain, 42);

  struct TagCase {
    const char* name;
    const char* default_text;
    const char* third;
  };
  // For these constant variables the pattern field holds the default value, such as "#FF0000" or
  // "1", rather than an argument pattern.
  const TagCase constants[] = {
      {"赤色"_sj, "#FF0000", "s"},     {"肌色"_sj, "#FFCC99", "s"}, {"オン"_sj, "1", "e"},
      {"キャンセル"_sj, "2", "e"},     {"枠なし"_sj, "0", "e"},     {"ダイアログスタイル"_sj, "3", "e"},
      {"HKEY_CLASSES_ROOT", "0", "e"}, {"HKEY_USERS", "3", "e"},
  };
  for (const TagCase& c : constants) {
    const CatalogueRow* r = FindVariable(c.name);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_STREQ(r->pattern, c.default_text) << c.name;
    EXPECT_STREQ(r->third, c.third) << c.name;
    EXPECT_EQ(r->source, DefaultSource::Constant) << c.name;
  }

  // Variables whose tag is a description read as text before any assignment.
  for (const char* name : {"回数"_sj, "エラー行"_sj, "終了不可能"_sj}) {
    const CatalogueRow* r = FindVariable(name);
    ASSERT_NE(r, nullptr) << name;
    EXPECT_FALSE(IsPlainTag(r->third)) << name;
  }
  // 回数 starts at "0" and エラー行 at the empty text. 終了不可能's third field is the description itself.
  EXPECT_STREQ(FindVariable("回数"_sj)->pattern, "0");
  EXPECT_STREQ(FindVariable("エラー行"_sj)->pattern, "");
  EXPECT_STREQ(FindVariable("終了不可能"_sj)->third, "プログラムが終了できるかどうか調べるのに使う"_sj);
}

// Computed rows keep an empty pattern because their value is not stored in the catalogue. The loop
// at the end checks the reverse direction, so only these 24 names may be computed.
TEST(Catalogue, ComputedDefaults) {
  struct ComputedCase {
    const char* name;
    WordKind kind;
    const char* third;
  };
  constexpr WordKind kVar = WordKind::Variable;
  constexpr WordKind kRes = WordKind::ReservedVariable;
  const ComputedCase cases[] = {
      {"ウィンドウ色"_sj, kVar, "ウィンドウズのシステムカラー(BtnFace)"_sj},
      {"ウインドウ色"_sj, kVar, "ウィンドウズのシステムカラー"_sj},
      {"デスクトップ色"_sj, kVar, "ウィンドウズのシステムカラー"_sj},
      {"アクティブ色"_sj, kVar, "ウィンドウズのシステムカラー"_sj},
      {"非アクティブ色"_sj, kVar, "ウィンドウズのシステムカラー"_sj},
      {"選択色"_sj, kVar, "ウィンドウズのシステムカラー"_sj},
      {"コマンドライン引数"_sj, kRes, ""},
      {"母艦のパス"_sj, kRes, "s"},
      {"ランタイムのパス"_sj, kRes, "s"},
      {"デスクトップのパス"_sj, kRes, "s"},
      {"ゴミ箱のパス"_sj, kRes, "s"},
      {"マイドキュメントのパス"_sj, kRes, "s"},
      {"スタートメニューのパス"_sj, kRes, "s"},
      {"スタートアップのパス"_sj, kRes, "s"},
      {"SENDTOのパス"_sj, kRes, "s"},
      {"WINDOWSのパス"_sj, kRes, "s"},
      {"SYSTEMのパス"_sj, kRes, "s"},
      {"TEMPのパス"_sj, kRes, "s"},
      {"お気に入りのパス"_sj, kRes, "s"},
      {"OS", kRes, "s"},
      {"デスクトップの幅"_sj, kVar, "e"},
      {"デスクトップの高さ"_sj, kVar, "e"},
      {"もるかバージョン"_sj, kVar, "s"},
      {"もるか最終更新日"_sj, kVar, "s"},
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
  // A computed row outside the list is reported with the name that should have kept a constant
  // default.
  for (const CatalogueRow& r : Rows()) {
    if (r.source == DefaultSource::Computed) {
      EXPECT_EQ(expected.count(r.name), 1u) << r.name << " should have a constant default";
    }
  }
}

// Commands are stored under their okurigana-free keys and variables under
// their names: no two rows may end up under one key.
TEST(Catalogue, KeysAreUniqueAfterOkuriganaRemoval) {
  // The key maps to the first row's name, so a clash reports both names. Reaching 667 keys means
  // every row got its own key.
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
