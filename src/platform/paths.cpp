// Paths between scripts and the file system, and the file operations of the
// file words on native (UTF-8) paths.
#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <set>

#include "base/sjis.h"
#include "platform/encoding.h"

namespace moruka {

namespace {

// NativePathChecked refuses any native path that holds these three bytes.
const char kReplacementChar[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The folder part of a path: "a/b" gives "a", "/a" gives "/", and a bare "a" gives ".". Trailing
// slashes are not removed here; OpenParentNoLinks strips them first.
std::string ParentOf(const std::string& native) {
  std::size_t slash = native.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return native.substr(0, slash);
}

std::string BaseOf(const std::string& native) {
  std::size_t slash = native.find_last_of('/');
  return slash == std::string::npos ? native : native.substr(slash + 1);
}

// Loops because write may take fewer bytes than asked. EINTR retries; any other error returns
// false, and part of the bytes may already be written.
bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// The mask can only be read by setting it, so 022 is set and the old value is put back at once; in
// between, the process mask is 022.
mode_t CurrentUmask() {
  mode_t m = ::umask(022);
  ::umask(m);
  return m;
}

// The bytes of an open file: a regular file up to the size it had when the
// read began (a file that keeps growing still ends), anything else (a pipe, a
// file of /proc) up to its end, at most kMaxUnsizedRead bytes.
constexpr std::size_t kMaxUnsizedRead = std::size_t{1} << 30;

// Folders are refused. A regular file whose size is 0 is treated as unsized, so content it reports
// no size for is still read to its end, up to the 1 GiB cap.
bool ReadOpenFile(int fd, std::string& out) {
  out.clear();
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) return false;
  bool sized = S_ISREG(st.st_mode) && st.st_size > 0;
  std::size_t limit = sized ? static_cast<std::size_t>(st.st_size) : kMaxUnsizedRead;
  if (sized) out.reserve(limit);
  char buf[65536];
  while (out.size() < limit) {
    ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - out.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // End of input before the limit is success, so a file that shrank during the read gives what
    // was there.
    if (n == 0) return true;
    out.append(buf, static_cast<std::size_t>(n));
  }
  // An unsized source that reaches the cap is refused rather than cut.
  return sized;
}

// CreateTempIn builds names from this prefix, and TempOwnerPid parses them back for
// RemoveStaleTemporaries.
constexpr char kTempPrefix[] = ".moruka-tmp-";

// ".moruka-tmp-PID-XXXXXX" (mkstemp's six characters): the PID, or 0 for
// any other name.
long TempOwnerPid(const std::string& name) {
  std::size_t p = sizeof kTempPrefix - 1;
  if (name.compare(0, p, kTempPrefix) != 0) return 0;
  std::size_t dash = name.find('-', p);
  // Example: ".moruka-tmp-1234-aB3xQ9" has the prefix of 12 bytes, digits up to the dash at 16,
  // and size 23 = 16 + 7, so it gives 1234. At most 10 digits are taken, so the PID fits in a
  // long.
  if (dash == std::string::npos || dash == p || dash - p > 10 || name.size() != dash + 7) return 0;
  long pid = 0;
  for (std::size_t i = p; i < dash; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  for (std::size_t i = dash + 1; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return 0;
  return pid;
}

// A folder opened (O_PATH) by walking `folder` without following any
// symbolic link: a folder of the path that became a link since it was
// resolved fails the walk instead of leading elsewhere. -1 on failure.
int OpenFolderNoLinks(const std::string& folder) {
  // openat2 with RESOLVE_NO_SYMLINKS refuses a link anywhere in the path in one call. ENOSYS or
  // EPERM switch this process to the manual walk below from then on; any other error fails the
  // path itself.
  static bool noOpenat2 = false;  // the kernel's answer does not change
  if (!noOpenat2) {
    struct open_how how {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    long fd = ::syscall(SYS_openat2, AT_FDCWD, folder.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    if (errno != ENOSYS && errno != EPERM) return -1;
    noOpenat2 = true;
  }
  // The walk starts at "/" for an absolute path, else at the working folder, and opens one name at
  // a time with O_NOFOLLOW, closing each previous descriptor. Empty parts such as those from "//"
  // are skipped, and an empty folder string yields ".".
  int fd = ::open(!folder.empty() && folder[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (std::size_t i = 0; fd >= 0 && i < folder.size();) {
    std::size_t j = folder.find('/', i);
    if (j == std::string::npos) j = folder.size();
    if (j > i) {
      int next = ::openat(fd, folder.substr(i, j - i).c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      ::close(fd);
      fd = next;
    }
    i = j + 1;
  }
  return fd;
}

// A resolved path as its folder, opened without links, and its last name.
struct FolderAndName {
  // Owned descriptor, closed by the destructor; copying is deleted so it is closed exactly once.
  int dir = -1;
  std::string name;
  FolderAndName() = default;
  FolderAndName(const FolderAndName&) = delete;
  FolderAndName& operator=(const FolderAndName&) = delete;
  ~FolderAndName() {
    if (dir >= 0) ::close(dir);
  }
};

// Trailing slashes are dropped, so "a/b/" names "b" in "a". "/", "." or ".." as the last name are
// refused because there is no entry in a parent to act on. Only the parent is opened here; callers
// must not follow the last name either.
bool OpenParentNoLinks(const std::string& path, FolderAndName& out) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  out.name = BaseOf(p);
  if (out.name.empty() || out.name == "." || out.name == ".." || p == "/") return false;
  out.dir = OpenFolderNoLinks(ParentOf(p));
  return out.dir >= 0;
}

// A new file ".moruka-tmp-PID-XXXXXX" in `dir`, created exclusively (the
// six characters random, as mkstemp makes them); its name in `name`.
int CreateTempIn(int dir, std::string& name) {
  // Each of the six characters comes from one random byte taken modulo the 62 letters and digits.
  // Only EEXIST tries another name, up to 100 times; any other open error, or a short getrandom,
  // returns -1 at once.
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char r[6];
    if (::getrandom(r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) return -1;
    name = kTempPrefix + std::to_string(::getpid()) + "-";
    for (unsigned char c : r) name += kChars[c % (sizeof kChars - 1)];
    // O_EXCL with O_NOFOLLOW never opens an existing file or link. Mode 0600 holds until
    // WriteThroughTempAt sets the final mode.
    int fd = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes the bytes produced by `fill` into a fresh temporary file beside
// `name` in the open folder `dir`, then renames it over `name`. A symbolic
// link there is replaced, not followed.
// Renames within folders opened by descriptor; never replaces the target.
bool RenameAtNoReplace(int fromDir, const char* from, int toDir, const char* to) {
  // RENAME_NOREPLACE checks and renames in one step. EINVAL or ENOSYS mean the file system or
  // kernel does not take the flag; other errors are real failures.
  if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: check first, then rename.
  struct stat st;
  // Any entry there, even a dangling link, counts as taken, because lstat-style
  // AT_SYMLINK_NOFOLLOW looks at the name itself.
  if (::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) return false;
  return ::renameat(fromDir, from, toDir, to) == 0;
}

// Refuses a target that exists but is neither a regular file nor a link. fill writes into the
// temporary; only if it and close succeed is the temporary renamed over the name. With replace
// false the rename refuses an existing target, so CreateFileWith fails on a name already taken. On
// any failure the temporary is removed and the target is left as it was.
template <typename Fill>
bool WriteThroughTempAt(int dir, const std::string& name, Fill fill, int newMode = -1, bool replace = true) {
  struct stat old;
  bool exists = ::fstatat(dir, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) return false;
  std::string tmp;
  int fd = CreateTempIn(dir, tmp);
  if (fd < 0) return false;
  // Mode: newMode minus the umask when given, else the permission bits of the regular file being
  // replaced, else 0666 minus the umask; with umask 022 a new file gets 0644. A failed fchmod is
  // ignored.
  mode_t mode = newMode >= 0                     ? (static_cast<mode_t>(newMode) & ~CurrentUmask())
                : exists && S_ISREG(old.st_mode) ? (old.st_mode & 07777)
                                                 : (0666 & ~CurrentUmask());
  (void)::fchmod(fd, mode);
  bool ok = fill(fd);
  // A failing close also counts as a failed write, because some write errors are reported only
  // when the file is closed.
  if (::close(fd) != 0) ok = false;
  if (ok && (replace ? ::renameat(dir, tmp.c_str(), dir, name.c_str()) == 0
                     : RenameAtNoReplace(dir, tmp.c_str(), dir, name.c_str())))
    return true;
  ::unlinkat(dir, tmp.c_str(), 0);
  return false;
}

// As WriteThroughTempAt, for a resolved path (its folder opened without links).
template <typename Fill>
bool WriteThroughTemp(const std::string& target, Fill fill, int newMode = -1, bool replace = true) {
  // Stale temporaries of ended processes in the target's folder are removed first;
  // RemoveStaleTemporaries does this only once per folder per process.
  FolderAndName at;
  if (!OpenParentNoLinks(target, at)) return false;
  RemoveStaleTemporaries(ParentOf(target));
  return WriteThroughTempAt(at.dir, at.name, fill, newMode, replace);
}

}  // namespace

// Only a one-byte backslash becomes '/'. CharLen steps over whole characters, so a 0x5C byte that
// belongs to a longer character is kept as it is.
std::string SlashPath(std::string_view s) {
  std::string p;
  p.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = CharLen(s, i);
    if (len == 1 && s[i] == '\\')
      p += '/';
    else
      p.append(s, i, len);
    i += len;
  }
  return p;
}

std::string NativePath(std::string_view sjisPath) { return NativeNameFromSjis(SlashPath(sjisPath)); }

bool NativePathChecked(std::string_view sjisPath, std::string& native) {
  native = NativePath(sjisPath);
  // Control bytes are checked in the CP932 text: a trail byte is never one.
  const bool control = std::any_of(sjisPath.begin(), sjisPath.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  // native is set either way; the result is false for a CP932 control byte or a replacement
  // character in the native form.
  return !control && native.find(kReplacementChar) == std::string::npos;
}

std::string ScriptPath(std::string_view nativePath) { return SjisFromNativeName(nativePath); }

// A prefix test on whole names: "/a/b/c" is inside "/a/b", "/a/bc" is not, and the folder "/"
// holds every path. Paths are compared as given, without resolving "..", links or a trailing
// slash.
bool PathInside(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  return path == folder ||
         (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

// Doubles the buffer from 4096 bytes while getcwd reports ERANGE; the last size tried is 2 MiB.
// Any other error, or ERANGE past 1 MiB, gives ".".
std::string CurrentFolder() {
  std::string buf(4096, '\0');
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE || buf.size() > (1u << 20)) return ".";
    buf.resize(buf.size() * 2);
  }
  // getcwd leaves a NUL-terminated string; the rest of the buffer is cut off.
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

// Purely textual: no link is resolved, so "link/.." drops the link even when it leads elsewhere,
// and ".." at the root stays at the root. With the working folder "/home/u", "x/../y/./z" gives
// "/home/u/y/z".
std::string AbsolutePath(std::string_view native) {
  std::string full =
      (!native.empty() && native[0] == '/') ? std::string(native) : CurrentFolder() + "/" + std::string(native);
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= full.size()) {
    std::size_t j = full.find('/', i);
    if (j == std::string::npos) j = full.size();
    std::string part = full.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

constexpr int kMaxLinkHops = 40;  // as the kernel's limit for one lookup

// Resolves links part by part as a lookup would, but also for paths that do not exist: once a part
// is missing, exists stays false and the remaining parts are appended as written. A link's target
// is spliced in front of the remaining parts, and an absolute target restarts from the root. With
// followLast false a link in last place is kept as a name, unless the path ends with '/'.
std::string RealTargetPath(std::string_view native, bool followLast) {
  std::string full =
      (!native.empty() && native[0] == '/') ? std::string(native) : CurrentFolder() + "/" + std::string(native);
  if (!full.empty() && full.back() == '/') followLast = true;
  std::deque<std::string> rest;
  auto pushParts = [&rest](const std::string& path) {
    std::vector<std::string> parts;
    for (std::size_t i = 0; i <= path.size();) {
      std::size_t j = path.find('/', i);
      if (j == std::string::npos) j = path.size();
      if (j > i) parts.push_back(path.substr(i, j - i));
      i = j + 1;
    }
    rest.insert(rest.begin(), parts.begin(), parts.end());
  };
  pushParts(full);
  std::string cur;  // resolved so far; empty for the root
  bool exists = true;
  int hops = 0;
  while (!rest.empty()) {
    std::string part = std::move(rest.front());
    rest.pop_front();
    if (part == ".") continue;
    struct stat st;
    if (part == "..") {
      // ".." drops the last resolved part, or stays at the root. Example: "/a/l/b" with /a/l a
      // link to "../c" leaves "/a" followed by "..", "c", "b", which gives "/c/b".
      cur.resize(cur.empty() ? 0 : cur.find_last_of('/'));
      exists = cur.empty() || ::lstat(cur.c_str(), &st) == 0;
      continue;
    }
    std::string next = cur + "/" + part;
    if (exists && ::lstat(next.c_str(), &st) != 0) exists = false;
    if (exists && S_ISLNK(st.st_mode) && (followLast || !rest.empty())) {
      // Out of hops (a loop, or a chain longer than the kernel follows):
      // where it leads is unknown, never the name as written.
      if (++hops > kMaxLinkHops) return std::string();
      // One byte more than the size lstat reports lets a full read be told from a cut one; a
      // reported size of 0 gets a 4096-byte buffer.
      std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
      ssize_t n = ::readlink(next.c_str(), target.data(), target.size());
      // When readlink gives nothing, the link name itself becomes part of the result.
      if (n > 0) {
        target.resize(static_cast<std::size_t>(n));
        if (target[0] == '/') cur.clear();
        pushParts(target);
        continue;
      }
    }
    cur = std::move(next);
  }
  return cur.empty() ? "/" : cur;
}

// An unset or empty HOME gives "/".
std::string HomeFolder() {
  const char* h = std::getenv("HOME");
  return (h && *h) ? h : "/";
}

// Only an absolute value counts, as the XDG base directory rules require; a relative or empty one
// falls back to the default under HOME.
std::string XdgDataHome() {
  const char* d = std::getenv("XDG_DATA_HOME");
  if (d && *d == '/') return d;
  return HomeFolder() + "/.local/share";
}

std::string XdgConfigHome() {
  const char* d = std::getenv("XDG_CONFIG_HOME");
  if (d && *d == '/') return d;
  return HomeFolder() + "/.config";
}

// Looks for a line such as XDG_DESKTOP_DIR="$HOME/Desktop" in user-dirs.dirs. Surrounding quotes
// are removed and only a leading $HOME is expanded. A value that is then not absolute is skipped,
// and a missing file or key gives HOME plus the fallback.
std::string XdgUserFolder(const char* key, const char* fallback) {
  std::string file = XdgConfigHome() + "/user-dirs.dirs";
  std::ifstream f(file);
  std::string line, want = std::string("XDG_") + key + "_DIR=";
  while (std::getline(f, line)) {
    if (line.compare(0, want.size(), want) != 0) continue;
    std::string v = line.substr(want.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.compare(0, 5, "$HOME") == 0) v = HomeFolder() + v.substr(5);
    if (!v.empty() && v[0] == '/') return v;
  }
  return HomeFolder() + "/" + fallback;
}

// Trailing slashes are removed, except for the root itself.
std::string SystemTempFolder() {
  const char* t = std::getenv("TMPDIR");
  std::string d = (t && *t == '/') ? t : "/tmp";
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

// Gives e.g. "/tmp/moruka-1000" for uid 1000. It is made with mode 0700 or found already there,
// then checked with lstat. The empty string on any failure.
std::string UserTempFolder() {
  std::string dir = SystemTempFolder() + "/moruka-" + std::to_string(::getuid());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  struct stat st;
  // Someone else's folder, or a link planted under that name, is never used.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
    return std::string();
  return dir;
}

// stat follows links: a link to a folder is Folder, and a dangling link is None.
EntryKind KindOf(const std::string& native) {
  struct stat st;
  if (native.empty() || ::stat(native.c_str(), &st) != 0) return EntryKind::None;
  return S_ISDIR(st.st_mode) ? EntryKind::Folder : EntryKind::File;
}

bool IsFile(const std::string& native) { return KindOf(native) == EntryKind::File; }
bool IsFolder(const std::string& native) { return KindOf(native) == EntryKind::Folder; }

// Opening a folder read-only may succeed; ReadOpenFile then refuses it.
bool ReadWholeFile(const std::string& native, std::string& out) {
  out.clear();
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ReadOpenFile(fd, out);
  ::close(fd);
  return ok;
}

// The old file's permission bits are kept; a new file gets 0666 minus the umask.
bool ReplaceFile(const std::string& native, std::string_view bytes) {
  return WriteThroughTemp(native, [&](int fd) { return WriteAll(fd, bytes); });
}

bool ReplaceFileWith(const std::string& native, const std::function<bool(int fd)>& fill, int newMode) {
  return WriteThroughTemp(native, fill, newMode);
}

// Fails when anything already has that name.
bool CreateFileWith(const std::string& native, const std::function<bool(int fd)>& fill) {
  return WriteThroughTemp(native, fill, -1, false);
}

bool WriteAllTo(int fd, std::string_view bytes) { return WriteAll(fd, bytes); }

// pread at an explicit offset, repeated until n bytes are in; end of file before n bytes counts as
// failure. The descriptor's own offset is not moved.
bool ReadAllAt(int fd, char* p, std::size_t n, std::uint64_t at) {
  while (n > 0) {
    ssize_t r = ::pread(fd, p, n, static_cast<off_t>(at));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
    at += static_cast<std::uint64_t>(r);
  }
  return true;
}

// pwrite at an explicit offset, repeated until every byte is written; a write of zero bytes counts
// as failure.
bool WriteAllAt(int fd, const char* p, std::size_t n, std::uint64_t at) {
  while (n > 0) {
    ssize_t w = ::pwrite(fd, p, n, static_cast<off_t>(at));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
    at += static_cast<std::uint64_t>(w);
  }
  return true;
}

// Copies from the descriptor's current offset to its end.
bool CopyFdContents(int from, int to) {
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(from, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(to, std::string_view(buf, static_cast<std::size_t>(n)))) return false;
  }
}

// The folders above are walked without links by OpenParentNoLinks, and O_NOFOLLOW refuses a link
// as the last name; O_CLOEXEC is always added.
int OpenNoLinks(const std::string& resolved, int flags, int mode) {
  FolderAndName at;
  if (!OpenParentNoLinks(resolved, at)) return -1;
  return ::openat(at.dir, at.name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

// Opens for appending without following links, with mode 0666 minus the umask when created. Only a
// regular file is written. mayWrite runs on the open descriptor first and can refuse, in which
// case nothing is written.
bool AppendToFile(const std::string& native, std::string_view bytes, bool create,
                  const std::function<bool(int fd)>& mayWrite) {
  int fd = OpenNoLinks(native, O_WRONLY | O_APPEND | (create ? O_CREAT : 0), 0666);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (!mayWrite || mayWrite(fd));
  // st.st_size is the size when the file was opened, so a failed write is cut back to that size.
  if (ok && !WriteAll(fd, bytes)) {
    // A partial tail (a full disk, the size limit) is taken back.
    (void)::ftruncate(fd, st.st_size);
    ok = false;
  }
  if (::close(fd) != 0) ok = false;
  return ok;
}

// Removes any entry but a folder; a link is removed itself, not what it points to.
bool RemoveFile(const std::string& resolved) {
  FolderAndName at;
  struct stat st;
  if (!OpenParentNoLinks(resolved, at) || ::fstatat(at.dir, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      S_ISDIR(st.st_mode))
    return false;
  return ::unlinkat(at.dir, at.name.c_str(), 0) == 0;
}

namespace {

// Blocks until the lock is granted and retries when a signal interrupts the wait.
bool LockExclusive(int fd) {
  int r;
  do r = ::flock(fd, LOCK_EX);
  while (r != 0 && errno == EINTR);
  return r == 0;
}

// Reads the file, edits the text and replaces the file; the caller holds the lock.
bool EditUnderLock(const FolderAndName& at, const std::function<bool(std::string& text)>& edit) {
  // O_CREAT lets a missing file be edited starting from empty text. When edit returns false,
  // nothing is written.
  int fd = ::openat(at.dir, at.name.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return false;
  std::string text;
  bool ok = ReadOpenFile(fd, text) && edit(text) &&
            WriteThroughTempAt(at.dir, at.name, [&](int out) { return WriteAll(out, text); });
  ::close(fd);
  return ok;
}

}  // namespace

bool EditFileLocked(const std::string& native, const std::function<bool(std::string& text)>& edit) {
  FolderAndName at;
  if (!OpenParentNoLinks(native, at)) return false;
  // The lock is on the file's folder, whose inode stays while the file is
  // renamed over: every writer waits its turn, none has to start again.
  int folder = ::openat(at.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    // The read, edit and rename run only after the lock is held; closing the folder descriptor
    // afterwards releases it.
    bool ok = LockExclusive(folder) && EditUnderLock(at, edit);
    ::close(folder);  // releases the lock, after the rename
    return ok;
  }
  // A folder we may not read: the lock is on the file itself, taken again
  // when a writer renamed a new file over it meanwhile.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    int fd = ::openat(at.dir, at.name.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return false;
    struct stat locked, now;
    if (!LockExclusive(fd) || ::fstat(fd, &locked) != 0) {
      ::close(fd);
      return false;
    }
    // Compares the locked file's device and inode with what the name holds now. A mismatch means
    // another writer renamed a new file over it, so the lock is dropped and taken again on the new
    // file, up to 1000 times.
    bool same = ::fstatat(at.dir, at.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == locked.st_ino &&
                now.st_dev == locked.st_dev;
    bool ok = same && EditUnderLock(at, edit);
    ::close(fd);
    if (same) return ok;
  }
  return false;
}

// Runs once per absolute folder per process: the folder is recorded before it is listed, so a
// failed listing is not tried again. A file is removed only when its name holds a PID other than
// ours, kill with signal 0 reports ESRCH for that PID, and the entry is a regular file owned by
// us.
void RemoveStaleTemporaries(const std::string& folderNative) {
  static std::set<std::string> cleaned;
  std::string folder = AbsolutePath(folderNative);
  if (!cleaned.insert(folder).second) return;
  std::vector<DirEntry> entries;
  if (!ListFolder(folder, entries)) return;
  for (const DirEntry& e : entries) {
    long pid = TempOwnerPid(e.name);
    if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running (or not ours to ask)
    std::string full = folder + "/" + e.name;
    struct stat st;
    if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()) ::unlink(full.c_str());
  }
}

// With SIGXFSZ ignored, a write past the file size limit fails with EFBIG instead of ending the
// process, so WriteAll returns false and AppendToFile can take back a partial tail.
void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

// The source must be a regular file (open follows links). The copy goes through a temporary, so it
// gets the existing destination's mode or 0666 minus the umask, not the source's mode.
bool CopyFileSafely(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  bool ok = WriteThroughTemp(to, [&](int out) { return CopyFdContents(in, out); });
  ::close(in);
  return ok;
}

// A link is copied as a link with the same target text, after any entry already at the destination
// is removed. A folder is made with the source's permission bits and filled recursively. The copy
// goes on past failures, and the result is false if any part failed.
bool CopyTree(const std::string& from, const std::string& to) {
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    std::string target(4096, '\0');
    ssize_t n = ::readlink(from.c_str(), target.data(), target.size());
    if (n <= 0) return false;
    target.resize(static_cast<std::size_t>(n));
    ::unlink(to.c_str());
    return ::symlink(target.c_str(), to.c_str()) == 0;
  }
  if (!S_ISDIR(st.st_mode)) return CopyFileSafely(from, to);
  // Never copy a folder into itself.
  std::string absFrom = AbsolutePath(from), absTo = AbsolutePath(to);
  // Refuses a destination equal to or below the source: from "/a", "/a/b" is refused but "/ab" is
  // allowed, because the prefix compared is "/a/".
  if (absTo == absFrom || absTo.compare(0, absFrom.size() + 1, absFrom + "/") == 0) return false;
  // The destination folder is made, or found, as a real folder: a link
  // there is never entered (every file below is written through it).
  FolderAndName at;
  struct stat made;
  if (!OpenParentNoLinks(to, at)) return false;
  if (::mkdirat(at.dir, at.name.c_str(), st.st_mode & 07777) != 0 && errno != EEXIST) return false;
  if (::fstatat(at.dir, at.name.c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(made.st_mode)) return false;
  std::vector<DirEntry> entries;
  if (!ListFolder(from, entries)) return false;
  bool ok = true;
  for (const DirEntry& e : entries) ok = CopyTree(from + "/" + e.name, to + "/" + e.name) && ok;
  return ok;
}

// The source must exist as an entry (not followed); both folders are opened without links before
// the rename.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  FolderAndName a, b;
  struct stat st;
  if (!OpenParentNoLinks(from, a) || !OpenParentNoLinks(to, b) ||
      ::fstatat(a.dir, a.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  return RenameAtNoReplace(a.dir, a.name.c_str(), b.dir, b.name.c_str());
}

// The inner block closes both folder descriptors before any copy. Only EXDEV (source and
// destination on different file systems) turns to copy then remove; any other rename error fails.
bool MoveEntry(const std::string& from, const std::string& to) {
  {
    FolderAndName a, b;
    if (!OpenParentNoLinks(from, a) || !OpenParentNoLinks(to, b)) return false;
    if (::renameat(a.dir, a.name.c_str(), b.dir, b.name.c_str()) == 0) return true;
    if (errno != EXDEV) return false;
  }
  if (!CopyTree(from, to)) return false;
  return RemoveTree(from);
}

// The link's text is stored as given; only the folders leading to the new link are walked without
// links.
bool MakeLink(const std::string& target, const std::string& resolvedLink) {
  FolderAndName at;
  return OpenParentNoLinks(resolvedLink, at) && ::symlinkat(target.c_str(), at.dir, at.name.c_str()) == 0;
}

// AT_SYMLINK_NOFOLLOW makes the call act on the last name itself, never on what a link there
// points to.
bool ChangeMode(const std::string& resolved, unsigned mode) {
  FolderAndName at;
  return OpenParentNoLinks(resolved, at) &&
         ::fchmodat(at.dir, at.name.c_str(), static_cast<mode_t>(mode), AT_SYMLINK_NOFOLLOW) == 0;
}

// Depth first: a folder's contents go before its rmdir. Links are unlinked and never entered,
// since lstat is used. Removal goes on past failures, and the result is false if any part failed.
bool RemoveTree(const std::string& native) {
  struct stat st;
  if (::lstat(native.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return ::unlink(native.c_str()) == 0;
  std::vector<DirEntry> entries;
  bool ok = ListFolder(native, entries);
  for (const DirEntry& e : entries) ok = RemoveTree(native + "/" + e.name) && ok;
  return ::rmdir(native.c_str()) == 0 && ok;
}

// Pre-order: each folder is listed before its contents, and links are not followed.
void ListTreeEntries(const std::string& native, std::vector<std::string>& out) {
  out.push_back(native);
  struct stat st;
  if (::lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  std::vector<DirEntry> entries;
  if (!ListFolder(native, entries)) return;
  for (const DirEntry& e : entries) ListTreeEntries(native + "/" + e.name, out);
}

// Each missing part is made with 0777 minus the umask. EEXIST from a folder made meanwhile still
// opens it. A link, or a file that is not a folder, anywhere in the path fails the whole call.
bool MakeFolders(const std::string& native) {
  if (native.empty()) return false;
  // Each part is opened without following links, made when missing.
  int fd = ::open(native[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (std::size_t i = 0; fd >= 0 && i < native.size();) {
    std::size_t j = native.find('/', i);
    if (j == std::string::npos) j = native.size();
    std::string part = native.substr(i, j - i);
    i = j + 1;
    if (part.empty()) continue;
    const int flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int next = ::openat(fd, part.c_str(), flags);
    // Only ENOENT makes a folder; any other open failure, such as a link refused by O_NOFOLLOW,
    // ends the walk.
    if (next < 0 && errno == ENOENT && (::mkdirat(fd, part.c_str(), 0777) == 0 || errno == EEXIST))
      next = ::openat(fd, part.c_str(), flags);
    ::close(fd);
    fd = next;
  }
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Uses the trash layout of files/ and info/ under XDG_DATA_HOME/Trash; that folder is resolved
// with RealTargetPath, so a link to it is followed. A name is taken as base, base.2, base.3 and so
// on up to base.99999, reserved by creating its .trashinfo exclusively.
bool MoveToTrash(const std::string& native) {
  struct stat st;
  if (::lstat(native.c_str(), &st) != 0) return false;
  std::string trash = RealTargetPath(XdgDataHome() + "/Trash");
  if (!MakeFolders(trash + "/files") || !MakeFolders(trash + "/info")) return false;
  ::chmod(trash.c_str(), 0700);
  std::string abs = AbsolutePath(native);
  std::string base = BaseOf(abs);
  if (base.empty()) return false;
  // Reserve a unique name through its .trashinfo file, made exclusively.
  std::string name;
  int fd = -1;
  for (int n = 1; n < 100000 && fd < 0; ++n) {
    name = n == 1 ? base : base + "." + std::to_string(n);
    fd = ::open((trash + "/info/" + name + ".trashinfo").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  std::string enc;
  static const char* hex = "0123456789ABCDEF";
  // Bytes other than letters, digits and / - _ . ~ are written as %XX with uppercase hex: a space
  // becomes "%20", and each byte of a multibyte name is encoded on its own.
  for (unsigned char c : abs) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
      enc += static_cast<char>(c);
    else {
      enc += '%';
      enc += hex[c >> 4];
      enc += hex[c & 15];
    }
  }
  // Local time without a zone, e.g. "2000-01-02T03:04:05".
  char date[32];
  time_t now = ::time(nullptr);
  struct tm lt;
  ::localtime_r(&now, &lt);
  ::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &lt);
  bool ok = WriteAll(fd, "[Trash Info]\nPath=" + enc + "\nDeletionDate=" + date + "\n");
  ::close(fd);
  std::string dest = trash + "/files/" + name;
  if (ok && MoveEntry(native, dest)) return true;
  // Across file systems the original is copied, then removed. When it could
  // not go: a file still stands whole, so its copy goes; a folder may be
  // partly moved, so its copy stays, listed by its info (nothing is lost).
  struct stat copied;
  // Nothing is removed unless the info file was written; a folder copy already in the trash is
  // kept and the call returns false.
  if (ok && ::lstat(dest.c_str(), &copied) == 0) {
    if (S_ISDIR(copied.st_mode)) return false;
    ::unlink(dest.c_str());
  }
  ::unlink((trash + "/info/" + name + ".trashinfo").c_str());
  return false;
}

// "." and ".." are left out, and entries are sorted by byte order of their names. d_type is used
// when the file system gives it. A link or an unknown type is checked with lstat for link, and
// with stat for whether it leads to a folder.
bool ListFolder(const std::string& native, std::vector<DirEntry>& out) {
  out.clear();
  DIR* d = ::opendir(native.empty() ? "." : native.c_str());
  if (!d) return false;
  while (struct dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    DirEntry de;
    de.name = e->d_name;
    if (e->d_type == DT_DIR) {
      de.folder = true;
    } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      std::string full = (native.empty() ? "." : native) + "/" + de.name;
      struct stat st;
      de.link = ::lstat(full.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
      de.folder = IsFolder(full);
    }
    out.push_back(std::move(de));
  }
  ::closedir(d);
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return true;
}

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

bool MaskMatch(std::string_view name, std::string_view mask) {
  if (mask == "*.*" || mask == "*") return true;
  // Greedy matching with one remembered star: linear per star, no backtracking explosion.
  std::size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  // Letters compare without ASCII case, and two-byte characters compare exactly. '?' matches one
  // whole character of the name. On a mismatch the last star takes one more character of the name
  // and matching restarts after it. Example: "a*c" against "abbc" lets the star take "bb", then
  // 'c' matches, giving true.
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starM = ++m;
      starN = n;
      continue;
    }
    if (m < mask.size()) {
      std::size_t ml = CharLen(mask, m), nl = CharLen(name, n);
      bool same = mask[m] == '?' || (ml == nl && (ml == 2 ? name.compare(n, 2, mask.substr(m, 2)) == 0
                                                          : AsciiLowerByte(name[n]) == AsciiLowerByte(mask[m])));
      if (same) {
        n += nl;
        m += mask[m] == '?' ? 1 : ml;
        continue;
      }
    }
    // A mismatch with no star before it fails at once.
    if (starM == std::string_view::npos) return false;
    starN += CharLen(name, starN);
    n = starN;
    m = starM;
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// A 64-bit hash of the bytes (each byte is xored in, then multiplied), printed as 16 lowercase hex
// digits; the same name always gives the same text.
std::string HashedName(std::string_view name) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

// Gives callers outside this file the exclusive temporary creation described for CreateTempIn.
int CreateTempFileIn(int dir, std::string& name) { return CreateTempIn(dir, name); }

// Briefly sets the process mask to 022 to read it, as CurrentUmask does.
unsigned ProcessUmask() { return CurrentUmask(); }

}  // namespace moruka
