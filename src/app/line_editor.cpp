// libedit reached through a table of its functions; characters come from
// our own reader, which waits on standard input while events run.
#include "app/line_editor.h"

#include <fcntl.h>
#include <histedit.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace moruka {

namespace {

enum Fn { kElInit, kElSet, kElGets, kElEnd, kHistoryInit, kHistory, kHistoryEnd };
constexpr std::array<const char*, 7> kFunctions = {"el_init",      "el_set",  "el_gets",    "el_end",
                                                   "history_init", "history", "history_end"};

using ElInit = EditLine* (*)(const char*, FILE*, FILE*, FILE*);
using ElSet = int (*)(EditLine*, int, ...);
using ElGets = const char* (*)(EditLine*, int*);
using ElEnd = void (*)(EditLine*);
using HistoryInit = History* (*)();
using HistoryFn = int (*)(History*, HistEvent*, int, ...);
using HistoryEnd = void (*)(History*);

// One editor at a time: the prompt, the idle work and the Ctrl+C check its
// callbacks reach, and whether a Ctrl+C ended the last read.
const char* currentPrompt = "";
std::function<void()>* currentIdle = nullptr;
std::function<bool()>* currentInterrupted = nullptr;
bool readInterrupted = false;

char* Prompt(EditLine*) { return const_cast<char*>(currentPrompt); }

// A failed read ends el_gets; the next one starts from an empty line.
int Interrupted() {
  readInterrupted = true;
  errno = EINTR;
  return -1;
}

// A character of standard input (UTF-8), waiting while events run; -1 at a
// Ctrl+C.
int ReadChar(EditLine*, wchar_t* out) {
  std::mbstate_t state{};
  for (;;) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&p, 1, 50);
    if (ready < 0 && errno != EINTR) return -1;
    if (ready <= 0) {
      if (currentInterrupted && *currentInterrupted && (*currentInterrupted)()) return Interrupted();
      if (currentIdle && *currentIdle) (*currentIdle)();
      continue;
    }
    char byte = 0;
    const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }

    const std::size_t r = std::mbrtowc(out, &byte, 1, &state);
    if (r == static_cast<std::size_t>(-2)) continue;  // more bytes of this character
    if (r == static_cast<std::size_t>(-1)) {
      state = std::mbstate_t{};
      continue;  // not UTF-8: skipped
    }
    return 1;
  }
}

// $XDG_STATE_HOME/moruka/history (~/.local/state when unset), its folder made.
std::string HistoryPath() {
  std::string base;
  if (const char* s = std::getenv("XDG_STATE_HOME"); s && *s) {
    base = s;
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    base = std::string(h) + "/.local/state";
  } else {
    return std::string();
  }
  std::string dir;
  for (const std::string& part : {base, base + "/moruka"}) {
    ::mkdir(part.c_str(), 0700);
    dir = part;
  }
  return dir + "/history";
}

}  // namespace

LineEditor::~LineEditor() {
  if (el_) reinterpret_cast<ElEnd>(lib_.Function(kElEnd))(el_);
  if (hist_) reinterpret_cast<HistoryEnd>(lib_.Function(kHistoryEnd))(hist_);
}

bool LineEditor::Open(std::string& reason) {
  if (el_) return true;
  if (!lib_.Open("libedit.so.2", kFunctions, reason)) return false;
  // Characters by whole UTF-8 sequences (日本語 moves and deletes as one).
  std::setlocale(LC_CTYPE, "C.UTF-8");
  auto history = reinterpret_cast<HistoryFn>(lib_.Function(kHistory));
  auto set = reinterpret_cast<ElSet>(lib_.Function(kElSet));
  hist_ = reinterpret_cast<HistoryInit>(lib_.Function(kHistoryInit))();
  el_ = reinterpret_cast<ElInit>(lib_.Function(kElInit))("moruka", stdin, stdout, stderr);
  if (!hist_ || !el_) {
    reason = "libedit: no editor";
    return false;
  }
  HistEvent ev;
  history(hist_, &ev, H_SETSIZE, 1000);
  history(hist_, &ev, H_SETUNIQUE, 1);
  historyFile_ = HistoryPath();
  if (!historyFile_.empty()) history(hist_, &ev, H_LOAD, historyFile_.c_str());
  set(el_, EL_EDITOR, "emacs");
  set(el_, EL_PROMPT, &Prompt);
  set(el_, EL_HIST, history, hist_);
  set(el_, EL_GETCFN, &ReadChar);
  return true;
}

bool LineEditor::Read(const char* prompt, std::string& line) {
  currentPrompt = prompt;
  currentIdle = &idle_;
  currentInterrupted = &interrupted_;
  int count = 0;
  const char* got = nullptr;
  for (;;) {
    readInterrupted = false;
    got = reinterpret_cast<ElGets>(lib_.Function(kElGets))(el_, &count);
    if (got || !readInterrupted) break;
    std::fputs("\n", stdout);  // Ctrl+C: the typed line is dropped, the prompt comes again
    std::fflush(stdout);
  }
  currentIdle = nullptr;
  currentInterrupted = nullptr;
  if (!got || count <= 0) return false;
  line.assign(got, static_cast<std::size_t>(count));
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (!line.empty()) {
    auto history = reinterpret_cast<HistoryFn>(lib_.Function(kHistory));
    HistEvent ev;
    history(hist_, &ev, H_ENTER, line.c_str());
    if (!historyFile_.empty()) {
      // Made private before anything is written to it.
      const int fd = ::open(historyFile_.c_str(), O_WRONLY | O_CREAT, 0600);
      if (fd >= 0) ::close(fd);
      ::chmod(historyFile_.c_str(), 0600);
      history(hist_, &ev, H_SAVE, historyFile_.c_str());
    }
  }
  return true;
}

}  // namespace moruka
