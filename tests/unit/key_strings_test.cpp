// The key strings of キー送信 read into key actions.
#include "gui/families/key_strings.h"

#include <gtest/gtest.h>

#include "base/sjis_literal.h"

namespace moruka {
namespace {

KeyAction Ch(const char* utf8, unsigned mods = 0, int count = 1) { return {mods, utf8, false, count}; }
KeyAction Named(const char* keysym, unsigned mods = 0, int count = 1) { return {mods, keysym, true, count}; }

TEST(KeyStrings, ItemsModifiersGroupsAndBraces) {
  struct Case {
    std::string keys;
    std::vector<KeyAction> want;
  } cases[] = {
      {"ab", {Ch("a"), Ch("b")}},
      {"+(ab)c", {Ch("a", kShiftHeld), Ch("b", kShiftHeld), Ch("c")}},
      {"^%{DEL}", {Named("Delete", kCtrlHeld | kAltHeld)}},
      {"+^(x%(y))", {Ch("x", kShiftHeld | kCtrlHeld), Ch("y", kShiftHeld | kCtrlHeld | kAltHeld)}},
      {"{}}", {Ch("}")}},
      {"{ENTER 3}~", {Named("Return", 0, 3), Named("Return")}},
      {"{enter}{Tab}{f12}{F16}{F17}", {Named("Return"), Named("Tab"), Named("F12"), Named("F16")}},
      {"{PGUP}{PGDN}{BKSP}{IME}", {Named("Prior"), Named("Next"), Named("BackSpace"), Named("Zenkaku_Hankaku")}},
      {"{a 5000}{b 0}{+ 2}", {Ch("a", 0, kMaxKeyCount), Ch("+", 0, 2)}},
      {"{x", {Ch("{"), Ch("x")}},
      {"(cd", {Ch("("), Ch("c"), Ch("d")}},
      {"a)", {Ch("a"), Ch(")")}},
      {"{UNKNOWN}{}x+", {Ch("x")}},
      {"日本"_sj, {Ch("日"), Ch("本")}},
      {"{日 2}"_sj, {Ch("日", 0, 2)}},
      {"a\r\nb\tc\x01", {Ch("a"), Named("Return"), Ch("b"), Named("Tab"), Ch("c")}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadKeyString(c.keys), c.want) << c.keys;
}

TEST(KeyStrings, HostileNestingIsReadInLinearTime) {
  // Unclosed and deep groups and braces: every character typed or grouped, no deep recursion.
  const std::string open(200000, '('), braces(200000, '{');
  EXPECT_EQ(ReadKeyString(open).size(), open.size());
  EXPECT_EQ(ReadKeyString(braces).size(), braces.size());
  const std::string deep = std::string(100000, '(') + "a" + std::string(100000, ')');
  const std::vector<KeyAction> keys = ReadKeyString(deep);
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.size(), 2 * (100000 - 32) + 1);
}

}  // namespace
}  // namespace moruka
