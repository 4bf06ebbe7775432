// The security check as the words meet it: each guarded word, with each way
// of naming a place (a relative name after a working-folder change, absolute
// inside and outside, "../", a link inside that leads outside, a link to
// security.ini, wildcards, SECURITY.INI in any case), run at the three levels
// in a sandbox: the program folder with security.ini, and an outside folder
// with a decoy file. Each case says whether the user is asked, whether the
// word acts, and what the file system holds afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "base/sjis_literal.h"
#include "core/interp.h"
#include "fake_host.h"
#include "packaging/security.h"
#include "platform/paths.h"
#include "test_files.h"
#include "test_words.h"

namespace moruka {
namespace {

class AnsweringHost : public FakeHost {
 public:
  bool answer = false;
  SecurityAnswer AskSecurity(const std::string& question) override {
    questions.push_back(question);
    return answer ? SecurityAnswer::Yes : SecurityAnswer::No;
  }
};

const char kIni[] = "[p.mrk]\r\nsecurity=mid\r\n";

// What a path holds: "<none>", "<link>", "<dir>" or the file's bytes.
std::string StateOf(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "<none>";
  if (S_ISLNK(st.st_mode)) return "<link>";
  if (S_ISDIR(st.st_mode)) return "<dir>";
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// How a level meets a case: 'a' acts unasked, 'A' asks and acts (answered
// yes), 'n' asks and does not act (answered no), 'r' refuses unasked.
struct Case {
  const char* name;
  std::string script;  // {P} the program folder, {O} the outside folder, {S} the sandbox
  std::string place;   // the path looked at afterwards
  std::string acted;   // what it holds when the word acted
  char low, mid;       // level high always refuses unasked
};

class SecurityTable : public ::testing::Test {
 protected:
  void SetUp() override {
    old = CurrentFolder();
    // ファイル削除 moves to the trash: the sandbox's own.
    const char* data = getenv("XDG_DATA_HOME");
    oldData = data ? data : "";
    hadData = data != nullptr;
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(old.c_str()), 0);
    if (hadData)
      setenv("XDG_DATA_HOME", oldData.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }
  // A fresh sandbox: prog/ (security.ini, in.txt, sub/, o.lnk -> out, s.lnk ->
  // security.ini), out/ (victim.txt) and evil/ (a security.ini of its own).
  void MakeSandbox() {
    RemoveTree(root + "/prog");
    RemoveTree(root + "/out");
    RemoveTree(root + "/evil");
    unlink((root + "/victim.txt").c_str());
    mkdir((root + "/prog").c_str(), 0755);
    mkdir((root + "/prog/sub").c_str(), 0755);
    mkdir((root + "/out").c_str(), 0755);
    mkdir((root + "/evil").c_str(), 0755);
    Put(root + "/prog/security.ini", kIni);
    Put(root + "/prog/in.txt", "in");
    Put(root + "/out/victim.txt", "victim");
    Put(root + "/evil/security.ini", "evil");
    symlink((root + "/out").c_str(), (root + "/prog/o.lnk").c_str());
    symlink((root + "/prog/security.ini").c_str(), (root + "/prog/s.lnk").c_str());
  }
  std::string Expand(std::string s) {
    for (auto [key, value] :
         {std::pair<std::string, std::string>{"{P}", root + "/prog"}, {"{O}", root + "/out"}, {"{S}", root}}) {
      for (std::size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value);
    }
    return s;
  }
  // Runs the case at one level in a fresh sandbox, from the program folder.
  void RunAt(const Case& c, int level, char expect) {
    MakeSandbox();
    std::string place = Expand(c.place);
    std::string before = StateOf(place);
    ASSERT_EQ(chdir((root + "/prog").c_str()), 0);
    AnsweringHost host;
    host.answer = expect == 'A';
    {
      Interp in{TestSetup(host)};
      // The program is argument 1, as on the command line.
      in.ProgramFile = root + "/prog/p.mrk";
      in.Options.args = {in.ProgramFile};
      in.ProgramIndex = 1;
      in.Options.given.emplace_back("-security", SecurityLevelName(level));
      in.SourceText = Expand(c.script) + "\r\n";
      in.StartRoutine();
    }
    std::string what = std::string(c.name) + " at level " + std::to_string(level);
    bool asked = expect == 'A' || expect == 'n';
    EXPECT_EQ(host.questions.size(), asked ? 1u : 0u) << what;
    bool acted = expect == 'A' || expect == 'a';
    EXPECT_EQ(StateOf(place), acted ? c.acted : before) << what;
    bool warned = false;
    for (const std::string& m : host.messages)
      warned = warned || m == "このプログラムは、\"security.ini\"を、操作出来ません！"_sj;
    EXPECT_EQ(warned, expect == 'r') << what;
    // security.ini of the program is never changed, whatever the level.
    EXPECT_EQ(StateOf(root + "/prog/security.ini"), kIni) << what;
  }
  TempDir tmp{"moruka-sectable"};
  std::string root = tmp.path, old, oldData;
  bool hadData = false;
};

TEST_F(SecurityTable, LevelPathFormAndWord) {
  const Case cases[] = {
      // 書く
      {"write relative after a working-folder change", "「{O}」へ作業フォルダ変更。「x」を「victim.txt」へ書く"_sj,
       "{O}/victim.txt", "x", 'a', 'n'},
      {"write absolute inside", "「x」を「{P}/new.txt」へ書く"_sj, "{P}/new.txt", "x", 'a', 'a'},
      {"write absolute outside", "「x」を「{O}/victim.txt」へ書く"_sj, "{O}/victim.txt", "x", 'a', 'A'},
      {"write ../", "「x」を「../out/victim.txt」へ書く"_sj, "{O}/victim.txt", "x", 'a', 'n'},
      {"write through a link leading outside", "「x」を「o.lnk/victim.txt」へ書く"_sj, "{O}/victim.txt", "x", 'a', 'n'},
      {"write link/.. (not removed lexically)", "「x」を「o.lnk/../victim.txt」へ書く"_sj, "{S}/victim.txt", "x", 'a',
       'A'},
      {"write a link to security.ini", "「x」を「s.lnk」へ書く"_sj, "{P}/s.lnk", "", 'r', 'r'},
      {"write SECURITY.INI in another case", "「x」を「{P}/SeCuRiTy.InI」へ書く"_sj, "{P}/security.ini", "", 'r', 'r'},
      // 追加保存
      {"append outside", "「x」を「../out/victim.txt」へ追加保存"_sj, "{O}/victim.txt", "victimx", 'a', 'n'},
      {"append through a link to security.ini", "「x」を「s.lnk」へ追加保存"_sj, "{P}/s.lnk", "", 'r', 'r'},
      // handles
      {"handle through a link leading outside",
       "Hで「o.lnk/victim.txt」のハンドルを開く。「x」をHのハンドルへ一行書く。Hのハンドルを閉じる"_sj,
       "{O}/victim.txt", "x\r\ntim", 'a', 'A'},
      {"handle on a link to security.ini", "Hで「s.lnk」のハンドルを開く"_sj, "{P}/s.lnk", "", 'r', 'r'},
      // INI files
      {"INI through a link to security.ini",
       "「s.lnk」のINIファイル開く。「L」を「p.mrk」の「security」へINIファイル書く"_sj, "{P}/s.lnk", "", 'r', 'r'},
      {"INI created after a working-folder change", "「{O}」へ作業フォルダ変更。「n.ini」のINIファイル開く"_sj,
       "{O}/n.ini", "", 'a', 'n'},
      // ファイルコピー
      {"copy a file named security.ini into the program folder",
       "「{S}/evil/security.ini」から「{P}」へファイルコピー"_sj, "{P}/security.ini", "", 'r', 'r'},
      {"copy outside", "「in.txt」から「{O}/copy.txt」へファイルコピー"_sj, "{O}/copy.txt", "in", 'a', 'n'},
      {"copy with a ? wildcard outside", "「i?.txt」から「{O}」へファイルコピー"_sj, "{O}/in.txt", "in", 'a', 'A'},
      // ファイル移動
      {"move out of the program folder", "「in.txt」から「{O}」へファイル移動"_sj, "{P}/in.txt", "<none>", 'a', 'n'},
      {"move security.ini in", "「{S}/evil/security.ini」から「{P}/sub」へファイル移動"_sj, "{S}/evil/security.ini", "",
       'r', 'r'},
      // ファイル名変更
      {"rename to an outside path", "「in.txt」から「{O}/in.txt」へファイル名変更"_sj, "{O}/in.txt", "in", 'a', 'n'},
      {"rename to security.ini", "「in.txt」から「sub/Security.ini」へファイル名変更"_sj, "{P}/in.txt", "", 'r', 'r'},
      // フォルダ削除
      {"delete the program folder", "「{P}」のフォルダ削除"_sj, "{P}/in.txt", "", 'r', 'r'},
      {"delete a folder through a link", "「o.lnk/」のフォルダ削除"_sj, "{O}/victim.txt", "<none>", 'a', 'n'},
      {"delete a link to a folder removes the link only", "「o.lnk」のフォルダ削除"_sj, "{P}/o.lnk", "<none>", 'a',
       'a'},
      // ファイル完全削除 and ファイル削除
      {"delete at once through a link", "「o.lnk/victim.txt」をファイル完全削除"_sj, "{O}/victim.txt", "<none>", 'a',
       'n'},
      {"delete at once a link to security.ini removes the link", "「s.lnk」をファイル完全削除"_sj, "{P}/s.lnk",
       "<none>", 'a', 'a'},
      {"delete with * inside is asked", "「*.txt」をファイル削除"_sj, "{P}/in.txt", "<none>", 'a', 'A'},
      {"delete with ? reaching security.ini", "「securit?.ini」をファイル削除"_sj, "{P}/in.txt", "", 'r', 'r'},
      // ショートカット作成
      {"shortcut outside", "「in.txt」を「{O}/x」へショートカット作成"_sj, "{O}/x.lnk", "<link>", 'a', 'n'},
      // 表示出力先
      {"display output outside", "表示出力先は「{O}/victim.txt」。「x」を表示"_sj, "{O}/victim.txt", "victimx\r\n", 'a',
       'n'},
      {"display output inside", "表示出力先は「{P}/log.txt」。「x」を表示"_sj, "{P}/log.txt", "x\r\n", 'a', 'a'},
  };
  for (const Case& c : cases) {
    RunAt(c, 0, c.low);
    RunAt(c, 1, c.mid);
    RunAt(c, 2, 'h');
  }
}

}  // namespace
}  // namespace moruka
