// The run-wide security level that guards the writing words.
//
// Level -1 is not yet known, 0 low (everything allowed), 1 mid (the program's
// own folder is free, anything else is asked), 2 high (every guarded action
// refused). The level comes from "-security" or, at the first check, from
// security.ini; security.ini itself is never writable through a guarded word.
#pragma once
#include <string>

namespace moruka {

class Interp;

// Asks before a word changes `path`; `prompt` is the question shown when the
// user is asked. True means refused: the word then ends silently.
bool SecurityRefuses(Interp& in, const std::string& path, const std::string& prompt);

// The run's level, read from security.ini at the first need.
int KnownSecurityLevel(Interp& in);

// The level security.ini gives (0, 1 or 2): first ProgramFolder + security.ini
// with the program's file name as section, else the runtime's folder +
// security.ini with the whole program path as section; key "security".
int LoadSecurityLevel(const std::string& programFolder, const std::string& programPath,
                      const std::string& runtimeFolder);

// The value of key in section of a CP932 INI text; false when absent.
// Section and key names compare without ASCII case.
bool IniLookup(const std::string& text, const std::string& section, const std::string& key, std::string& value);

}  // namespace moruka
