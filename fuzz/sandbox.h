// The fuzzing sandbox: an interpreter with a scripted host, a step budget,
// and only the families that compute (no file, process, network or window,
// no waiting), with 表示 kept to its output. Shared by the fuzz targets.
#pragma once
#include "../tests/unit/fake_host.h"
#include "core/interp.h"

namespace moruka {

// The sandbox's words: the compute-only families of the program.
const WordSource& SandboxWords();

// One fresh interpreter per input.
struct Sandbox {
  FakeHost host;
  Interp in{{.host = host, .words = &SandboxWords()}};
  Sandbox() {
    in.ProgramFile = "f.mrk";
    in.Options.maxSteps = 5000;
  }
};

}  // namespace moruka
