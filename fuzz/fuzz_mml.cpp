// The MML reader: any text reads to a tune or to a message that says where,
// within the reader's limits; a tune renders a few blocks without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sound/mml.h"
#include "sound/synth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  moruka::mml::Tune tune;
  std::string error;
  bool ok = moruka::mml::Read(std::string_view(reinterpret_cast<const char*>(data), size), 44100, tune, error);
  if (ok == !error.empty() || tune.notes.size() > moruka::mml::kMaxNotes) std::abort();
  if (!ok) return 0;
  moruka::synth::Synth synth(std::move(tune), 44100);
  int16_t block[2 * 256];
  for (int i = 0; i < 8; ++i) synth.Render(block, 256);
  return 0;
}
