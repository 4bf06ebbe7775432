// MML (music macro language) text read into note events: pure, no I/O.
// The dialect is described in docs/guide.md (音と MML).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace moruka::mml {

// Waveforms of the @ numbers (@1 square … @6 plucked, then again from @7).
enum class Wave : uint8_t { kSquare, kPulse25, kTriangle, kSawtooth, kSine, kPlucked, kNoise };

struct Note {
  int64_t start = 0;   // first frame
  int64_t length = 0;  // sounding frames (the gate), before the release
  double frequency = 0;
  uint8_t velocity = 0;  // 0–127
  Wave wave = Wave::kSquare;
};

struct Tune {
  std::vector<Note> notes;  // ordered by start
  int64_t frames = 0;       // the end of the longest track
};

// Limits that keep a bad text from taking the machine.
inline constexpr std::size_t kMaxNotes = 1'000'000;
inline constexpr int64_t kMaxSteps = 20'000'000;

// Reads `text` (CP932) into `tune` at `rate` frames a second. False with
// `error` = "N行目M文字目: …" (1-based line and character) on a bad text.
bool Read(std::string_view text, int rate, Tune& tune, std::string& error);

}  // namespace moruka::mml
