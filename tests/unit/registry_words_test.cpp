// The settings registry: the SQLite store (keys without ASCII case, subkeys,
// deletion of whole trees, writers in two processes) and the registry words
// run in this process against a temporary database named by MORUKA_REGISTRY.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/sjis_literal.h"
#include "core/interp.h"
#include "fake_host.h"
#include "packaging/security.h"
#include "platform/paths.h"
#include "platform/registry_store.h"
#include "test_files.h"
#include "test_words.h"

namespace moruka {
namespace {

// Records every security question and always gives the one answer set in answer. A test that
// passes the same instance to several Run calls can count the questions asked across those
// scripts.
class AskingHost : public FakeHost {
 public:
  bool answer = false;  // はい or いいえ to every question
  SecurityAnswer AskSecurity(const std::string& text) override {
    questions.push_back(text);
    return answer ? SecurityAnswer::Yes : SecurityAnswer::No;
  }
};

// Each test gets its own temporary folder and database. MORUKA_REGISTRY points the registry words
// at that database, so a script run and a RegistryStore opened on db see the same data.
class Registry : public ::testing::Test {
 protected:
  // The desktop's files of associations go to the test's folder, and the
  // system knows no file types.
  void SetUp() override {
    db = dir + "/registry.db";
    // This is set before any interpreter is built in the test, so every script run finds the
    // test's database.
    setenv("MORUKA_REGISTRY", db.c_str(), 1);
    for (const char* name : kDesktopVariables) {
      const char* old = std::getenv(name);
      // Each old value is kept together with whether the variable was set at all. That lets
      // TearDown unset a variable that was absent instead of leaving it set to an empty value.
      saved.emplace_back(old ? old : "", old != nullptr);
      setenv(name, (dir + "/" + name).c_str(), 1);
    }
  }
  void TearDown() override {
    unsetenv("MORUKA_REGISTRY");
    // saved holds one pair per variable, in the order of kDesktopVariables, because SetUp filled
    // it in that order.
    for (std::size_t i = 0; i < std::size(kDesktopVariables); ++i) {
      if (saved[i].second)
        setenv(kDesktopVariables[i], saved[i].first.c_str(), 1);
      else
        unsetenv(kDesktopVariables[i]);
    }
  }
  static constexpr const char* kDesktopVariables[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"};
  std::vector<std::pair<std::string, bool>> saved;
  // Runs a script; returns what it said joined with "|", and the error log.
  std::string Run(const std::string& script, int level = 0, AskingHost* asking = nullptr) {
    // Without a given host each run uses a fresh one; a host that is passed in keeps its questions
    // and messages across runs.
    AskingHost own;
    AskingHost& host = asking ? *asking : own;
    Interp in{TestSetup(host)};
    in.ProgramFile = "r.mrk";
    in.SourceText = script;
    // The security level goes in as the -security option by its name. In these tests level 1 asks
    // before writing and level 2 neither asks nor writes.
    in.Options.given.emplace_back("-security", SecurityLevelName(level));
    in.StartRoutine();
    std::string out;
    for (const std::string& o : host.messages) out += (out.empty() ? "" : "|") + o;
    // Only the first logged error is kept in errors.
    errors = host.errorLogs.empty() ? "" : host.errorLogs[0];
    // The read words leave their result in それ, so its tag and value are taken after the script
    // ends.
    soreTag = in.vSore->Tag;
    soreValue = in.vSore->Value;
    return out;
  }
  // dir is initialised from tmp.path, so tmp must stay declared before dir: members initialise in
  // declaration order.
  TempDir tmp{"moruka-reg-test"};
  std::string dir = tmp.path, db, errors, soreTag, soreValue;
};

// Key paths match with ASCII letters case-blind, so "SOFT\app" finds "Soft\App". Value names that
// differ only in the second byte of a double-byte character stay two values.
TEST_F(Registry, StoreKeysIgnoreAsciiCaseOnly) {
  RegistryStore s;
  ASSERT_TRUE(s.Open(db)) << s.Error();
  // Leading and trailing backslashes are dropped and a doubled one becomes a single one.
  EXPECT_EQ(RegistryStore::NormalPath("\\Soft\\\\もるか\\"_sj), "Soft\\もるか"_sj);
  ASSERT_TRUE(s.CreateKey(1, "Soft\\App\\Deep"));
  EXPECT_TRUE(s.KeyExists(1, "SOFT\\app"));
  // Roots are separate: a key made under root 1 does not exist under root 2.
  EXPECT_FALSE(s.KeyExists(2, "Soft"));
  // ア (83 41) and ヂ (83 61) differ only in a second byte that looks like A / a.
  ASSERT_TRUE(s.SetValue(1, "Soft", "ア"_sj, kRegString, "1"));
  ASSERT_TRUE(s.SetValue(1, "soft", "ヂ"_sj, kRegString, "2"));
  ASSERT_TRUE(s.SetValue(1, "SOFT", "Name", kRegString, "x"));
  // "Name" and "NAME" are one value, so this write replaces the string and its type with binary
  // data, keeping the NUL byte inside.
  ASSERT_TRUE(s.SetValue(1, "Soft", "NAME", kRegBinary, std::string("a\0b", 3)));
  int type = -1;
  std::string data;
  ASSERT_TRUE(s.GetValue(1, "soft", "ア"_sj, type, data));
  EXPECT_EQ(data, "1");
  ASSERT_TRUE(s.GetValue(1, "soft", "ヂ"_sj, type, data));
  EXPECT_EQ(data, "2");
  ASSERT_TRUE(s.GetValue(1, "Soft", "name", type, data));
  EXPECT_EQ(type, kRegBinary);
  EXPECT_EQ(data, std::string("a\0b", 3));
  // A missing value only gives false; it records no error, as the next line checks.
  EXPECT_FALSE(s.GetValue(1, "Soft", "none", type, data));
  EXPECT_TRUE(s.Error().empty());
}

// SubKeys lists direct children only, ordered with ASCII case ignored ("a2", "b", "C", then the
// double-byte name). The empty path lists the top-level keys.
TEST_F(Registry, StoreSubKeysAndTreeDeletion) {
  RegistryStore s;
  ASSERT_TRUE(s.Open(db));
  // Creating "A\C\d" also creates "A\C", which is why "C" appears among the children of "a".
  for (const char* k : {"A\\b", "A\\C\\d", "A\\a2", "AB\\x", "ソ\\y"_sj, "A\\ソ"_sj}) ASSERT_TRUE(s.CreateKey(0, k));
  ASSERT_TRUE(s.SetValue(0, "A\\C\\d", "v", kRegString, "1"));
  ASSERT_TRUE(s.SetValue(0, "AB", "v", kRegString, "2"));
  std::vector<std::string> names;
  ASSERT_TRUE(s.SubKeys(0, "a", names));
  EXPECT_EQ(names, (std::vector<std::string>{"a2", "b", "C", "ソ"_sj}));
  ASSERT_TRUE(s.SubKeys(0, "", names));
  EXPECT_EQ(names, (std::vector<std::string>{"A", "AB", "ソ"_sj}));
  // Deleting "a\c" takes its subkey "d" and d's values with it.
  ASSERT_TRUE(s.DeleteKey(0, "a\\c"));
  EXPECT_FALSE(s.KeyExists(0, "A\\C\\d"));
  int type;
  std::string data;
  EXPECT_FALSE(s.GetValue(0, "A\\C\\d", "v", type, data));
  // Deleting a key that no longer exists returns false.
  EXPECT_FALSE(s.DeleteKey(0, "A\\C"));
  // Deleting "A" leaves its sibling "AB" and the key "ソ" (83 5C: ends like "\").
  ASSERT_TRUE(s.DeleteKey(0, "A"));
  EXPECT_TRUE(s.KeyExists(0, "AB\\x"));
  EXPECT_TRUE(s.KeyExists(0, "ソ\\y"_sj));
  ASSERT_TRUE(s.GetValue(0, "AB", "v", type, data));
  // The empty path cannot be deleted.
  EXPECT_FALSE(s.DeleteKey(0, ""));
  // Value names are case-blind too: "V" deletes "v", and a second delete finds nothing.
  EXPECT_TRUE(s.DeleteValue(0, "AB", "V"));
  EXPECT_FALSE(s.DeleteValue(0, "AB", "V"));
}

// The parent and a forked child write 150 values each into their own key of the same database file
// at the same time. Afterwards every value from both processes must read back.
TEST_F(Registry, StoreWritersInTwoProcesses) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child writes under "P1" and the parent under "P2", so neither overwrites the other's
  // values.
  int id = child == 0 ? 1 : 2;
  bool ok = true;
  {
    RegistryStore s;
    ok = s.Open(db);
    for (int i = 0; ok && i < 150; ++i)
      ok = s.SetValue(1, "P" + std::to_string(id), "v" + std::to_string(i), kRegString, std::to_string(i));
  }
  // The child leaves with _exit, so it runs none of the parent's atexit handlers; its exit status
  // reports whether all its writes succeeded.
  if (child == 0) _exit(ok ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  RegistryStore s;
  ASSERT_TRUE(s.Open(db));
  int type;
  std::string data;
  for (int p = 1; p <= 2; ++p)
    for (int i = 0; i < 150; ++i) {
      ASSERT_TRUE(s.GetValue(1, "P" + std::to_string(p), "v" + std::to_string(i), type, data));
      EXPECT_EQ(data, std::to_string(i));
    }
}

TEST_F(Registry, StringsAndTheirKinds) {
  Run("1の『Software\\Moruka』をレジストリ開く\n"_sj
      "それは「123」。「a」にレジストリ書く\n"_sj
      "それは「abc」。「b」にレジストリ書く\n"_sj
      "それは「$1F」。「c」にレジストリ書く\n"_sj
      "それは「」。「d」にレジストリ書く\n"_sj
      "それは「もるか」。「e」にレジストリ書く\n"_sj
      "レジストリ閉じる\n"_sj);
  ASSERT_TRUE(errors.empty()) << errors;
  // The open path ignores case and outer separators; the text's first
  // character decides the kind.
  struct Case {
    const char* name;
    const char* value;
    const char* tag;
  } cases[] = {{"A", "123", "e"}, {"b", "abc", "s"},       {"C", "$1F", "e"},
               {"d", "", "s"},    {"E", "もるか"_sj, "s"}, {"none", "", "s"}};
  // Each read is a fresh run that reopens the key with a different spelling of the path. "none"
  // was never written and reads as the empty text.
  for (const Case& c : cases) {
    Run(std::string("1の『\\software\\moruka\\』をレジストリ開く\n「"_sj) + c.name + "」をレジストリ読む\n"_sj);
    EXPECT_TRUE(errors.empty()) << errors;
    EXPECT_EQ(soreValue, c.value) << c.name;
    EXPECT_EQ(soreTag, c.tag) << c.name;
  }
}

TEST_F(Registry, DwordAndBinaryValues) {
  std::string out =
      Run("1の「Soft」をレジストリ開く\n"_sj
          "-5を「neg」にレジストリにDWORDを書く\n"_sj
          "「neg」のレジストリのDWORDを読む。それを言う\n"_sj
          "2147483647を「max」にレジストリにDWORDを書く\n"_sj
          "「max」のレジストリのDWORDを読む。それを言う\n"_sj
          "「hello」を「bin」に5つレジストリにバイナリを書く\n"_sj
          "「bin」を2つレジストリのバイナリを読む。それを言う\n"_sj
          "「hello」を「cut」に2つレジストリにバイナリを書く\n"_sj
          "「cut」を9つレジストリのバイナリを読む。それを言う\n"_sj
          "「」を「nul」に4つレジストリにバイナリを書く\n"_sj
          "「nul」を1つレジストリのバイナリを読む。それのバイト数を言う\n"_sj
          "「none」を1つレジストリのバイナリを読む。「[{それ}]」を言う\n"_sj
          "レジストリ閉じる\n"_sj);
  // A binary write keeps only the given count of bytes ("hello" with 2 stores "he"), while the
  // count given to the read does not cut what comes back. An empty text written with a count of 4
  // stores a single NUL byte, and a missing binary value reads as empty.
  EXPECT_EQ(out, "-5|2147483647|hello|he|1|[]") << errors;
  RegistryStore s;
  ASSERT_TRUE(s.Open(db));
  int type;
  std::string data;
  ASSERT_TRUE(s.GetValue(1, "soft", "neg", type, data));
  EXPECT_EQ(type, kRegDword);
  EXPECT_EQ(data, std::string("\xFB\xFF\xFF\xFF", 4));
  ASSERT_TRUE(s.GetValue(1, "soft", "nul", type, data));
  EXPECT_EQ(data, std::string(1, '\0'));
}

// Each case reads a value with the word for another type ("b" is binary, "s" is text) or reads a
// DWORD that does not exist. A missing DWORD is an error, unlike a missing string, which reads as
// empty.
TEST_F(Registry, WrongTypesAndMissingDwordFail) {
  const char* cases[] = {
      "「b」をレジストリ読む\n"_sj,
      "「s」のレジストリのDWORDを読む\n"_sj,
      "「s」を1つレジストリのバイナリを読む\n"_sj,
      "「none」のレジストリのDWORDを読む\n"_sj,
  };
  for (const char* c : cases) {
    Run("1の「T」をレジストリ開く\nそれは「x」。「s」にレジストリ書く\n"_sj
        "「ab」を「b」に2つレジストリにバイナリを書く\n"_sj +
        std::string(c));
    EXPECT_NE(errors.find("命令の実行中にエラー"_sj), std::string::npos) << c;
    EXPECT_NE(errors.find("レジストリの値"_sj), std::string::npos) << c << errors;
    // Each case is followed by its own run that closes the key, before the next case opens it
    // again.
    Run("レジストリ閉じる\n"_sj);
  }
}

// Every registry word used without an open key fails with the same message, and no security
// question is asked first, even at level 1 with the answer yes.
TEST_F(Registry, NoKeyOpen) {
  const char* cases[] = {"「a」をレジストリ読む\n"_sj,
                         "「a」にレジストリ書く\n"_sj,
                         "「a」を2つレジストリのバイナリを読む\n"_sj,
                         "「a」を「b」に1つレジストリにバイナリを書く\n"_sj,
                         "「a」のレジストリのDWORDを読む\n"_sj,
                         "1を「a」にレジストリにDWORDを書く\n"_sj,
                         "「a」をレジストリ値削除\n"_sj,
                         "「a」をレジストリキー削除\n"_sj,
                         "レジストリサブキー取得\n"_sj};
  for (const char* c : cases) {
    AskingHost host;
    host.answer = true;
    Run(c, 1, &host);
    EXPECT_NE(errors.find("レジストリが開かれていません。"_sj), std::string::npos) << c;
    EXPECT_TRUE(host.questions.empty()) << c;
  }
  // Closing frees the key.
  Run("1の「a」をレジストリ開く\nレジストリ閉じる\n「a」をレジストリ読む\n"_sj);
  EXPECT_NE(errors.find("レジストリが開かれていません。"_sj), std::string::npos);
}

TEST_F(Registry, BadRootsAreArgumentErrors) {
  // A negative, out-of-range, fractional, non-numeric or empty root each gives the argument error
  // of レジストリ開く.
  for (const char* root : {"-1", "7", "1.5", "x", ""}) {
    Run(std::string("「"_sj) + root + "」の「a」をレジストリ開く\n"_sj);
    EXPECT_NE(errors.find("\"レジストリ開く\"命令の引数に誤りがあります。"_sj), std::string::npos) << root << errors;
  }
}

// At level 1 each writing or deleting word asks its own question naming the key and the value;
// opening asks nothing, so five words give five questions. When the answer is no, nothing is
// written and no error is logged.
TEST_F(Registry, GuardsAskEveryTimeAtMidAndRefuseAtHigh) {
  AskingHost host;
  host.answer = false;
  Run("1の「Soft」をレジストリ開く\nそれは「v」。「n」にレジストリ書く\n"_sj
      "5を「d」にレジストリにDWORDを書く\n「b」を「x」に1つレジストリにバイナリを書く\n"_sj
      "「n」をレジストリ値削除\n「k」をレジストリキー削除\n"_sj,
      1, &host);
  EXPECT_TRUE(errors.empty()) << errors;
  ASSERT_EQ(host.questions.size(), 5u);
  EXPECT_EQ(host.questions[0], "レジストリ\"Soft\"の,\"n\"に,\r\n\"v\"が書き込まれます。よろしいですか？"_sj);
  EXPECT_EQ(host.questions[1], "レジストリ\"Soft\"の,\"d\"に,\r\n\"5\"が書き込まれます。よろしいですか？"_sj);
  EXPECT_EQ(host.questions[2], "レジストリ\"Soft\"の,\"x\"に,\r\n\"b\"が書き込まれます。よろしいですか？"_sj);
  EXPECT_EQ(host.questions[3], "レジストリ\"Soft\"の,\"n\"の値が,削除されます。よろしいですか？"_sj);
  EXPECT_EQ(host.questions[4], "レジストリ\"Soft\"の,\"k\"キーが,削除されます。よろしいですか？"_sj);
  RegistryStore s;
  ASSERT_TRUE(s.Open(db));
  int type;
  std::string data;
  EXPECT_FALSE(s.GetValue(1, "Soft", "n", type, data));
  Run("レジストリ閉じる\n"_sj);
  // Allowed at mid; at high nothing is asked and nothing written.
  host.questions.clear();
  host.answer = true;
  Run("1の「Soft」をレジストリ開く\nそれは「v」。「n」にレジストリ書く\nレジストリ閉じる\n"_sj, 1, &host);
  EXPECT_EQ(host.questions.size(), 1u);
  EXPECT_TRUE(s.GetValue(1, "Soft", "n", type, data));
  host.questions.clear();
  Run("1の「Soft」をレジストリ開く\nそれは「w」。「n」にレジストリ書く\n「n」をレジストリ値削除\nレジストリ閉じる\n"_sj,
      2, &host);
  EXPECT_TRUE(host.questions.empty());
  // The level 2 run neither asked, wrote "w" nor deleted anything, so the "v" written at level 1
  // is still there.
  ASSERT_TRUE(s.GetValue(1, "Soft", "n", type, data));
  EXPECT_EQ(data, "v");
}

// 関連付ける writes the four keys of an association under HKEY_CLASSES_ROOT
// (".abc" and "abc" alike), asks first, and says when it changes one;
// 関連付けを削除 removes the extension's key and its type's.
TEST_F(Registry, AssociationsAreKeysOfTheClassesRoot) {
  // The application must exist as a file, so an empty one is made.
  const std::string app = dir + "/app";
  FILE* f = std::fopen(app.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  AskingHost host;
  host.answer = true;
  Run("「.abc」を「"_sj + app + "」に「ABC文書」として関連付ける\n"_sj, 1, &host);
  ASSERT_TRUE(errors.empty()) << errors;
  // ".abc" and "abc" name the same extension, so this second run finds the first run's association
  // and asks the question for a change.
  Run("「abc」を「"_sj + app + "」に「ABC文書」として関連付ける\n"_sj, 1, &host);
  ASSERT_EQ(host.questions.size(), 2u);
  EXPECT_EQ(host.questions[0], "拡張子\"abc\"を、\""_sj + app + "\"へ関連付けます。"_sj);
  EXPECT_EQ(host.questions[1], "既に関連付けされている拡張子\"abc\"を、\""_sj + app + "\"へ関連付けを変更します。"_sj);
  RegistryStore s;
  ASSERT_TRUE(s.Open(db));
  // Each of these keys holds its value under the empty name: the type name, its description, and
  // the open command that quotes the application and "%1".
  const std::pair<const char*, std::string> expected[] = {
      {".abc", "abcFile"},
      {"abcFile", "ABC文書"_sj},
      {"abcFile\\shell\\open\\command", "\"" + app + "\" \"%1\""},
  };
  for (const auto& [key, value] : expected) {
    int type = -1;
    std::string data;
    ASSERT_TRUE(s.GetValue(0, key, "", type, data)) << key;
    EXPECT_EQ(type, kRegString);
    EXPECT_EQ(data, value) << key;
  }
  EXPECT_TRUE(s.KeyExists(0, "abcFile\\DefaultIcon"));
  // A missing application is the word's argument error; nothing is asked.
  host.questions.clear();
  Run("「xyz」を「/nonexistent/app」に「X」として関連付ける\n"_sj, 1, &host);
  EXPECT_NE(errors.find("命令の引数に誤りがあります。:\"/nonexistent/app\"が存在しません。"_sj), std::string::npos)
      << errors;
  // The missing application is found before anything is asked.
  EXPECT_TRUE(host.questions.empty());
  Run("「.abc」の関連付けを削除\n"_sj, 1, &host);
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0], "拡張子\"abc\"の関連付けを削除します。"_sj);
  // Removing the association deletes both the extension's key and its type's key.
  EXPECT_FALSE(s.KeyExists(0, ".abc"));
  EXPECT_FALSE(s.KeyExists(0, "abcFile"));
  // Refused: nothing changes.
  host.answer = false;
  Run("「.abc」を「"_sj + app + "」に「ABC文書」として関連付ける\n"_sj, 1, &host);
  EXPECT_FALSE(s.KeyExists(0, ".abc"));
}

// An extension becomes part of file names and patterns of the desktop: one
// that could reach another folder or match other files is the argument
// error, before anything is asked or written.
TEST_F(Registry, AssociationsRefuseExtensionsThatAreNoPlainName) {
  const std::string app = dir + "/app";
  FILE* f = std::fopen(app.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // A script writes a backslash twice inside 「」 ("a\\\\b" here is a\b).
  for (const char* e : {"a/b", "../x", "a\\\\b", "*", "t?t", "[a]", "a b", "a\tb"}) {
    const std::string ext = e;
    for (const std::string& word : {"「"_sj + ext + "」を「"_sj + app + "」に「X」として関連付ける\n"_sj,
                                    "「"_sj + ext + "」の関連付けを削除\n"_sj}) {
      AskingHost host;
      host.answer = true;
      Run(word, 1, &host);
      EXPECT_NE(errors.find("命令の引数に誤りがあります。"_sj), std::string::npos) << word;
      EXPECT_TRUE(host.questions.empty()) << word;
    }
  }
  // No word got as far as writing desktop files, so the redirected data folder was never created.
  EXPECT_FALSE(IsFolder(dir + "/XDG_DATA_HOME"));
}

TEST_F(Registry, SubKeysAndDeletion) {
  std::string out =
      Run("0の『Top\\b』をレジストリ開く\n0の『Top\\A\\deep』をレジストリ開く\n0の『top\\c』をレジストリ開く\n"_sj
          "それは「1」。「v」にレジストリ書く\n"_sj
          "0の「TOP」をレジストリ開く\nレジストリサブキー取得\nそれの「{\\n}」を「,」に置換して言う\n"_sj
          "「a」をレジストリキー削除\nレジストリサブキー取得\nそれの「{\\n}」を「,」に置換して言う\n"_sj
          "0の『Top\\c』をレジストリ開く\n「V」をレジストリ値削除\n「v」をレジストリ読む。「[{それ}]」を言う\n"_sj
          "レジストリサブキー取得。「[{それ}]」を言う\n"_sj);
  // Opening with root 0 creates the keys, and "Top" and "top" are one key, so the listing reads
  // "A,b,c". Deleting "a" takes "A" and its child "deep", leaving "b,c". After "V" deletes "v",
  // reading "v" gives empty, and "c" has no subkeys.
  EXPECT_EQ(out, "A,b,c|b,c|[]|[]") << errors;
  for (const char* c :
       {"「v」をレジストリ値削除\n"_sj, "「none」をレジストリキー削除\n"_sj, "「」をレジストリキー削除\n"_sj}) {
    // Each failing case opens "Top" in a fresh run. "v" lives under "Top\c", not under "Top",
    // "none" is no key, and "" is the empty name; each must give the cannot-delete message.
    Run(std::string("0の「Top」をレジストリ開く\n"_sj) + c);
    EXPECT_NE(errors.find("が削除できません。"_sj), std::string::npos) << c << errors;
  }
}

}  // namespace
}  // namespace moruka
