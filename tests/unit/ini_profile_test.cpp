// The private-profile text: lookups without ASCII case, double-byte names
// whose second bytes look like "[", "]" or "\", edits that keep every other
// byte, and the INI words at security level high.
#include "packaging/ini_profile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "base/sjis_literal.h"
#include "core/errors.h"
#include "core/interp.h"
#include "fake_host.h"
#include "packaging/security.h"
#include "platform/paths.h"
#include "test_files.h"
#include "test_words.h"

namespace moruka {
namespace {

// Lookups ignore ASCII case and surrounding spaces in names, trim unquoted values, strip one pair
// of matching quotes and keep a lone opening one as in q3; [a] ends its lines with CR alone, and
// key=x=y splits at the first =.
TEST(IniProfile, Reads) {
  // ー is 81 5B, ‐ is 81 5D, ソ is 83 5C, ア is 83 41 and ヂ is 83 61.
  const std::string text =
      "; top\r\n[Main]\r\n Name = もるか \r\nq1=\"  a  \"\r\nq2='b'\r\nq3=\"c\r\n;k=comment\r\n"_sj
      "[ソー‐]\nア=1\nkey=x=y\n[a]\rempty=\r"_sj;
  struct Case {
    const char* section;
    const char* key;
    bool found;
    const char* value;
  } cases[] = {
      {"main", "NAME", true, "もるか"_sj}, {" MAIN ", " name ", true, "もるか"_sj},
      {"Main", "q1", true, "  a  "},       {"Main", "q2", true, "b"},
      {"Main", "q3", true, "\"c"},         {"Main", ";k", false, ""},
      {"Main", "none", false, ""},         {"none", "Name", false, ""},
      {"ソー‐"_sj, "ア"_sj, true, "1"},    {"ソー‐"_sj, "ヂ"_sj, false, ""},
      {"ソー‐"_sj, "KEY", true, "x=y"},    {"A", "empty", true, ""},
      {"ソー"_sj, "ア"_sj, false, ""},
  };
  for (const Case& c : cases) {
    // v starts non-empty and is compared only on a hit, so what a miss leaves in it is not
    // checked.
    std::string v = "unchanged";
    EXPECT_EQ(IniRead(text, c.section, c.key, v), c.found) << c.section << "/" << c.key;
    if (c.found) {
      EXPECT_EQ(v, c.value) << c.section << "/" << c.key;
    }
  }
}

TEST(IniProfile, WritesInPlace) {
  struct Case {
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  } cases[] = {
      // Replacing keeps the key's spelling and the other lines' bytes and breaks.
      {"[S]\nK = old\n[T]\r\nk=1\r\n", "s", "k", "new", "[S]\nK =new\n[T]\r\nk=1\r\n"},
      // A new key goes after the section's last non-blank line.
      {"[S]\r\na=1\r\n\r\n[T]\r\n", "S", "b", "2", "[S]\r\na=1\r\nb=2\r\n\r\n[T]\r\n"},
      {"[S]\r\na=1", "S", "b", "2", "[S]\r\na=1\r\nb=2\r\n"},
      {"[S]", "S", "b", "2", "[S]\r\nb=2\r\n"},
      // A new section is appended.
      {"", "新"_sj, "キー"_sj, "値"_sj, "[新]\r\nキー=値\r\n"_sj},
      {"[S]\r\na=1", "T", "b", "", "[S]\r\na=1\r\n[T]\r\nb=\r\n"},
      // Double-byte names with second bytes 5B, 5C, 5D.
      {"[ソー‐]\r\nソ=1\r\n"_sj, "ソー‐"_sj, "ソ"_sj, "表"_sj, "[ソー‐]\r\nソ=表\r\n"_sj},
      {"[ア]\r\nk=1\r\n"_sj, "ヂ"_sj, "k", "2", "[ア]\r\nk=1\r\n[ヂ]\r\nk=2\r\n"_sj},
  };
  for (const Case& c : cases) {
    std::string t = c.before;
    ASSERT_TRUE(IniWrite(t, c.section, c.key, c.value)) << c.before;
    EXPECT_EQ(t, c.after) << c.before;
    std::string v;
    // Every edit is read back, so the written value must also be found by the same lookup.
    EXPECT_TRUE(IniRead(t, c.section, c.key, v));
    EXPECT_EQ(v, c.value);
  }
}

TEST(IniProfile, RefusesWhatTheFormatCannotHold) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {{"s", "k", "a\r\nb"}, {"s", "k", "a\nb"}, {"s\r\nx", "k", "v"}, {"s]", "k", "v"}, {"s", "a=b", "v"},
               {"s", "", "v"},       {"s", "  ", "v"},   {"s", "[k", "v"},     {"s", ";k", "v"}};
  // Each case asks for a line break in a value or section, a ] in a section, an = in a key, an
  // empty or blank key, or a key starting with [ or ;; the write returns false and the text stays
  // byte for byte.
  for (const Case& c : cases) {
    std::string t = "[s]\r\nk=1\r\n";
    EXPECT_FALSE(IniWrite(t, c.section, c.key, c.value)) << c.section << "/" << c.key;
    EXPECT_EQ(t, "[s]\r\nk=1\r\n");
  }
}

TEST(IniProfile, LongFileStaysLinear) {
  // 20,000 sections; only results are checked, not time: the last section is found by a
  // differently cased name, and an edit in the middle is read back.
  std::string t;
  for (int i = 0; i < 20000; ++i) t += "[s" + std::to_string(i) + "]\r\nk=" + std::to_string(i) + "\r\n";
  std::string v;
  ASSERT_TRUE(IniRead(t, "S19999", "K", v));
  EXPECT_EQ(v, "19999");
  ASSERT_TRUE(IniWrite(t, "s10000", "k", "x"));
  ASSERT_TRUE(IniRead(t, "s10000", "k", v));
  EXPECT_EQ(v, "x");
}

// Runs a script in this process with the given security level.
struct ScriptRun {
  FakeHost host;
  Interp in{TestSetup(host)};
  // The constructor runs the whole script at once; afterwards the host holds what the script said
  // and any error logs.
  ScriptRun(const std::string& script, int level) {
    in.ProgramFile = "t.mrk";
    in.SourceText = script;
    in.Options.given.emplace_back("-security", SecurityLevelName(level));
    in.StartRoutine();
  }
};

class IniHighLevel : public ::testing::Test {
 protected:
  // Each test starts from a fresh a.ini holding k=old in its own temporary folder.
  void SetUp() override { ReplaceFile(dir + "/a.ini", "[s]\r\nk=old\r\n"); }
  TempDir tmp{"moruka-ini-test"};
  std::string dir = tmp.path;
};

TEST_F(IniHighLevel, WriteDoesNothingAndReadOnlyEmptiesSore) {
  ScriptRun run("「"_sj + dir +
                    "/a.ini」のINIファイル開く\n"_sj
                    "「new」を「s」の「k」へINIファイル書く\n"_sj
                    "Aは「before」\nそれは「full」\n"_sj
                    "Aに「s」の「k」をINIファイル読む\n"_sj
                    "「[{A}][{それ}]」を言う\nINIファイル閉じる\n"_sj,
                0);
  // Opening at level low, then the writes at level high.
  ASSERT_TRUE(run.host.errorLogs.empty()) << run.host.errorLogs[0];
  std::string text;
  ASSERT_TRUE(ReadWholeFile(dir + "/a.ini", text));
  EXPECT_EQ(text, "[s]\r\nk=new\r\n");

  // At level 2 the write is dropped, the read leaves A as before and empties それ, and the write
  // after closing raises no error; only the one 言う message reaches the host.
  ScriptRun high("「"_sj + dir +
                     "/a.ini」のINIファイル開く\n"_sj
                     "「newer」を「s」の「k」へINIファイル書く\n"_sj
                     "Aは「before」\nそれは「full」\n"_sj
                     "Aに「s」の「k」をINIファイル読む\n"_sj
                     "「[{A}][{それ}]」を言う\n"_sj
                     "INIファイル閉じる\n"_sj
                     "「x」を「s」の「k」へINIファイル書く\n"_sj,
                 2);
  ASSERT_TRUE(high.host.errorLogs.empty()) << high.host.errorLogs[0];
  ASSERT_TRUE(ReadWholeFile(dir + "/a.ini", text));
  EXPECT_EQ(text, "[s]\r\nk=new\r\n");
  ASSERT_EQ(high.host.messages.size(), 1u);
  EXPECT_EQ(high.host.messages[0], "[before][]");
}

TEST_F(IniHighLevel, MissingFileIsNotMadeWhenRefused) {
  // Opening a missing file at level 2 neither creates it nor logs an error.
  ScriptRun run("「"_sj + dir + "/b.ini」のINIファイル開く\n"_sj, 2);
  EXPECT_FALSE(IsFile(dir + "/b.ini"));
  EXPECT_TRUE(run.host.errorLogs.empty());
}

}  // namespace
}  // namespace moruka
