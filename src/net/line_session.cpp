// The line-protocol conversation over QTcpSocket.
#include "net/line_session.h"

#include "net/net_wait.h"
#include "net/socket_errors.h"
#include "platform/encoding.h"

namespace moruka {

namespace {
// A reply's lines are cut from what arrived; more waits in the socket.
constexpr qint64 kReadChunk = 64 * 1024;
}  // namespace

LineSession::LineSession(Interp& in) : in_(in) { PrepareSockets(in); }

LineSession::~LineSession() { Close(); }

bool LineSession::Connected() const { return socket_ && socket_->state() == QAbstractSocket::ConnectedState; }

// Clears the stored error even when there is no socket, then detaches every handler so that
// abort() cannot reach the errorOccurred lambda, which writes error_ through this.
void LineSession::Close() {
  error_.clear();
  if (!socket_) return;
  QObject::disconnect(socket_.get(), nullptr, nullptr, nullptr);
  socket_->abort();
  // release() leaves socket_ null, so Connected() is false and later calls return "未接続"; the event
  // loop deletes the socket object later.
  socket_.release()->deleteLater();
}

// Any earlier socket is closed first, and the reader, byte count and error start fresh; stopped_
// is kept, so a stopped session stays stopped.
std::string LineSession::Connect(const std::string& address, int defaultPort) {
  Close();
  Endpoint to;
  if (!SplitHostPort(address, defaultPort, to)) return "アドレス\""_sj + address + "\"が不正です。"_sj;
  socket_ = std::make_unique<QTcpSocket>();
  // Caps Qt's read buffer at 16 chunks (1 MiB); once it is full, Qt takes no more bytes from the
  // system until Pull drains it.
  socket_->setReadBufferSize(kReadChunk * 16);
  reader_ = ReplyReader();
  received_ = 0;
  error_.clear();
  QObject::connect(socket_.get(), &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError e) {
    // Only the first error is kept; a close by the peer reads as "未接続" rather than as its socket
    // error text.
    if (error_.empty()) error_ = e == QAbstractSocket::RemoteHostClosedError ? "未接続"_sj : SocketErrorText(e);
  });
  socket_->connectToHost(QString::fromStdString(NativeNameFromSjis(to.host)), static_cast<quint16>(to.port));
  return Await([this] { return socket_->state() == QAbstractSocket::ConnectedState; }, true);
}

std::string LineSession::Send(std::string_view line) {
  // The explicit length keeps the NUL in the set; a plain literal would end before it.
  if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    return "コマンドに改行を含められません。"_sj;
  std::string bytes(line);
  bytes += "\r\n";
  return SendBytes(bytes);
}

std::string LineSession::SendBytes(std::string_view bytes) {
  if (!Connected()) return "未接続"_sj;
  socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
  // Done once Qt's write buffer is empty, meaning the bytes were handed to the system, not that
  // the peer has them.
  return Await([this] { return socket_->bytesToWrite() == 0; }, false);
}

// Moves what the socket holds into the reader, a chunk at a time.
void LineSession::Pull() {
  while (socket_ && socket_->bytesAvailable() > 0) {
    const QByteArray got = socket_->read(kReadChunk);
    received_ += got.size();
    reader_.Feed(std::string_view(got.constData(), static_cast<std::size_t>(got.size())));
  }
}

std::string LineSession::ReadReply(std::vector<std::string>& lines) {
  return Await(
      [&] {
        Pull();
        return reader_.NextReply(lines);
      },
      false);
}

std::string LineSession::ReadLine(std::string& line) {
  return Await(
      [&] {
        Pull();
        return reader_.NextLine(line);
      },
      false);
}

QHostAddress LineSession::PeerAddress() const { return socket_ ? socket_->peerAddress() : QHostAddress(); }
QHostAddress LineSession::LocalAddress() const { return socket_ ? socket_->localAddress() : QHostAddress(); }

std::string LineSession::Await(const std::function<bool()>& ready, bool connecting,
                               const std::function<qint64()>& moved) {
  if (!socket_) return "未接続"_sj;
  NetWait wait(in_, connecting ? ConnectLimitMs() : SilenceLimitMs());
  bool done = false;
  qint64 seen = -1;
  const WaitEnd end = wait.Until([&] {
    // Tested on every pass because Stop() arrives from an event that runs inside this very wait.
    if (stopped_) wait.Stop();
    done = ready();
    if (done || reader_.Broken()) return true;
    // Bytes moving either way count as life.
    const qint64 now = received_ - socket_->bytesToWrite() + (moved ? moved() : 0);
    // Example: 100 bytes received with 30 still queued gives 70; once 10 more go out it is 80, so
    // Touch() restarts the silence limit.
    if (now != seen) {
      seen = now;
      wait.Touch();
    }
    return !error_.empty() || socket_->state() == QAbstractSocket::UnconnectedState;
  });
  if (done) return std::string();
  // The wait's own end (timeout or stop) comes first, then an over-long reply, then a drop that
  // left no error text, else the socket's error.
  const std::string why = end != WaitEnd::kDone ? WaitFailureText(end)
                          : reader_.Broken()    ? "応答が長すぎます。"_sj
                          : error_.empty()      ? "未接続"_sj
                                                : error_;
  Close();
  return why;
}

}  // namespace moruka
