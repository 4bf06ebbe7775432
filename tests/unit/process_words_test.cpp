// 共有読込 gives the block's text with its kind: number when it starts with
// a digit or "$", text otherwise; a missing block is the empty text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/sjis_literal.h"
#include "core/interp.h"
#include "fake_host.h"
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

}  // namespace
}  // namespace moruka
