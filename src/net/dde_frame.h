// The DDE transport's wire and meeting place, without Qt, so tests and the
// fuzzer take them alone.
//
// A frame is a 4-byte big-endian length and that many bytes. A client sends
// two frames, the topic and the command; the server answers one frame, "1"
// when it serves the topic (the command is taken), else "0". Each service
// listens on a socket named after it in a folder of the user's own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace moruka::dde {

constexpr std::size_t kMaxFrame = 1 << 20;  // a command of 1 MiB at most
constexpr std::size_t kMaxTopic = 255;

std::string EncodeFrame(std::string_view payload);

// Cuts frames out of the bytes as they come. A length over kMaxFrame breaks
// the stream for good: nothing more is buffered.
class FrameReader {
 public:
  enum class Result { kFrame, kNeedMore, kBroken };
  explicit FrameReader(std::size_t limit = kMaxFrame) : limit_(limit) {}
  void Feed(std::string_view bytes);
  Result Next(std::string& frame);
  bool Broken() const { return broken_; }
  // Bytes held and not yet returned.
  std::size_t Pending() const { return buf_.size() - pos_; }

 private:
  std::size_t limit_;
  std::string buf_;
  std::size_t pos_ = 0;
  bool broken_ = false;
};

// A topic is an identifier: ASCII letters, digits and "_", 1 to kMaxTopic bytes.
bool IsTopicName(std::string_view topic);
// A service names a socket file: not empty, no "/", no control byte, not "." or "..".
bool IsServiceName(std::string_view service);
// The service of a program: its file name without folder and extension.
std::string ServiceOfProgram(std::string_view path);

// The sockets' folder: $XDG_RUNTIME_DIR/moruka-dde, else moruka-dde-<uid>
// under $TMPDIR (or /tmp). Made when missing; used only when it is a real
// folder (no link), ours and closed to others (0700). Empty, with the
// reason in `why`, otherwise.
std::string SocketFolder(std::string& why);

enum class Probe { kMissing, kStale, kLive, kForeign };
// kStale: a socket nobody answers on; kForeign: something else by that name.
Probe ProbeSocket(const std::string& path);
// The sockets a service may listen on in `folder`: "<service>" first, then
// every "<service>-<pid>", by pid. Full paths.
std::vector<std::string> ServiceSockets(const std::string& folder, const std::string& service);
// The longest path a socket can have.
constexpr std::size_t kMaxSocketPath = 107;

}  // namespace moruka::dde
