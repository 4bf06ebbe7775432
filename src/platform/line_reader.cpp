// The buffered line reader of the console dialogs.
#include "platform/line_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace moruka {

namespace {
// How long FromFd's poll waits before it reports that nothing has arrived; ReadLine then runs the
// idle handler and polls again, so pending events get a turn about every 10 ms while a question
// waits.
constexpr int kPollMs = 10;
}  // namespace

LineReader::LineReader(Source source, std::function<void()> idle)
    : source_(std::move(source)), idle_(std::move(idle)) {}

// Cuts the first complete line off the front of the buffer. A last line without a line feed is
// handed out only once input has ended: with "ab\r\ncd" buffered this gives "ab", and "cd" comes
// only after ended_ is set.
bool LineReader::TakeLine(std::string& line) {
  std::size_t lf = buffer_.find('\n');
  if (lf == std::string::npos) {
    if (!ended_ || buffer_.empty()) return false;
    lf = buffer_.size();  // a last line without its line feed
  }
  line = buffer_.substr(0, lf);
  // lf equals the buffer size only for that unterminated last line, which has no line feed to
  // drop.
  buffer_.erase(0, lf < buffer_.size() ? lf + 1 : lf);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool LineReader::ReadLine(std::string& line, const std::function<bool()>& abandon) {
  char chunk[4096];
  for (;;) {
    // A handler run while waiting may have taken lines itself: look again.
    if (TakeLine(line)) return true;
    if (ended_) return false;
    if (abandon && abandon()) return false;
    // The source's answer picks the step: bytes are buffered, 0 marks the end, and -1 lets events
    // run before the loop looks again.
    long n = source_(chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0) {
      ended_ = true;
    } else if (idle_) {
      idle_();
    }
  }
}

LineReader::Source LineReader::FromFd(int fd) {
  return [fd](char* buf, std::size_t n) -> long {
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, kPollMs);
    // A poll timeout or a signal means nothing has arrived yet; any other poll error is taken as
    // end of input.
    if (ready == 0 || (ready < 0 && errno == EINTR)) return -1;
    if (ready < 0) return 0;
    ssize_t got = ::read(fd, buf, n);
    // EINTR and EAGAIN (a non-blocking descriptor with nothing to read) count as nothing yet;
    // other read errors end the input.
    if (got < 0) return errno == EINTR || errno == EAGAIN ? -1 : 0;
    return static_cast<long>(got);
  };
}

LineReader::Source LineReader::FromStream(std::istream& in) {
  return [&in](char* buf, std::size_t n) -> long {
    // Returns gcount, which is 0 once the stream is exhausted; this source never returns -1, so
    // the idle handler never runs with it.
    in.read(buf, static_cast<std::streamsize>(n));
    return static_cast<long>(in.gcount());
  };
}

}  // namespace moruka
