// MCI command strings read into requests: keywords in any case, quoted file
// names, "notify" ignored, and the failures each kind of fault gives.
#include "sound/mci.h"

#include <gtest/gtest.h>

namespace moruka::mci {
namespace {

TEST(Mci, ReadsRequests) {
  Request q;
  ASSERT_EQ(Parse("OPEN \"my song.mid\" Type Sequencer ALIAS Tune notify", q), Failure::kNone);
  EXPECT_EQ(q.verb, Verb::kOpen);
  EXPECT_EQ(q.target, "my song.mid");
  EXPECT_EQ(q.type, "sequencer");
  EXPECT_EQ(q.alias, "tune");
  ASSERT_EQ(Parse("play Tune from 250 to 900 repeat wait", q), Failure::kNone);
  EXPECT_EQ(q.target, "tune");
  EXPECT_EQ(q.from, 250);
  EXPECT_EQ(q.to, 900);
  EXPECT_TRUE(q.repeat && q.wait);
  ASSERT_EQ(Parse("seek w to end", q), Failure::kNone);
  EXPECT_EQ(q.to, kSeekEnd);
  ASSERT_EQ(Parse("seek w to start", q), Failure::kNone);
  EXPECT_EQ(q.to, kSeekStart);
  ASSERT_EQ(Parse("status w position", q), Failure::kNone);
  EXPECT_EQ(q.item, Status::kPosition);
  ASSERT_EQ(Parse("setaudio w volume to 1000", q), Failure::kNone);
  EXPECT_EQ(q.volume, 1000);
  ASSERT_EQ(Parse("close all", q), Failure::kNone);
  EXPECT_EQ(q.target, "all");
}

TEST(Mci, Failures) {
  struct Case {
    const char* text;
    Failure failure;
  } cases[] = {
      {"", Failure::kUnknownCommand},
      {"frobnicate w", Failure::kUnknownCommand},
      {"record w", Failure::kUnsupported},
      {"open cdaudio", Failure::kUnsupported},
      {"open a.avi type avivideo", Failure::kUnsupported},
      {"play w fullscreen", Failure::kUnsupported},
      {"open", Failure::kBadParameter},
      {"open a.wav type mystery", Failure::kBadParameter},
      {"play", Failure::kBadParameter},
      {"play w from x", Failure::kBadParameter},
      {"play w from 9999999999999", Failure::kBadParameter},
      {"seek w to middle", Failure::kBadParameter},
      {"status w colour", Failure::kBadParameter},
      {"set w time format frames", Failure::kBadParameter},
      {"setaudio w volume to 1001", Failure::kBadParameter},
      {"stop w now", Failure::kBadParameter},
      {"set w time format ms", Failure::kNone},
      {"stop w wait notify", Failure::kNone},
  };
  for (const Case& c : cases) {
    Request q;
    EXPECT_EQ(Parse(c.text, q), c.failure) << c.text;
  }
}

}  // namespace
}  // namespace moruka::mci
