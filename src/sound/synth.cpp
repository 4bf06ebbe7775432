/*
 * Renders an mml::Tune by starting each note on a fixed pool of voices once the frame counter
 * reaches its start. The active voices are summed into one mono sample, which is written to both
 * stereo channels. Each voice builds one of several waveforms from a phase in [0,1), shaped by a
 * linear attack and release and an optional per-frame exponential decay. Finished waits until the
 * frames, the notes and every voice are done, and Rewind returns to frame zero so a tune can loop.
 */
#include "sound/synth.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace moruka::synth {

namespace {

// The table holds kTableSize+1 entries, so interpolation's t[i+1] stays in bounds for any phase
// below 1.
constexpr int kTableSize = 4096;
constexpr double kAttackSeconds = 0.005, kReleaseSeconds = 0.010;
constexpr double kPluckSeconds = 0.3, kDrumSeconds = 0.08;

const std::array<float, kTableSize + 1>& SineTable() {
  static const std::array<float, kTableSize + 1> table = [] {
    std::array<float, kTableSize + 1> t{};
    for (int i = 0; i <= kTableSize; ++i) t[i] = static_cast<float>(std::sin(2 * M_PI * i / kTableSize));
    return t;
  }();
  return table;
}

double Sine(double phase) {
  const auto& t = SineTable();
  // Interpolates linearly between table entries. Phase 0.25 gives x = 1024 exactly, which reads
  // t[1024] = 1.
  double x = phase * kTableSize;
  int i = static_cast<int>(x);
  double f = x - i;
  return t[i] + (t[i + 1] - t[i]) * f;
}

}  // namespace

Synth::Synth(mml::Tune tune, int rate)
    : tune_(std::move(tune)),
      rate_(rate),
      attack_(std::max<int64_t>(1, std::llround(kAttackSeconds * rate))),
      release_(std::max<int64_t>(1, std::llround(kReleaseSeconds * rate))) {
  SineTable();  // built here, not on the audio thread
}

void Synth::Start(const mml::Note& note) {
  Voice* v = nullptr;
  for (Voice& c : voices_)
    if (!c.active) {
      v = &c;
      break;
    }
  if (!v)  // all busy: the oldest yields
    v = &*std::min_element(voices_.begin(), voices_.end(),
                           [](const Voice& a, const Voice& b) { return a.serial < b.serial; });
  *v = Voice{};
  // The voice was reset to defaults just before, so a stolen voice restarts with phase 0, level 1
  // and noise 1.
  v->active = true;
  v->wave = note.wave;
  // The step is capped at half a cycle per frame. For example, 440 Hz at 44100 gives a step of
  // about 0.00998.
  v->step = std::min(note.frequency / rate_, 0.5);
  v->peak = kPeak * note.velocity / 127.0;
  v->gate = note.length;
  v->serial = serial_++;
  // Level is multiplied by this factor every frame, so it falls by a factor of e in 0.3 s.
  if (note.wave == mml::Wave::kPlucked) v->decay = std::exp(-1.0 / (kPluckSeconds * rate_));
  if (note.wave == mml::Wave::kNoise) {
    v->decay = std::exp(-1.0 / (kDrumSeconds * rate_));
    v->step = std::min(note.frequency * 16 / rate_, 1.0);  // the pitch sets how bright the noise is
  }
}

double Synth::Sample(Voice& v) {
  double p = v.phase, w;
  switch (v.wave) {
    case mml::Wave::kSquare:
      w = p < 0.5 ? 1 : -1;
      break;
    case mml::Wave::kPulse25:
      w = p < 0.25 ? 1 : -1;
      break;
    case mml::Wave::kTriangle:
      w = p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
      break;
    case mml::Wave::kSawtooth:
      w = 2 * p - 1;
      break;
    case mml::Wave::kSine:
      w = Sine(p);
      break;
    case mml::Wave::kPlucked:
      w = 0.6 * (2 * p - 1) + 0.4 * Sine(p);
      break;
    default:
      w = (v.noise & 1) ? 1 : -1;
      break;
  }
  v.phase += v.step;
  if (v.phase >= 1) {
    v.phase -= 1;
    if (v.wave == mml::Wave::kNoise) v.noise = (v.noise >> 1) ^ (-(v.noise & 1u) & 0xB400u);
  }
  // Envelope: a short linear attack, then from the gate's end a short release.
  double env = std::min(1.0, static_cast<double>(v.age) / attack_);
  // With gate 1000 and attack 221, env is 1 at age 1000, about 0.5 at age 1220, and the voice
  // frees itself at age 1441.
  if (v.age >= v.gate) {
    env = std::min(1.0, static_cast<double>(v.gate) / attack_) * (1.0 - static_cast<double>(v.age - v.gate) / release_);
    if (v.age - v.gate >= release_) v.active = false;
  }
  double out = w * v.peak * v.level * env;
  v.level *= v.decay;
  ++v.age;
  return out;
}

void Synth::Render(int16_t* out, std::size_t frames) {
  for (std::size_t f = 0; f < frames; ++f, ++pos_) {
    while (next_ < tune_.notes.size() && tune_.notes[next_].start <= pos_) Start(tune_.notes[next_++]);
    double sum = 0;
    for (Voice& v : voices_)
      if (v.active) sum += Sample(v);
    // The sum is rounded and clamped to 16 bits, so more voices at full level than kPeak allows
    // clip rather than wrap.
    auto s = static_cast<int16_t>(std::clamp(std::lround(sum), -32768L, 32767L));
    out[2 * f] = s;
    out[2 * f + 1] = s;
  }
}

bool Synth::Finished() const {
  if (pos_ < tune_.frames || next_ < tune_.notes.size()) return false;
  for (const Voice& v : voices_)
    if (v.active) return false;
  return true;
}

void Synth::Rewind() {
  // serial_ keeps counting across rewinds, and only the relative order of serials matters for
  // voice stealing.
  voices_ = {};
  next_ = 0;
  pos_ = 0;
}

}  // namespace moruka::synth
