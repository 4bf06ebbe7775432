// MML texts read and rendered by our synthesiser, measured on the samples:
// pitch by zero crossings and Goertzel, loudness by RMS, time by sample index.
#include "sound/mml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/sjis_literal.h"
#include "sound/synth.h"

namespace moruka {
namespace {

constexpr int kRate = 44100;

// The left channel of the whole tune.
std::vector<int16_t> Render(const std::string& text) {
  mml::Tune tune;
  std::string error;
  EXPECT_TRUE(mml::Read(text, kRate, tune, error)) << text << ": " << error;
  synth::Synth s(tune, kRate);
  std::vector<int16_t> stereo;
  while (!s.Finished()) {
    std::size_t at = stereo.size();
    stereo.resize(at + 2048);
    s.Render(stereo.data() + at, 1024);
  }
  std::vector<int16_t> left;
  for (std::size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
  return left;
}

std::vector<int16_t> Window(const std::vector<int16_t>& s, double from, double to) {
  std::size_t a = std::min(s.size(), static_cast<std::size_t>(from * kRate));
  std::size_t b = std::min(s.size(), static_cast<std::size_t>(to * kRate));
  return std::vector<int16_t>(s.begin() + static_cast<std::ptrdiff_t>(a), s.begin() + static_cast<std::ptrdiff_t>(b));
}

double Frequency(const std::vector<int16_t>& s) {
  std::vector<double> crossings;
  for (std::size_t i = 1; i < s.size(); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) crossings.push_back(i - 1 + -s[i - 1] / static_cast<double>(s[i] - s[i - 1]));
  if (crossings.size() < 2) return 0;
  return (crossings.size() - 1) * kRate / (crossings.back() - crossings.front());
}

double Rms(const std::vector<int16_t>& s) {
  double sum = 0;
  for (int16_t x : s) sum += static_cast<double>(x) * x;
  return s.empty() ? 0 : std::sqrt(sum / s.size());
}

double Goertzel(const std::vector<int16_t>& s, double f) {
  double k = 2 * std::cos(2 * M_PI * f / kRate), s1 = 0, s2 = 0;
  for (int16_t x : s) {
    double s0 = x + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / s.size();
}

// The seconds during which the tune sounds (5 ms blocks above a floor).
double SoundingSeconds(const std::vector<int16_t>& s) {
  const std::size_t block = kRate / 200;
  int loud = 0;
  for (std::size_t i = 0; i + block <= s.size(); i += block)
    if (Rms(std::vector<int16_t>(s.begin() + static_cast<std::ptrdiff_t>(i),
                                 s.begin() + static_cast<std::ptrdiff_t>(i + block))) > 100)
      ++loud;
  return loud * 0.005;
}

// Stretches of sound separated by silence.
int Stretches(const std::vector<int16_t>& s) {
  const std::size_t block = kRate / 1000;
  int count = 0;
  bool in = false;
  for (std::size_t i = 0; i + block <= s.size(); i += block) {
    bool loud = Rms(std::vector<int16_t>(s.begin() + static_cast<std::ptrdiff_t>(i),
                                         s.begin() + static_cast<std::ptrdiff_t>(i + block))) > 100;
    if (loud && !in) ++count;
    in = loud;
  }
  return count;
}

TEST(Mml, PitchOfNotesAndOctaves) {
  struct Case {
    const char* text;
    double hertz;
  } cases[] = {
      {"o4a", 440}, {"o5c", 523.25}, {"o4a>a", 880}, {"o4a<a", 220}, {"@5 o4a", 440}, {"@3 o3e", 164.81},
  };
  for (const Case& c : cases) {
    auto s = Render(c.text);
    // The last note: the final quarter second of the tune (t120 l4).
    auto w = Window(s, s.size() / double(kRate) - 0.45, s.size() / double(kRate) - 0.05);
    EXPECT_NEAR(Frequency(w), c.hertz, c.hertz * 0.005) << c.text;
  }
  EXPECT_EQ(Render("c+"), Render("d-"));
  EXPECT_EQ(Render("c#"), Render("d-"));
  EXPECT_EQ(Render("ドレミファソラシ"_sj), Render("cdefgab"));
  EXPECT_NE(Render("c"), Render("d"));
}

TEST(Mml, Lengths) {
  struct Case {
    const char* text;
    double seconds;
  } cases[] = {
      {"t120l8 c", 0.25}, {"t120 c4", 0.5},     {"t120 c4.", 0.75}, {"t120 c4^8", 0.75}, {"t60 c", 1.0},
      {"t120 c2", 1.0},   {"t120 q4 c4", 0.25}, {"l16 c", 0.125},   {"c8..", 0.4375},
  };
  // Each note sounds its length and then 10 ms of release.
  for (const Case& c : cases) EXPECT_NEAR(SoundingSeconds(Render(c.text)), c.seconds + 0.01, 0.008) << c.text;
  // Rests are silent and take their time.
  auto s = Render("t120 r4 o4a4");
  EXPECT_LT(Rms(Window(s, 0.0, 0.49)), 1);
  EXPECT_NEAR(Frequency(Window(s, 0.55, 0.95)), 440, 3);
  // "[cd]3": six notes.
  EXPECT_EQ(Stretches(Render("q6[cd]3")), 6);
  EXPECT_EQ(Stretches(Render("q6[c[d]2]2")), 6);
}

TEST(Mml, VolumeTracksAndDeterminism) {
  double loud = Rms(Window(Render("v127 o4a"), 0.1, 0.4)), half = Rms(Window(Render("v64 o4a"), 0.1, 0.4));
  EXPECT_NEAR(half / loud, 64.0 / 127, 0.02);
  auto both = Window(Render("TR(1) o4a TR(2) o5e"), 0.1, 0.4);
  auto one = Window(Render("o4a"), 0.1, 0.4);
  EXPECT_GT(Goertzel(both, 659.26), 10 * Goertzel(one, 659.26));
  EXPECT_GT(Goertzel(both, 440), 0.5 * Goertzel(one, 440));
  // 16 voices at v127 do not clip.
  auto chord = Render(
      "v127 TR(1)c TR(2)c TR(3)c TR(4)c TR(5)c TR(6)c TR(7)c TR(8)c TR(9)c TR(11)c TR(12)c "
      "TR(13)c TR(14)c TR(15)c TR(16)c TR(10)c");
  for (int16_t x : chord) ASSERT_TRUE(x > -32768 && x < 32767);
  EXPECT_EQ(Render("t150 o3 @6 l8 cdef [g>c<]2 TR(10) c4 c4"), Render("t150 o3 @6 l8 cdef [g>c<]2 TR(10) c4 c4"));
}

TEST(Mml, BadTextsSayWhere) {
  struct Case {
    std::string text, error;
  } cases[] = {
      {"cdx", "1行目3文字目: 知らない文字「x」があります。"_sj},
      {"c\n  o12", "2行目4文字目: オクターブは0から9までです。"_sj},
      {"[c]99999999", "1行目4文字目: 繰り返しは1から999回までです。"_sj},
      {"c [de", "1行目3文字目: 「[」が閉じていません。"_sj},
      {"cd]", "1行目3文字目: 「[」のない「]」があります。"_sj},
      {"o9>c", "1行目3文字目: オクターブは0から9までです。"_sj},
      {"ドレ\nミ漢"_sj, "2行目2文字目: 知らない文字「漢」があります。"_sj},
      {"c193", "1行目2文字目: 長さは1から192までです。"_sj},
      {"TR(17)", "1行目4文字目: トラックは1から16までです。"_sj},
      {"v", "1行目2文字目: 数がありません。"_sj},
      {std::string(1000, '[') + "c", "1行目17文字目: 繰り返しの入れ子が深すぎます。"_sj},
      {"[[[[[r]999]999]999]999]999", "1行目7文字目: 曲が長すぎます。"_sj},
      {std::string(10 << 20, 'c'), "1行目1000001文字目: 音符が多すぎます。"_sj},
  };
  for (const Case& c : cases) {
    mml::Tune tune;
    std::string error;
    EXPECT_FALSE(mml::Read(c.text, kRate, tune, error)) << c.text.substr(0, 40);
    EXPECT_EQ(error, c.error) << c.text.substr(0, 40);
    EXPECT_TRUE(tune.notes.empty());
  }
}

}  // namespace
}  // namespace moruka
