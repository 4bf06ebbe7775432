// Starting other programs: one way for every word that does (起動,
// 起動して終了まで待機, エクスプローラーで開く, a child runtime).
//
// No shell is ever involved: a program is spawned itself, a document,
// folder or address goes as one argument to xdg-open. Children get the
// user's environment, default signal dispositions and an empty signal mask;
// only descriptors 0 to 2 reach them (everything else we open is
// close-on-exec). All texts here are native.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "base/export.h"

namespace moruka {

// How a child is placed: one that nobody waits for gets its own session and
// reads nothing of our standard input; one we wait for shares both.
enum class ChildPlacement { kOnItsOwn, kWaitedFor };

// A command as a word gives it, split into program and parameters.
struct LaunchCommand {
  std::string program;  // quotes removed
  std::string params;   // the rest, trimmed
  std::string whole;    // the whole text, trimmed
  // For a bare program name: the file the caller's search found (in the
  // working folder the name as given), else empty.
  std::string found;
};

// What a command starts: the argv of a program with its parameters, or of
// xdg-open with the document, folder or address; empty when nothing is
// found (then nothing happens).
//  - A whole text that is an address, or that names an existing file or
//    folder although it holds unquoted spaces, is one target (run without
//    parameters when it is an executable file).
//  - A program runs only when it is an executable file: a path with "/" as
//    written; a bare name where the caller found it ("./name" in the working
//    folder) when that is executable, else on PATH.
//  - Otherwise an existing program text (a document, a folder) goes to
//    xdg-open.
MORUKA_API std::vector<std::string> PlanLaunch(const LaunchCommand& c);
// xdg-open (from PATH) with one target; a path starting with "-" gets "./"
// in front so that it is never taken for an option. Empty when xdg-open is
// missing.
std::vector<std::string> DesktopOpen(const std::string& target);
// True for http://, https:// and mailto: (any letter case).
bool IsAddressText(const std::string& text);
// The executable file `name` on PATH, or empty.
std::string FindOnPath(const std::string& name);
MORUKA_API bool IsExecutableFile(const std::string& path);

// Spawns argv (argv[0] is the path, not searched). Our buffered output is
// written first. The child's pid, or -1.
pid_t SpawnChild(const std::vector<std::string>& argv, ChildPlacement placement);
// Spawns a child nobody waits for; it is collected when it ends. False when
// it could not be started.
MORUKA_API bool StartOnItsOwn(const std::vector<std::string>& argv);
// Waits for a child of ours to end. `keepWaiting` runs about every 100 ms;
// when it returns false the wait ends and the child is left running (it is
// collected when it ends). True when the child ended.
bool WaitForChild(pid_t pid, const std::function<bool()>& keepWaiting);

}  // namespace moruka
