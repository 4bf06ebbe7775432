// The GUI library, loaded at its first need. A console script that opens no
// window, draws nothing and reads no clipboard runs without it, so it starts
// without mapping Qt. GUI words run a stand-in until the library is loaded
// (then their own routines); objects (母艦) and the clipboard are reached
// through stand-ins that load it.
#pragma once
#include <string>

#include "gui/host/module.h"
#include "words/vocabulary.h"

namespace moruka {

// Wires the program to the library without loading it. `words` gets the GUI
// families when it loads; argc and argv go to the window system; `*running`
// is the run's interpreter (null outside the run).
void OfferGuiOnDemand(Vocabulary& words, int& argc, char** argv, bool console, Interp* const* running);
// The objects and the clipboard for an interpreter's configuration: the
// first use of either loads the library.
ObjectAccess& ObjectsOnDemand();
TextClipboard& ClipboardOnDemand();
// The library, loaded now if it is not yet. Raises the script error that it
// cannot be loaded.
GuiModule& LoadedGuiModule();
// The same without an error: null, with the reason in `error`.
GuiModule* TryGui(std::string& error);
// The library if it is loaded, else null.
GuiModule* GuiIfLoaded();
// Shows the main window as soon as the window system runs.
void ShowWindowOnceLoaded();
// Frees the library's windows and application (after the run's interpreter).
void EndGui();

// Finds the library: loads the shared module beside the program
// (gui_loader_shared.cpp) or takes the one linked in (gui_loader_linked.cpp).
// Null, with the reason in `error`, when there is none.
GuiModule* FindGuiModule(std::string& error);

}  // namespace moruka
