#include "platform/launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "base/sjis.h"
#include "platform/children.h"
#include "platform/command_line.h"
#include "platform/paths.h"

extern char** environ;

namespace moruka {

namespace {

std::vector<std::string> WithParameters(std::string path, const std::string& params) {
  std::vector<std::string> argv{std::move(path)};
  for (std::string& p : SplitCommandParameters(params)) argv.push_back(std::move(p));
  return argv;
}

// A name in the working folder is spawned as "./name": posix_spawn takes a
// name with "/" as a path, and a bare one would not be the file found.
std::string AsPath(const std::string& name) { return name.find('/') == std::string::npos ? "./" + name : name; }

// The path a program is spawned by; empty when it is no executable file.
std::string ProgramPath(const std::string& program, const std::string& found) {
  if (program.empty()) return std::string();
  if (program.find('/') != std::string::npos) return IsExecutableFile(program) ? program : std::string();
  if (!found.empty() && IsExecutableFile(found)) return AsPath(found);
  return FindOnPath(program);
}

// sigfillset leaves out the C library's own signals (those below SIGRTMIN),
// which posix_spawn would then leave ignored in the child: they go back to
// their defaults too.
void AddLibcSignals(sigset_t& set) {
  constexpr int kBits = 8 * sizeof(unsigned long);
  for (int sig = 32; sig < SIGRTMIN; ++sig) set.__val[(sig - 1) / kBits] |= 1UL << ((sig - 1) % kBits);
}

// Closes the wait's descriptor however the wait ends.
struct PidFd {
  int fd;
  explicit PidFd(pid_t pid) : fd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {}
  ~PidFd() {
    if (fd >= 0) close(fd);
  }
};

// True once the child has ended (and is collected); waits up to 100 ms for
// that. Without a pidfd (an old kernel) it checks, then sleeps.
bool EndedWithin100ms(pid_t pid, const PidFd& pidfd) {
  if (pidfd.fd >= 0) {
    struct pollfd p {
      pidfd.fd, POLLIN, 0
    };
    if (poll(&p, 1, 100) <= 0) return false;
    return waitpid(pid, nullptr, WNOHANG) != 0;
  }
  const pid_t r = waitpid(pid, nullptr, WNOHANG);
  if (r != 0 && !(r < 0 && errno == EINTR)) return true;
  usleep(100 * 1000);
  return false;
}

}  // namespace

bool IsAddressText(const std::string& text) {
  auto starts = [&](std::string_view prefix) {
    return text.size() >= prefix.size() && SameAsciiNoCase(std::string_view(text).substr(0, prefix.size()), prefix);
  };
  return starts("http://") || starts("https://") || starts("mailto:");
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string FindOnPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return std::string();
  const char* env = std::getenv("PATH");
  const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    // An empty entry would mean the working folder: never searched here.
    if (end > start) {
      const std::string candidate = path.substr(start, end - start) + "/" + name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return std::string();
}

std::vector<std::string> DesktopOpen(const std::string& target) {
  const std::string opener = FindOnPath("xdg-open");
  if (opener.empty() || target.empty()) return {};
  return {opener, target[0] == '-' ? "./" + target : target};
}

std::vector<std::string> PlanLaunch(const LaunchCommand& c) {
  // The whole text comes first, as the words define: an address, or a path
  // with unquoted spaces that names something, is one target.
  const bool wholeIsTarget = IsAddressText(c.whole) || KindOf(c.whole) != EntryKind::None;
  if (wholeIsTarget && c.whole != c.program)
    return IsExecutableFile(c.whole) ? std::vector<std::string>{AsPath(c.whole)} : DesktopOpen(c.whole);
  if (std::string path = ProgramPath(c.program, c.found); !path.empty()) return WithParameters(path, c.params);
  if (wholeIsTarget) return DesktopOpen(c.whole);
  const std::string& document = c.found.empty() ? c.program : c.found;
  if (KindOf(document) != EntryKind::None) return DesktopOpen(document);
  return {};
}

pid_t SpawnChild(const std::vector<std::string>& args, ChildPlacement placement) {
  if (args.empty()) return -1;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // What we printed comes before anything the child prints.
  std::fflush(nullptr);
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_init(&actions);
  // Every signal back to its default (we ignore SIGXFSZ, a shell may have
  // left SIGINT ignored), none blocked.
  sigset_t all, none;
  sigfillset(&all);
  AddLibcSignals(all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (placement == ChildPlacement::kOnItsOwn) {
    // Not ours to stop with Ctrl+C, and not reading the console we read.
    flags |= POSIX_SPAWN_SETSID;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawnattr_setflags(&attr, flags);
  // Descriptors our own parent left open without close-on-exec are not the
  // child's either.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return failed ? -1 : pid;
}

bool StartOnItsOwn(const std::vector<std::string>& argv) {
  // Nobody waits for it: it is collected when it ends, so it never lingers
  // as a zombie. With no room to record it, it is not started.
  if (!CanCollectAnotherChild()) return false;
  const pid_t pid = SpawnChild(argv, ChildPlacement::kOnItsOwn);
  return pid > 0 && CollectWhenEnded(pid);
}

bool WaitForChild(pid_t pid, const std::function<bool()>& keepWaiting) {
  const PidFd pidfd(pid);
  while (!EndedWithin100ms(pid, pidfd)) {
    if (!keepWaiting()) {
      CollectWhenEnded(pid);
      return false;
    }
  }
  return true;
}

}  // namespace moruka
