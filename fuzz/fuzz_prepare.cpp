// Source preparation and label scanning of arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  moruka::Sandbox box;
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    box.in.PrepareSource(text);
    box.in.ScanLabels(moruka::MakeText(text), "f.mrk");
  } catch (const moruka::EMoru&) {
  }
  return 0;
}
