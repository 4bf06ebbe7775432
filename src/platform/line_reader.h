// One buffered reader of standard input shared by every console dialog.
//
// Lines are read from a source that may have nothing yet; while it waits the
// reader lets pending events run (as a modal window would), so timers and
// other handlers keep firing while a question waits for its answer. A handler
// may ask again: the nested call reads the next line from the same buffer.
// The wait ends early when the caller's `abandon` says so (the run ended).
#pragma once
#include <cstddef>
#include <functional>
#include <istream>
#include <string>

namespace moruka {

class LineReader {
 public:
  // Fills `buf` with up to `n` bytes: the count read, 0 at end of input, or
  // -1 when nothing has arrived yet (the reader then lets events run).
  using Source = std::function<long(char* buf, std::size_t n)>;

  LineReader(Source source, std::function<void()> idle);

  // One line without its LF and a final CR. False at end of input with
  // nothing left, or when `abandon` (asked while waiting) says to give up.
  bool ReadLine(std::string& line, const std::function<bool()>& abandon = nullptr);

  // A file descriptor polled every few milliseconds.
  static Source FromFd(int fd);
  // A stream that has all its input at once (tests).
  static Source FromStream(std::istream& in);

 private:
  bool TakeLine(std::string& line);

  Source source_;
  std::function<void()> idle_;
  std::string buffer_;
  bool ended_ = false;
};

}  // namespace moruka
