// What a host (the Qt module's application, main window, event and timer
// code) asks of the interpreter that drives the run: the host-facing side
// of the word API (core/word_api.h), Qt-free like it. `Interp` stays opaque.
#pragma once
#include <functional>

#include "base/export.h"
#include "core/word_api.h"

namespace moruka {

// The main window is asked to close: runs the exit handler; false refuses.
MORUKA_API bool QueryClose(Interp& in);
// True while a step runs (nested runs inside it included).
MORUKA_API bool StepRunning(Interp& in);
// Called about every 100 ms while steps run without pumping, so windows
// still repaint and close; script events wait meanwhile (BusyPumping).
MORUKA_API void SetBusyHook(Interp& in, std::function<void()> hook);
MORUKA_API bool BusyPumping(Interp& in);

}  // namespace moruka
