// The DDE transport's frames, names and folder.
#include "net/dde_frame.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace moruka::dde {

// Writes four big-endian length bytes before the payload; "1" becomes 00 00 00 01 '1'.
std::string EncodeFrame(std::string_view payload) {
  const auto n = static_cast<uint32_t>(payload.size());
  std::string out;
  out.reserve(4 + payload.size());
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xff);
  out.append(payload);
  return out;
}

void FrameReader::Feed(std::string_view bytes) {
  // Once broken, incoming bytes are thrown away.
  if (broken_) return;
  // Drop what was returned before growing the buffer.
  if (pos_ > 0 && pos_ == buf_.size()) {
    buf_.clear();
    pos_ = 0;
  } else if (pos_ > 4096 && pos_ * 2 > buf_.size()) {
    buf_.erase(0, pos_);
    pos_ = 0;
  }
  buf_.append(bytes);
}

// Returns at most one frame per call; callers loop until kNeedMore.
FrameReader::Result FrameReader::Next(std::string& frame) {
  if (broken_) return Result::kBroken;
  if (Pending() < 4) return Result::kNeedMore;
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n = (n << 8) | static_cast<unsigned char>(buf_[pos_ + static_cast<std::size_t>(i)]);
  // The length is checked from the header alone, so an oversized frame is refused before its
  // payload arrives, and the buffer's memory is released.
  if (n > limit_) {
    broken_ = true;
    buf_.clear();
    buf_.shrink_to_fit();
    pos_ = 0;
    return Result::kBroken;
  }
  // Pending() is at least 4 here, so the subtraction cannot underflow.
  if (Pending() - 4 < n) return Result::kNeedMore;
  frame.assign(buf_, pos_ + 4, n);
  pos_ += 4 + n;
  return Result::kFrame;
}

bool IsTopicName(std::string_view topic) {
  if (topic.empty() || topic.size() > kMaxTopic) return false;
  return std::all_of(topic.begin(), topic.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

bool IsServiceName(std::string_view service) {
  if (service.empty() || service.size() > 64 || service == "." || service == "..") return false;
  return std::none_of(service.begin(), service.end(),
                      [](char c) { return c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Both "/" and "\" separate folders, and only the last extension is cut: "/opt/app.tar.gz" gives
// "app.tar". A leading dot is kept, so ".hidden" stays whole.
std::string ServiceOfProgram(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

namespace {

// Makes `folder` (0700) when missing, then checks it is ours.
bool OwnFolder(const std::string& folder, std::string& why) {
  // On EEXIST the existing entry is checked below rather than trusted.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    why = folder + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // lstat does not follow links, so a symbolic link fails the S_ISDIR test, even one pointing at a
  // folder.
  if (lstat(folder.c_str(), &st) != 0) {
    why = folder + ": " + std::strerror(errno);
    return false;
  }
  // The owner must be the effective user, and no group or other permission bit may be set.
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    why = folder + ": not a folder of ours closed to others";
    return false;
  }
  return true;
}

bool Absolute(const char* path) { return path && path[0] == '/'; }

}  // namespace

std::string SocketFolder(std::string& why) {
  std::string folder;
  // An unset or relative XDG_RUNTIME_DIR falls back to the temporary folder, whose name carries
  // the uid so users sharing /tmp get separate folders.
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); Absolute(run)) {
    folder = std::string(run) + "/moruka-dde";
  } else {
    const char* tmp = std::getenv("TMPDIR");
    folder = std::string(Absolute(tmp) ? tmp : "/tmp") + "/moruka-dde-" + std::to_string(geteuid());
  }
  if (!OwnFolder(folder, why)) return std::string();
  return folder;
}

Probe ProbeSocket(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return Probe::kMissing;
  // A path longer than kMaxSocketPath would not fit sun_path for the copy below, so it is reported
  // as foreign.
  if (!S_ISSOCK(st.st_mode) || path.size() > kMaxSocketPath) return Probe::kForeign;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Probe::kLive;  // cannot tell: leave it alone
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  const int r = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  const int err = errno;
  close(fd);
  if (r == 0) return Probe::kLive;
  // Refused or vanished means nobody listens, so the socket is stale. Any other failure counts as
  // live, so the socket is not removed.
  return err == ECONNREFUSED || err == ENOENT ? Probe::kStale : Probe::kLive;
}

std::vector<std::string> ServiceSockets(const std::string& folder, const std::string& service) {
  std::vector<std::pair<long long, std::string>> found;
  DIR* dir = opendir(folder.c_str());
  // An unreadable folder yields no sockets.
  if (!dir) return {};
  const std::string prefix = service + "-";
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == service) {
      // The plain name gets -1, so after sorting it comes before every pid.
      found.emplace_back(-1, name);
      continue;
    }
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string pid = name.substr(prefix.size());
    // At most 10 digits, so stoll cannot overflow.
    if (pid.size() > 10 || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    found.emplace_back(std::stoll(pid), name);
  }
  closedir(dir);
  // Sorted by pid, numerically.
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (const auto& f : found) paths.push_back(folder + "/" + f.second);
  return paths;
}

}  // namespace moruka::dde
