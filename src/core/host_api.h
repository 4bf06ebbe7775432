// What a host (the Qt module's application, main window, event and timer
// code) asks of the interpreter that drives the run: the host-facing side
// of the word API (core/word_api.h), Qt-free like it. `Interp` stays opaque.
#pragma once
#include <functional>

#include "core/word_api.h"

namespace moruka {

// The interpreter of this process, when one exists: Qt callbacks that were
// not wired with one reach the run through it.
Interp* CurrentInterp();
// The main window is asked to close: runs the exit handler; false refuses.
bool QueryClose(Interp& in);
// True while a step runs (nested runs inside it included).
bool StepRunning(Interp& in);
// Called about every 100 ms while steps run without pumping, so windows
// still repaint and close; script events wait meanwhile (BusyPumping).
void SetBusyHook(Interp& in, std::function<void()> hook);
bool BusyPumping(Interp& in);

}  // namespace moruka
