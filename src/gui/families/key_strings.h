// The key strings of キー送信, read into key actions before anything is typed.
//
//   + ^ %          Shift, Ctrl, Alt held while the next item is typed
//   ( … )          the items up to the matching ")" as one item
//   ~              Enter
//   {NAME} {NAME n} a named key (or one character) typed n times; {}} is "}"
//   anything else  that character
//
// An unclosed "{" or "(" is typed as itself; a count is cut to kMaxKeyCount.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace moruka {

inline constexpr unsigned kShiftHeld = 1, kCtrlHeld = 2, kAltHeld = 4;
inline constexpr int kMaxKeyCount = 1000;

// One key typed `count` times with the modifiers held: an X keysym name
// ("Return", "F5") when named, otherwise one character in UTF-8.
struct KeyAction {
  unsigned modifiers = 0;
  std::string key;
  bool named = false;
  int count = 1;
  bool operator==(const KeyAction&) const = default;
};

// Reads a CP932 key string; never fails (what cannot be typed is left out).
std::vector<KeyAction> ReadKeyString(std::string_view keys);

}  // namespace moruka
