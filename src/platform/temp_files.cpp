// Per-run temporary folders and exclusively created temporary names.
#include "platform/temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/paths.h"

namespace moruka {

namespace {

// The live run folders, for the exit and signal handlers: plain arrays, so a
// signal handler can read them without allocating.
constexpr int kSlots = 16;
// Register copies the path before it sets g_used, so a handler never sees a slot marked used whose
// path is not yet in place.
char g_folders[kSlots][PATH_MAX];
volatile sig_atomic_t g_used[kSlots];
struct sigaction g_oldActions[3];
constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

// Removes a flat folder with async-signal-safe calls only.
void RemoveFlatFolder(const char* path) {
  // Up to four passes: each pass unlinks the entries it lists and stops early once a pass finds
  // none. Entries are unlinked with flag 0, so only non-folder entries go, which is why the folder
  // must be flat before rmdir.
  for (int pass = 0; pass < 4; ++pass) {
    int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) break;
    alignas(8) char buf[4096];
    bool any = false;
    for (;;) {
      // getdents64 is called as a raw syscall because readdir is not async-signal-safe; the struct
      // mirrors the kernel's record layout, and d_reclen steps to the next record.
      long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
      if (n <= 0) break;
      for (long off = 0; off < n;) {
        struct Dirent64 {
          ino64_t d_ino;
          off64_t d_off;
          unsigned short d_reclen;
          unsigned char d_type;
          char d_name[1];
        };
        const Dirent64* d = reinterpret_cast<const Dirent64*>(buf + off);
        off += d->d_reclen;
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        ::unlinkat(fd, d->d_name, 0);
        any = true;
      }
    }
    ::close(fd);
    if (!any) break;
  }
  ::rmdir(path);
}

void RemoveAllFolders() {
  for (int i = 0; i < kSlots; ++i)
    if (g_used[i]) {
      RemoveFlatFolder(g_folders[i]);
      g_used[i] = 0;
    }
}

void OnSignal(int sig) {
  // After the cleanup the earlier disposition is restored and the signal is raised again, so the
  // process ends the way it would have without this handler.
  RemoveAllFolders();
  for (int i = 0; i < 3; ++i)
    if (kSignals[i] == sig) ::sigaction(sig, &g_oldActions[i], nullptr);
  ::raise(sig);
}

void InstallHandlersOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  ::atexit(RemoveAllFolders);
  for (int i = 0; i < 3; ++i) {
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(kSignals[i], nullptr, &g_oldActions[i]);
    if (g_oldActions[i].sa_handler == SIG_IGN) continue;  // nohup and the like stay in force
    ::sigaction(kSignals[i], &sa, nullptr);
  }
}

void Register(const std::string& path) {
  InstallHandlersOnce();
  // A path too long for a slot is not registered; such a folder is removed only by its RunFolder's
  // destructor, as is any folder arriving when all 16 slots are taken.
  if (path.size() >= PATH_MAX) return;
  for (int i = 0; i < kSlots; ++i)
    if (!g_used[i]) {
      // The copy includes the terminating NUL.
      std::memcpy(g_folders[i], path.c_str(), path.size() + 1);
      g_used[i] = 1;
      return;
    }
}

void Unregister(const std::string& path) {
  for (int i = 0; i < kSlots; ++i)
    if (g_used[i] && path == g_folders[i]) g_used[i] = 0;
}

std::string MakePrivateFolder(const std::string& tmpl) {
  std::string t = tmpl;
  // mkdtemp replaces the XXXXXX in place and creates the folder with mode 0700; it returns null on
  // failure.
  return ::mkdtemp(t.data()) ? t : std::string();
}

std::string RealPath(const std::string& native) {
  char* r = ::realpath(native.c_str(), nullptr);
  if (!r) return std::string();
  std::string s = r;
  ::free(r);
  return s;
}

}  // namespace

std::string UniqueTempName(const std::string& folder, const std::string& name) {
  std::size_t dot = name.rfind('.');
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  // Tries n from 1 up to 99999, e.g. "log.txt" gives log1.txt, log2.txt, ..., and "a.tar.gz"
  // splits at the last dot into a.tar1.gz. O_EXCL with O_NOFOLLOW makes the creation itself the
  // test, and any error other than EEXIST ends the search.
  for (int n = 1; n < 100000; ++n) {
    std::string path = dir + base + std::to_string(n) + ext;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) return std::string();
  }
  return std::string();
}

bool InUserTempFolder(const std::string& native) {
  std::string user = UserTempFolder();
  if (user.empty()) return false;
  std::string root = RealPath(user), file = RealPath(native);
  // Both paths are resolved, and the root is compared with a trailing '/', so a sibling such as
  // root + "x" does not match, and neither does the root itself.
  return !root.empty() && file.size() > root.size() + 1 && file.compare(0, root.size() + 1, root + "/") == 0;
}

RunFolder::~RunFolder() {
  if (path_.empty()) return;
  // The slot is freed before removal, so an exit handler does not walk a folder that is being
  // removed.
  Unregister(path_);
  RemoveTree(path_);
}

const std::string& RunFolder::Path() {
  if (!path_.empty()) return path_;
  std::string user = UserTempFolder();
  // Made at most once per object; later calls return the cached path, or retry when making the
  // folder failed before.
  if (!user.empty()) path_ = MakePrivateFolder(user + "/run-XXXXXX");
  // No usable folder of ours: a fresh private one of its own.
  if (path_.empty()) path_ = MakePrivateFolder(SystemTempFolder() + "/moruka-run-XXXXXX");
  if (!path_.empty()) Register(path_);
  return path_;
}

void RunFolder::Adopt(const std::string& folder) {
  // Ignored when this run already has a folder or no folder is given.
  if (!path_.empty() || folder.empty()) return;
  path_ = folder;
  Register(path_);
}

std::string RunFolder::MakeForAnother(const std::string& name) {
  const std::string user = UserTempFolder();
  return user.empty() ? std::string() : MakePrivateFolder(user + "/" + name + "-XXXXXX");
}

std::string RunFolder::NewFile(const std::string& name) {
  return Path().empty() ? std::string() : UniqueTempName(path_, name);
}

}  // namespace moruka
