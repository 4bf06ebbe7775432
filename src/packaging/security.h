// The run-wide security level that guards the writing words.
//
// Level -1 is not yet known, 0 low (everything allowed), 1 mid (the program's
// own folder is free, anything else is asked), 2 high (every guarded action
// refused). The level lives in the run's security state; it comes from
// "-security" or security.ini at the first check, never below the level a
// parent runtime gave. security.ini itself is never writable through a
// guarded word.
#pragma once
#include <string>
#include <vector>

#include "base/export.h"
#include "core/word_api.h"

namespace moruka {

enum SecurityLevelValue : int { kLevelUnknown = -1, kLevelLow = 0, kLevelMid = 1, kLevelHigh = 2 };

// The check judges where a word really acts: a script path is made native,
// absolute against the working folder, and resolved with its links followed
// (RealTargetPath in platform/paths.h). The word then acts on that resolved
// path, so a link swapped in after the check cannot redirect it. Empty for a
// name that cannot be a path (empty, bytes outside CP932).
std::string ActingPath(const std::string& sjisPath, bool followLast = true);

// Asks before a word changes `places`: resolved native paths (ActingPath),
// one for each file or folder the word touches (every match of a pattern,
// every entry of a tree it deletes, moves or renames, both ends of a move).
// `pattern` marks places found through a wildcard, which level mid always
// asks about. `prompt` is the question shown when the user is asked. True
// means refused: the word then ends silently.
bool SecurityRefusesPlaces(Interp& in, const std::vector<std::string>& places, bool pattern, const std::string& prompt);

// One path as the script wrote it ("*" for the registry words), checked
// where it leads; `acting` receives the resolved native path for the word to
// act on. With followLast false a link at the end is judged (and acted on)
// itself.
MORUKA_API bool SecurityRefuses(Interp& in, const std::string& path, const std::string& prompt,
                                std::string* acting = nullptr, bool followLast = true);

// Words refused outright at level high and free below it (the process
// words, the library-call words, a handle's line write, INI writes); the
// refusal is reported as every refusal is.
MORUKA_API bool SecurityRefusesAtHigh(Interp& in, const std::string& prompt);

// The one report of a refused action: in the console, a warning line on
// standard error naming the action (the word's question) and the level.
void ReportRefusal(Interp& in, const std::string& prompt);

// The question with the place a write really lands on added after the name
// as written, when the two differ: "x.lnk/../v.txt"(→/out/v.txt)へ….
std::string PromptWithLanding(const std::string& prompt, const std::string& path, const std::string& acting);

// Before a write in place to the open file `fd` (appending, a handle): true,
// reported, when it is security.ini (through any hard link) or the
// runtime's own standard input.
bool SecurityForbidsInPlace(Interp& in, int fd, const std::string& prompt);

// The run's level, decided at the first need: "-security" on the command
// line, else security.ini; never below "-security-floor" (the level of the
// parent runtime that started this one).
int KnownSecurityLevel(Interp& in);
// The run's level as it stands (kLevelUnknown before the first need), and
// setting it for the rest of the run.
int CurrentSecurityLevel(Interp& in);
void SetSecurityLevel(Interp& in, int level);
// A level as the command line names it ("low", "mid", "high"); mid when not known.
const char* SecurityLevelName(int level);

// The level security.ini gives (0, 1 or 2): first ProgramFolder + security.ini
// with the program's file name as section, else the runtime's folder +
// security.ini with the whole program path as section; key "security".
// Mid when it gives none.
int LoadSecurityLevel(const std::string& programFolder, const std::string& programPath,
                      const std::string& runtimeFolder);
// The same, kLevelUnknown when security.ini gives no level (no file, an
// unreadable one, no key).
int SecurityIniLevel(const std::string& programFolder, const std::string& programPath,
                     const std::string& runtimeFolder);

}  // namespace moruka
