// The security check: levels from security.ini, the program folder free at
// level mid, questions elsewhere, security.ini never writable.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "base/sjis_literal.h"
#include "core/interp.h"
#include "fake_host.h"
#include "packaging/ini_profile.h"
#include "packaging/security.h"
#include "platform/paths.h"
#include "test_files.h"
#include "test_words.h"

namespace moruka {
namespace {

// A host whose security questions take their answers from the list of booleans, one per question.
// Each call clears the base host's queue of security answers and moves at most the front boolean
// into it, as Yes or No, before the base host answers. No answer left over from an earlier
// question is carried over.
class AskingHost : public FakeHost {
 public:
  std::vector<bool> answers;  // はい or いいえ, in order; then いいえ
  SecurityAnswer AskSecurity(const std::string& text) override {
    securityAnswers.clear();
    if (!answers.empty()) {
      securityAnswers.push_back(answers.front() ? SecurityAnswer::Yes : SecurityAnswer::No);
      answers.erase(answers.begin());
    }
    return FakeHost::AskSecurity(text);
  }
};

// Case is ignored in the section name ("Prog.MRK" is found as "prog.mrk") and in the key. Spaces
// around the key and the value are cut, and a line starting with ";" after its spaces is passed
// over. Quotes stay in the value as written. The key of another section, a missing section or a
// missing key gives false.
TEST(FileSecurity, IniLookup) {
  std::string ini = "[other]\r\nsecurity=low\r\n[Prog.MRK]\r\n ; note\r\n Security = high \r\nquoted=\"low\"\r\n";
  std::string v;
  ASSERT_TRUE(IniReadAsWritten(ini, "prog.mrk", "security", v));
  EXPECT_EQ(v, "high");
  ASSERT_TRUE(IniReadAsWritten(ini, "prog.mrk", "quoted", v));
  EXPECT_EQ(v, "\"low\"");
  EXPECT_FALSE(IniReadAsWritten(ini, "none", "security", v));
  EXPECT_FALSE(IniReadAsWritten(ini, "prog.mrk", "other", v));
}

TEST(FileSecurity, LevelsFromIni) {
  TempDir prog, rt;
  struct Case {
    const char* value;
    int level;
  } cases[] = {{"high", 2}, {"Hx", 2}, {"low", 0}, {"l", 0}, {"mid", 1}, {"x", 1}, {"", 1}, {"\"low\"", 1}};
  for (const Case& c : cases) {
    std::ofstream(prog.path + "/security.ini") << "[p.mrk]\r\nsecurity=" << c.value << "\r\n";
    // The arguments are the program folder with its final "/", the program's path and the runtime
    // folder. The file beside the program is looked up under the program's file name alone.
    EXPECT_EQ(LoadSecurityLevel(prog.path + "/", prog.path + "/p.mrk", rt.path + "/"), c.level) << c.value;
  }
  // A program name whose second byte is "]" (‐ is 81 5D) still names its section.
  std::ofstream(prog.path + "/security.ini") << "[‐.mrk]\r\nsecurity=low\r\n"_sj;
  EXPECT_EQ(LoadSecurityLevel(prog.path + "/", prog.path + "/‐.mrk"_sj, rt.path + "/"), 0);
  // No file beside the program: the runtime's file with the whole path as section.
  unlink((prog.path + "/security.ini").c_str());
  // Neither file holds a section for the program now, since the runtime's file is not written yet,
  // so the level is 1.
  EXPECT_EQ(LoadSecurityLevel(prog.path + "/", prog.path + "/p.mrk", rt.path + "/"), 1);
  std::ofstream(rt.path + "/security.ini") << "[" << prog.path << "/p.mrk]\nsecurity=low\n";
  // This file ends its lines with "\n" alone, and it is read as well as the "\r\n" files above.
  EXPECT_EQ(LoadSecurityLevel(prog.path + "/", prog.path + "/p.mrk", rt.path + "/"), 0);
}

// At level 1 a path that resolves inside the program folder passes unasked. A path outside it, one
// reached through a link, a mask, or a sibling whose name shares the folder's prefix each asks
// once.
TEST(FileSecurity, MidAsksOutsideTheProgramFolder) {
  TempDir prog, other;
  mkdir((prog.path + "/sub").c_str(), 0755);
  symlink(other.path.c_str(), (prog.path + "/out").c_str());
  AskingHost host;
  Interp in{TestSetup(host)};
  in.ProgramFolder = prog.path + "/";
  in.ProgramPath = prog.path + "/p.mrk";
  SetSecurityLevel(in, 1);
  // Relative names are judged against the working folder: the program's here.
  WorkingFolder here(prog.path);
  struct Case {
    std::string path;
    bool asked;
  } cases[] = {
      {prog.path + "/a.txt", false},
      {prog.path + "/sub/new/b.txt", false},
      {"rel.txt", false},
      {"sub\\x.txt", false},
      {"../escape.txt", true},
      {other.path + "/a.txt", true},
      {prog.path + "/out/a.txt", true},  // a link leading outside
      {prog.path + "/*.txt", true},
      {prog.path + "x/a.txt", true},  // a sibling sharing the prefix
  };
  for (const Case& c : cases) {
    // Clearing the questions and queueing one Yes for each case makes the count per case. Every
    // asked case is then allowed, so SecurityRefuses is false in all of them.
    host.questions.clear();
    host.answers = {true};
    EXPECT_FALSE(SecurityRefuses(in, c.path, "Q:" + c.path)) << c.path;
    EXPECT_EQ(host.questions.size(), c.asked ? 1u : 0u) << c.path;
    if (c.asked) {
      EXPECT_EQ(host.questions[0], "Q:" + c.path);
    }
  }
  // A plain No refuses this one path and leaves the level at 1, unlike 全ていいえ.
  host.answers = {false};
  EXPECT_TRUE(SecurityRefuses(in, other.path + "/a.txt", "Q"));
  EXPECT_EQ(CurrentSecurityLevel(in), 1);
}

TEST(FileSecurity, AllAnswersSetTheLevelForTheRest) {
  TempDir prog, other;
  FakeHost host;
  Interp in{TestSetup(host)};
  in.ProgramFolder = prog.path + "/";
  SetSecurityLevel(in, 1);
  const std::string outside = other.path + "/a.txt";
  // 全てはい: allowed, and nothing is asked any more.
  host.securityAnswers = {SecurityAnswer::AllYes, SecurityAnswer::No};
  EXPECT_FALSE(SecurityRefuses(in, outside, "Q"));
  EXPECT_EQ(CurrentSecurityLevel(in), 0);
  EXPECT_FALSE(SecurityRefuses(in, outside, "Q"));
  EXPECT_EQ(host.questions.size(), 1u);
  // 全ていいえ: refused, then refused unasked, inside the program folder too.
  SetSecurityLevel(in, 1);
  host.questions.clear();
  // The Yes queued second shows that the later refusals come from level 2, not from an answer.
  host.securityAnswers = {SecurityAnswer::AllNo, SecurityAnswer::Yes};
  EXPECT_TRUE(SecurityRefuses(in, outside, "Q"));
  EXPECT_EQ(CurrentSecurityLevel(in), 2);
  EXPECT_TRUE(SecurityRefuses(in, outside, "Q"));
  EXPECT_TRUE(SecurityRefuses(in, prog.path + "/a.txt", "Q"));
  EXPECT_EQ(host.questions.size(), 1u);
}

// Level 0 allows any path, but security.ini in the program folder is refused even when named with
// "\" and in mixed case. The refusal is a warning message, not a question.
TEST(FileSecurity, SecurityIniAndHighAlwaysRefused) {
  TempDir prog;
  AskingHost host;
  Interp in{TestSetup(host)};
  in.ProgramFolder = prog.path + "/";
  SetSecurityLevel(in, 0);
  EXPECT_FALSE(SecurityRefuses(in, "/anywhere/a.txt", "Q"));
  EXPECT_TRUE(SecurityRefuses(in, prog.path + "\\SeCuRiTy.Ini", "Q"));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "このプログラムは、\"security.ini\"を、操作出来ません！"_sj);
  EXPECT_EQ(host.warningCaptions, std::vector<std::string>{"セキュリティの警告"_sj});
  SetSecurityLevel(in, 2);
  EXPECT_TRUE(SecurityRefuses(in, prog.path + "/a.txt", "Q"));
  EXPECT_TRUE(host.questions.empty());
}

// -1 means no level is loaded yet. The first check reads "High" from the program's security.ini,
// gets 2, and refuses even inside the program folder.
TEST(FileSecurity, LevelLoadedAtFirstCheck) {
  TempDir prog;
  std::ofstream(prog.path + "/security.ini") << "[p.mrk]\nsecurity=High\n";
  AskingHost host;
  Interp in{TestSetup(host)};
  in.ProgramFolder = prog.path + "/";
  in.ProgramPath = prog.path + "/p.mrk";
  EXPECT_EQ(CurrentSecurityLevel(in), -1);
  EXPECT_TRUE(SecurityRefuses(in, prog.path + "/a.txt", "Q"));
  EXPECT_EQ(CurrentSecurityLevel(in), 2);
}

}  // namespace
}  // namespace moruka
