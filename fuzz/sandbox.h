// The fuzzing sandbox: an interpreter with a scripted host, a step budget,
// and only the words that neither touch files, processes or the network nor
// wait. Shared by the fuzz targets.
#pragma once
#include "core/interp.h"
#include "../tests/unit/fake_host.h"

namespace moruka {

void Show(Interp&, THashNode&);
void SandboxRoutines();

// One fresh interpreter per input.
struct Sandbox {
  FakeHost host;
  Interp in{host};
  Sandbox() {
    in.ProgramFile = "f.mrk";
    in.Options.maxSteps = 5000;
  }
};

}  // namespace moruka
