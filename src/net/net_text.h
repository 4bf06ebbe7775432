// The parts of the network words that need no socket: addresses with their
// port, form bodies, URLs shown in messages, and the reply lines of the line
// protocols (SMTP, POP3, FTP). No Qt here, so unit tests and fuzz targets
// take these alone.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace moruka {

// "host", "host:port", "[v6]", "[v6]:port" or a bare IPv6 address. False for
// an empty host, a host with a space, a control character, "<" or ">", and a
// port outside 1-65535; otherwise `port` is the one written or `defaultPort`.
struct Endpoint {
  std::string host;
  int port = 0;
};
bool SplitHostPort(std::string_view text, int defaultPort, Endpoint& out);

// Percent-encoding of bytes: the unreserved characters (letters, digits,
// "-", ".", "_", "~") stay, every other byte becomes %XX.
std::string PercentEncode(std::string_view bytes);
// A form body from lines "name=value": each line split at its first "=",
// both sides percent-encoded, the pairs joined by "&". Empty lines are skipped.
std::string FormBody(std::string_view lines);
// A URL for messages: a password in it shows as "***".
std::string MaskUrlPassword(std::string_view url);

// The reply lines of a line protocol, cut from the bytes as they arrive.
// A line longer than 64 KiB or a reply longer than 1 MiB is a protocol error.
class ReplyReader {
 public:
  static constexpr std::size_t kMaxLine = 64 * 1024;
  static constexpr std::size_t kMaxReply = 1024 * 1024;

  void Feed(std::string_view bytes) { pending_.append(bytes); }
  // The next whole line without its CR LF (or LF); false when none is whole
  // yet or the limits were passed (then Broken() is true).
  bool NextLine(std::string& line);
  // A whole numbered reply ("250 ok", or "220-…" lines up to "220 …"), or a
  // one-line "+OK"/"-ERR" reply: its lines in `lines`. False while incomplete.
  bool NextReply(std::vector<std::string>& lines);
  bool Broken() const { return broken_; }
  // Bytes already received past the last whole line (bulk data follows a reply).
  std::string TakeRest();

 private:
  std::string pending_;
  std::vector<std::string> reply_;
  std::size_t replyBytes_ = 0;
  bool broken_ = false;
};

// The reply code of a numbered reply line ("250 …" gives 250), or -1.
int ReplyCode(std::string_view line);

}  // namespace moruka
