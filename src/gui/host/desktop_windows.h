// Other programs' windows on an X11 desktop, through libxdo opened at the
// first need: their titles, the window search by title, bringing one to the
// front and typing keys into the focused window (XTEST, which every client
// takes; many ignore synthetic events sent to a window).
//
// Where there is no X11 desktop to reach (the console, Wayland, no display,
// no libxdo) the list is empty, nothing is found and nothing is typed.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "gui/families/key_strings.h"

namespace moruka {

class Interp;

struct DesktopWindow {
  unsigned long id;
  std::string title;  // CP932, at most 255 bytes, whole characters
};

// The visible top-level windows that have a title.
std::vector<DesktopWindow> DesktopWindows(Interp& in);

// The window titled `title`; else the first whose title begins with it or
// matches it as a wildcard pattern. An empty title finds nothing.
std::optional<unsigned long> FindDesktopWindow(Interp& in, const std::string& title);

// Makes the window the active (or, without a window manager, the focused
// and raised) one and waits for that: up to 512 checks 10 ms apart, letting
// events run. Returns early when the run stops.
void ActivateDesktopWindow(Interp& in, unsigned long id);

// Types one key action into the window that has the focus; false when there
// is no desktop to type on.
bool TypeKeyAction(Interp& in, const KeyAction& key);

// The run is ending (stopped, its window closing, its code left): a word
// that waits or types while events run ends at once.
bool RunEnding(Interp& in);

}  // namespace moruka
