// 共有読込 gives the block's text with its kind: number when it starts with
// a digit or "$", text otherwise; a missing block is the empty text.
// 起動して終了まで待機 stops waiting as soon as the run stops.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "base/sjis_literal.h"
#include "core/interp.h"
#include "fake_host.h"
#include "test_files.h"
#include "test_words.h"

namespace moruka {
namespace {

TEST(SharedMemory, ReadBackWithItsKind) {
  const std::string block = "共有テスト"_sj + std::to_string(getpid());
  const struct { std::string written, tag; } cases[] = {{"12", "e"}, {"$1F", "e"}, {"x1", "s"}, {"", "s"}};
  for (const auto& c : cases) {
    FakeHost host;
    Interp in{TestSetup(host)};
    in.ProgramFile = "s.mrk";
    in.SourceText =
        "それ=「"_sj + c.written + "」\n「"_sj + block + "」へ共有保存\n「"_sj + block + "」を共有読込\n"_sj;
    in.StartRoutine();
    ASSERT_TRUE(host.errorLogs.empty()) << host.errorLogs[0];
    EXPECT_EQ(in.vSore->Value.str(), c.written);
    EXPECT_EQ(in.vSore->Tag, c.tag) << c.written;
  }
  FakeHost host;
  Interp in{TestSetup(host)};
  in.ProgramFile = "s.mrk";
  in.SourceText = "それ=「前」\n「"_sj + block + "」を共有読込\n"_sj;
  in.StartRoutine();
  EXPECT_EQ(in.vSore->Value.str(), "") << "the block outlived the run that wrote it";
}

// Events that stop the run (as closing the main window does) once the
// child has written its pid.
class StoppingHost : public FakeHost {
 public:
  Interp* run = nullptr;
  void PumpEvents() override {
    if (!Slurp("pid").empty()) run->RequestStop();
  }
};

TEST(StartAndWait, StoppingTheRunEndsTheWaitAndLeavesTheChildRunning) {
  TempDir d;
  WorkingFolder w(d.path);
  StoppingHost host;
  Interp in{TestSetup(host)};
  host.run = &in;
  in.ProgramFile = "s.mrk";
  in.SourceText = "`sh -c \"echo $$ > pid; exec sleep 5\"`を起動して終了まで待機\n「後」を言う\n"_sj;
  const auto start = std::chrono::steady_clock::now();
  in.StartRoutine();
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_LT(waited, std::chrono::milliseconds(1500));
  EXPECT_TRUE(host.messages.empty()) << "the run went on after it was stopped";
  const pid_t child = static_cast<pid_t>(std::stol("0" + Slurp(d / "pid")));
  ASSERT_GT(child, 0);
  EXPECT_EQ(kill(child, 0), 0) << "the child was ended with the wait";
  kill(child, SIGKILL);
}

}  // namespace
}  // namespace moruka
