// Note events rendered to PCM, a block at a time, as a sound card asks for
// them: signed 16-bit stereo. Pure and deterministic (the same tune gives the
// same samples); Render allocates nothing and takes no lock, so the audio
// thread may call it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "sound/mml.h"

namespace moruka::synth {

inline constexpr int kVoices = 32;
// One voice's peak: 16 voices at v127 still fit in 16 bits.
inline constexpr double kPeak = 32767.0 / 16;

class Synth {
 public:
  Synth(mml::Tune tune, int rate);
  // Writes `frames` interleaved stereo frames; silence past the end.
  void Render(int16_t* out, std::size_t frames);
  // The last note has ended, release included.
  bool Finished() const;
  void Rewind();
  int64_t Position() const { return pos_; }

 private:
  struct Voice {
    bool active = false;
    mml::Wave wave = mml::Wave::kSquare;
    double phase = 0, step = 0;
    double peak = 0, decay = 1, level = 1;
    int64_t age = 0, gate = 0;
    int64_t serial = 0;
    uint32_t noise = 1;
  };
  void Start(const mml::Note& note);
  double Sample(Voice& v);

  mml::Tune tune_;
  int rate_;
  int64_t attack_, release_;
  std::array<Voice, kVoices> voices_{};
  std::size_t next_ = 0;
  int64_t pos_ = 0;
  int64_t serial_ = 0;
};

}  // namespace moruka::synth
