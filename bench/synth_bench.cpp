// The MML synthesiser: a 4-track, 3-minute tune (t120, eighth notes, four
// waveforms) read and rendered in 1024-frame blocks, as the sound card asks
// for it. The counter "x_real_time" is the tune's length over the time taken:
// it should stay above 100.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sound/mml.h"
#include "sound/synth.h"

namespace {

constexpr int kRate = 44100;

std::string FourTrackTune() {
  // 3 minutes at t120 is 360 beats: 45 bars of 8 eighth notes in each track.
  const char* tracks[] = {"TR(1) @1 o5 l8 [cdefgab>c<]45", "TR(2) @3 o4 l8 [ceg>c<gec<b>]45",
                          "TR(3) @6 o3 l8 [c4g4e4g4]45", "TR(10) l8 [cccc cccc]45"};
  std::string text = "t120 ";
  for (const char* t : tracks) text += std::string(t) + "\n";
  return text;
}

void RenderTune(benchmark::State& state) {
  const std::string text = FourTrackTune();
  std::vector<int16_t> block(2 * 1024);
  double seconds = 0;
  for (auto _ : state) {
    moruka::mml::Tune tune;
    std::string error;
    if (!moruka::mml::Read(text, kRate, tune, error)) state.SkipWithError(error.c_str());
    seconds = static_cast<double>(tune.frames) / kRate;
    moruka::synth::Synth synth(std::move(tune), kRate);
    while (!synth.Finished()) synth.Render(block.data(), 1024);
    benchmark::DoNotOptimize(block.data());
  }
  state.counters["x_real_time"] =
      benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(RenderTune)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
