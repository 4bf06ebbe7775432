#include "platform/shared_blocks.h"

#include <fcntl.h>
#include <sys/file.h>  // flock
#include <sys/mman.h>  // shm_open
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/sha256.h"

namespace moruka {

namespace {

// A block someone else could have planted or could read is never used.
bool Ours(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0 &&
         (st.st_size == 0 || st.st_size == static_cast<off_t>(kSharedBlockBytes));
}

// Opens (or makes) the block and takes the writer's shared lock. A block
// removed by its last holder between our open and our lock is made again.
int OpenHeld(const std::string& object) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno != EEXIST) return -1;
      fd = shm_open(object.c_str(), O_RDWR | O_CLOEXEC, 0);
      if (fd < 0 && errno == ENOENT) continue;
      if (fd < 0) return -1;
      if (!Ours(fd)) {
        close(fd);
        return -1;
      }
    }
    struct stat st;
    if (flock(fd, LOCK_SH) == 0 && fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
    close(fd);
  }
  return -1;
}

}  // namespace

std::string SharedBlockName(std::string_view name) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : name) {
    hex += digits[c >> 4];
    hex += digits[c & 0xF];
  }
  if (hex.size() > 200) hex = "s" + Sha256Hex(name);
  return "/moruka-" + std::to_string(getuid()) + "-" + hex;
}

SharedBlockWriter::~SharedBlockWriter() {
  for (const auto& [object, fd] : held_) {
    // The exclusive lock succeeds only when no other writer holds the block.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) shm_unlink(object.c_str());
    close(fd);
  }
}

bool SharedBlockWriter::Write(std::string_view name, std::string_view value) {
  const std::string object = SharedBlockName(name);
  auto it = held_.find(object);
  if (it == held_.end()) {
    const int fd = OpenHeld(object);
    if (fd < 0) return false;
    it = held_.emplace(object, fd).first;
  }
  char bytes[kSharedBlockBytes] = {};
  std::memcpy(bytes, value.data(), std::min(value.size(), kSharedBlockBytes));
  return pwrite(it->second, bytes, kSharedBlockBytes, 0) == static_cast<ssize_t>(kSharedBlockBytes);
}

std::string ReadSharedBlock(std::string_view name) {
  const std::string object = SharedBlockName(name);
  const int fd = shm_open(object.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return std::string();
  std::string text;
  if (!Ours(fd)) {
    // Not ours: neither read nor removed.
  } else if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // Nobody holds it: its writer was killed before it could remove it.
    shm_unlink(object.c_str());
  } else {
    // Read, never mapped: another process may shrink the object at any
    // time, and a mapping past its end would fault.
    char bytes[kSharedBlockBytes];
    const ssize_t got = pread(fd, bytes, kSharedBlockBytes, 0);
    if (got > 0) text.assign(bytes, strnlen(bytes, static_cast<std::size_t>(got)));
  }
  close(fd);
  return text;
}

}  // namespace moruka
