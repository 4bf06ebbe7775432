// One conversation of a line protocol (SMTP, POP3, FTP) on a TCP socket:
// commands go out as lines, replies come back whole. Every wait lets events
// run and ends on the reply, on the stop (the progress window's, through
// Stop(), or the run's), after 20 s without a connection or 60 s of silence
// (MORUKA_NET_TIMEOUT overrides both). A reply line over 64 KiB or a reply
// over 1 MiB is a protocol error. Bulk data (a message, a file) is read in
// chunks, never whole.
//
// Each call returns empty on success, else the text the word adds to its
// own failure message ("タイムアウト", "中止しました", an error number…).
#pragma once
#include <QTcpSocket>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/word_api.h"
#include "net/net_text.h"

namespace moruka {

class LineSession {
 public:
  explicit LineSession(Interp& in);
  ~LineSession();
  LineSession(const LineSession&) = delete;
  LineSession& operator=(const LineSession&) = delete;

  // "host", "host:port" or "[v6]:port"; the port defaults to `defaultPort`.
  std::string Connect(const std::string& address, int defaultPort);
  // One command line, CR LF added. A line holding CR, LF or NUL is refused
  // unsent: it would smuggle a second command.
  std::string Send(std::string_view line);
  // Bytes as they are (a message body, already dot-stuffed).
  std::string SendBytes(std::string_view bytes);
  // The next whole reply, its lines without CR LF.
  std::string ReadReply(std::vector<std::string>& lines);
  // The next line (POP3's multi-line data), without CR LF.
  std::string ReadLine(std::string& line);
  // Waits, letting events run, until `ready` (a data connection's progress:
  // `moved` counts its bytes, which keep the silence limit away). Fails as
  // the conversation's own waits do, and when the conversation ends.
  std::string Await(const std::function<bool()>& ready, bool connecting,
                    const std::function<qint64()>& moved = nullptr);
  // The stop button: the wait in progress and every later one end.
  void Stop() { stopped_ = true; }
  bool Stopped() const { return stopped_; }
  // The ends of the conversation (for FTP's data connections).
  QHostAddress PeerAddress() const;
  QHostAddress LocalAddress() const;
  void Close();
  bool Connected() const;

 private:
  void Pull();

  Interp& in_;
  std::unique_ptr<QTcpSocket> socket_;
  ReplyReader reader_;
  std::string error_;  // the socket's error, when one came
  qint64 received_ = 0;
  bool stopped_ = false;
};

}  // namespace moruka
