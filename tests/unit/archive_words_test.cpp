// 圧縮 and 解凍 under the progress window: its 中止 ends them at once with
// their message and "中止しました", keeping the old archive and leaving no
// partial file; the security level guards the archive and the folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "base/sjis_literal.h"
#include "core/interp.h"
#include "fake_host.h"
#include "packaging/security.h"
#include "platform/paths.h"
#include "test_files.h"
#include "test_words.h"

namespace moruka {
namespace {

// A progress window whose 中止 is pressed at its first update.
class StoppingHost : public FakeHost {
 public:
  std::function<void()> stop;
  int updates = 0;
  void ShowProgress(const std::string&, std::function<void()> onStop) override { stop = std::move(onStop); }
  void SetProgress(int64_t, int64_t) override {
    ++updates;
    if (stop) stop();
  }
  void CloseProgress() override { stop = nullptr; }
};

std::string RunScript(FakeHost& host, const std::string& script, int level) {
  Interp in{TestSetup(host)};
  in.ProgramFile = "s.mrk";
  in.SourceText = script;
  in.Options.given.emplace_back("-security", SecurityLevelName(level));
  in.StartRoutine();
  return host.errorLogs.empty() ? "" : host.errorLogs[0];
}

bool HasTemporary(const std::string& folder) {
  std::vector<DirEntry> entries;
  ListFolder(folder, entries);
  for (const DirEntry& e : entries)
    if (e.name.rfind(".moruka-tmp-", 0) == 0) return true;
  return false;
}

TEST(ArchiveWords, StopFromTheProgressWindow) {
  TempDir d;
  WorkingFolder w(d.path);
  std::string big(4 << 20, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
  Put("big.bin", big);
  Put("out.zip", "old");
  StoppingHost host;
  auto start = std::chrono::steady_clock::now();
  std::string error = RunScript(host, "「big.bin」を「out.zip」へ圧縮\n"_sj, kLevelMid);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_NE(error.find("ファイル圧縮のエラー。"_sj), std::string::npos) << error;
  EXPECT_NE(error.find("中止しました"_sj), std::string::npos) << error;
  EXPECT_EQ(Slurp("out.zip"), "old");
  EXPECT_FALSE(HasTemporary(d.path));

  FakeHost quiet;  // no window: written whole
  ASSERT_EQ(RunScript(quiet, "「big.bin」を「whole.zip」へ圧縮\n"_sj, kLevelMid), "");
  StoppingHost host2;
  error = RunScript(host2, "「whole.zip」を「dest」へ解凍\n"_sj, kLevelMid);
  EXPECT_NE(error.find("解凍のエラー。"_sj), std::string::npos) << error;
  EXPECT_NE(error.find("中止しました"_sj), std::string::npos) << error;
  EXPECT_GT(host2.updates, 0);
  EXPECT_FALSE(IsFile(d / "dest/big.bin"));
  EXPECT_FALSE(HasTemporary(d / "dest"));
}

TEST(ArchiveWords, GuardedBySecurity) {
  TempDir d, elsewhere;
  WorkingFolder w(d.path);
  Put("a.txt", "a");
  FakeHost quiet;
  ASSERT_EQ(RunScript(quiet, "「a.txt」を「a.zip」へ圧縮\n"_sj, kLevelLow), "");
  // Mid asks outside the program's folder (and is told no); high refuses.
  for (int level : {kLevelMid, kLevelHigh}) {
    FakeHost host;
    std::string script =
        "「a.txt」を「"_sj + elsewhere.path + "/b.zip」へ圧縮\n「a.zip」を「"_sj + elsewhere.path + "/x」へ解凍\n"_sj;
    EXPECT_EQ(RunScript(host, script, level), "");
    EXPECT_EQ(host.questions.size(), level == kLevelMid ? 2u : 0u);
    EXPECT_FALSE(IsFile(elsewhere / "b.zip"));
    EXPECT_FALSE(IsFolder(elsewhere / "x"));
  }
}

}  // namespace
}  // namespace moruka
