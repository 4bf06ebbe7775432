// The DDE transport on Qt's local sockets.
#include "net/dde_transport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <chrono>
#include <deque>
#include <list>
#include <vector>

#include "base/sjis.h"
#include "core/host_api.h"
#include "net/dde_frame.h"
#include "net/net_wait.h"
#include "platform/encoding.h"
#include "platform/paths.h"

namespace moruka {

namespace {

// kLinkLimitMs is the whole budget of one send, over every socket tried and every pause.
constexpr int kLinkLimitMs = 10000;
constexpr int kIdleConnectionMs = 10000;
constexpr std::size_t kMaxConnections = 64;
constexpr qint64 kReadChunk = 64 * 1024;

// 10 s, or MORUKA_NET_TIMEOUT (for tests).
int LinkLimitMs() { return std::getenv("MORUKA_NET_TIMEOUT") ? ConnectLimitMs() : kLinkLimitMs; }

// Keys are stored and looked up upper-cased, which makes topics match ignoring ASCII case.
std::string TopicKey(const std::string& topic) { return AsciiUpper(topic); }

// The run's service: the program's file name without folder and extension.
std::string RunService(Interp& in) {
  const std::string service = dde::ServiceOfProgram(NativePath(ExecutablePath(in)));
  // A program name that cannot name a socket falls back to "moruka".
  return dde::IsServiceName(service) ? service : std::string("moruka");
}

}  // namespace

// One listening socket, its connections and the commands not yet handed on.
class DdeListener {
 public:
  explicit DdeListener(Interp& in) : in_(in) {
    // Single-shot, started by Answer when a command is queued and by Deliver again while the run
    // is busy.
    deliver_.setSingleShot(true);
    QObject::connect(&deliver_, &QTimer::timeout, [this] { Deliver(); });
  }
  ~DdeListener() {
    // Clearing conns_ first aborts every client socket before the server closes.
    conns_.clear();
    if (server_) server_->close();  // removes the socket file
  }

  bool Listen(std::string& why) {
    // A second call keeps the socket already listening.
    if (server_) return true;
    PrepareSockets(in_);
    const std::string folder = dde::SocketFolder(why);
    if (folder.empty()) return false;
    const std::string service = RunService(in_);
    for (const std::string& name : {service, service + "-" + std::to_string(getpid())}) {
      const std::string path = folder + "/" + name;
      // The pid-suffixed name is the longer one, so once a path is too long no later name can fit.
      if (path.size() > dde::kMaxSocketPath) break;
      const dde::Probe p = dde::ProbeSocket(path);
      // Live or foreign sockets are left as they are. A stale one is removed so its name can be
      // listened on.
      if (p == dde::Probe::kLive || p == dde::Probe::kForeign) continue;
      if (p == dde::Probe::kStale) unlink(path.c_str());
      auto server = std::make_unique<QLocalServer>();
      if (!server->listen(QString::fromStdString(path))) continue;
      // Only the owner may connect, on top of the 0700 folder.
      chmod(path.c_str(), 0600);
      QObject::connect(server.get(), &QLocalServer::newConnection, [this] { Accept(); });
      server_ = std::move(server);
      return true;
    }
    why = "no free socket for " + service;
    return false;
  }

  // Pairs of upper-cased key and handler, appended by DdeTopics::Add and searched in order.
  // Duplicate keys are kept.
  std::vector<std::pair<std::string, std::function<void(const std::string&)>>> topics;

 private:
  // Kept in a std::list so each Conn's address stays fixed for the lambdas that capture it.
  // `guard` is those lambdas' context object, so destroying the Conn also cuts them off, the idle
  // timer included.
  struct Conn {
    explicit Conn(QLocalSocket* s) : socket(s) {}
    ~Conn() {
      // Signals are cut first, so the disconnect that abort causes cannot call Drop on a Conn
      // being destroyed.
      QObject::disconnect(socket, nullptr, nullptr, nullptr);
      socket->abort();
      // Deferred, because this may run inside one of the socket's own signals.
      socket->deleteLater();
    }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;
    QLocalSocket* socket;
    QObject guard;
    dde::FrameReader reader;
    std::vector<std::string> frames;
    bool answered = false;
  };

  void Accept() {
    while (server_->hasPendingConnections()) {
      QLocalSocket* s = server_->nextPendingConnection();
      s->setParent(nullptr);
      // Past the limit, a new connection is closed at once.
      if (conns_.size() >= kMaxConnections) {
        delete s;
        continue;
      }
      conns_.emplace_back(s);
      Conn& c = conns_.back();
      QObject::connect(s, &QLocalSocket::readyRead, &c.guard, [this, &c] { Read(c); });
      QObject::connect(s, &QLocalSocket::disconnected, &c.guard, [this, &c] { Drop(c); });
      // A client that says nothing is not kept.
      QTimer::singleShot(kIdleConnectionMs, &c.guard, [this, &c] { Drop(c); });
      // Bytes that arrived before the connections were made are read now.
      Read(c);
    }
  }

  // Matches by address, so a second Drop of the same Conn, say from both the timer and a
  // disconnect, finds nothing and does nothing.
  void Drop(Conn& c) {
    for (auto it = conns_.begin(); it != conns_.end(); ++it)
      if (&*it == &c) {
        conns_.erase(it);
        return;
      }
  }

  // Reads a request (the topic, then the command) and answers it.
  void Read(Conn& c) {
    // Reads until the answer is sent or the socket runs dry, kReadChunk bytes at a time.
    while (!c.answered && c.socket->bytesAvailable() > 0) {
      const QByteArray got = c.socket->read(kReadChunk);
      c.reader.Feed(std::string_view(got.constData(), static_cast<std::size_t>(got.size())));
      std::string frame;
      dde::FrameReader::Result r;
      // At most two frames are taken; bytes after them stay in the reader unused.
      while (c.frames.size() < 2 && (r = c.reader.Next(frame)) == dde::FrameReader::Result::kFrame)
        c.frames.push_back(std::move(frame));
      if (c.reader.Broken() || (!c.frames.empty() && c.frames[0].size() > dde::kMaxTopic)) {
        // The Conn is destroyed here, so the method must return without touching c.
        Drop(c);
        return;
      }
      if (c.frames.size() == 2) {
        Answer(c);
        return;
      }
    }
  }

  void Answer(Conn& c) {
    c.answered = true;
    const std::string key = TopicKey(c.frames[0]);
    bool served = false;
    // Served when any topic has this key; a command for an unknown topic is answered "0" and
    // dropped.
    for (const auto& t : topics) served |= t.first == key;
    if (served) {
      waiting_.emplace_back(key, std::move(c.frames[1]));
      // A timer already pending is left as it is, so queued commands keep their order.
      if (!deliver_.isActive()) deliver_.start(0);
    }
    // The answer frame is always five bytes: four of length and one of payload.
    c.socket->write(dde::EncodeFrame(served ? "1" : "0").c_str(), 5);
    // Last: the connection may end (and be dropped) at once.
    c.socket->disconnectFromServer();
  }

  // Hands the commands on in order, from the event loop, never inside a
  // busy step's repaint.
  void Deliver() {
    // A handler that lets events run may fire the timer again. That nested call returns at once,
    // and the outer loop carries on with the queue.
    if (delivering_) return;
    if (BusyPumping(in_)) {
      // While the run is busy the delivery is retried every 10 ms.
      deliver_.start(10);
      return;
    }
    delivering_ = true;
    // On a stop request, the commands not yet handed on stay queued.
    while (!waiting_.empty() && !StopRequested(in_)) {
      const auto [key, command] = waiting_.front();
      waiting_.pop_front();
      // A copy: the handler may add topics.
      std::function<void(const std::string&)> handler;
      for (const auto& t : topics)
        if (t.first == key) handler = t.second;
      try {
        if (handler) handler(command);
      } catch (...) {
        // The run reports script errors itself; nothing may reach Qt.
      }
    }
    delivering_ = false;
  }

  Interp& in_;
  std::unique_ptr<QLocalServer> server_;
  std::list<Conn> conns_;
  std::deque<std::pair<std::string, std::string>> waiting_;
  QTimer deliver_;
  bool delivering_ = false;
};

// Each DdeTopics owns its own listener, so the listener's socket lives as long as the DdeTopics
// does.
DdeTopics::DdeTopics(Interp& in) : listener_(std::make_unique<DdeListener>(in)) {}
DdeTopics::~DdeTopics() = default;

bool DdeTopics::Listen(std::string& why) { return listener_->Listen(why); }

bool DdeTopics::Serves(const std::string& topic) const {
  const std::string key = TopicKey(topic);
  for (const auto& t : listener_->topics)
    if (t.first == key) return true;
  return false;
}

void DdeTopics::Add(const std::string& topic, std::function<void(const std::string&)> handler) {
  // Adding a topic already served keeps both entries; Deliver then uses the later handler.
  listener_->topics.emplace_back(TopicKey(topic), std::move(handler));
}

std::size_t DdeTopics::Count() const { return listener_->topics.size(); }

namespace {

enum class AskEnd { kYes, kNo, kNoServer, kNoAnswer };

// One request to one socket, events running while it waits.
AskEnd Ask(Interp& in, const std::string& path, const std::string& request, int limitMs) {
  // The socket goes first: its end may still signal into these.
  dde::FrameReader reader(16);
  // Answers are one byte, so a reader limited to 16 bytes breaks on anything larger.
  std::string answer;
  bool got = false, connected = false, failed = false;
  QLocalSocket s;
  // The request is written only once the connection is made.
  QObject::connect(&s, &QLocalSocket::connected, [&] {
    connected = true;
    s.write(request.data(), static_cast<qint64>(request.size()));
  });
  QObject::connect(&s, &QLocalSocket::readyRead, [&] {
    const QByteArray bytes = s.readAll();
    reader.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // got becomes true with the first complete frame.
    got = reader.Next(answer) == dde::FrameReader::Result::kFrame;
    failed = reader.Broken();
  });
  // An error or a disconnect both end the wait below.
  QObject::connect(&s, &QLocalSocket::errorOccurred, [&] { failed = true; });
  QObject::connect(&s, &QLocalSocket::disconnected, [&] { failed = true; });
  s.connectToServer(QString::fromStdString(path));
  NetWait wait(in, limitMs);
  const WaitEnd end = wait.Until([&] { return got || failed; });
  // Any frame other than "1" counts as a refusal.
  if (got) return answer == "1" ? AskEnd::kYes : AskEnd::kNo;
  // Never connected means no server there, so the sender moves on to the next socket.
  if (!connected) return AskEnd::kNoServer;
  // A connection that ended or failed without answering counts as a refusal; any other wait end,
  // time up or a stop, is kNoAnswer.
  return end == WaitEnd::kDone ? AskEnd::kNo : AskEnd::kNoAnswer;
}

}  // namespace

DdeSendEnd DdeSend(Interp& in, const std::string& service, const std::string& topic, const std::string& command,
                   const std::function<void()>& startServer) {
  // The service is trimmed and turned from CP932 into a native file name before it names a socket.
  const std::string name = NativeNameFromSjis(Trim(service));
  // Commands of kMaxFrame bytes or more are refused before anything is sent.
  if (!dde::IsServiceName(name) || command.size() > dde::kMaxFrame - 1) return DdeSendEnd::kNoLink;
  PrepareSockets(in);
  std::string why;
  const std::string folder = dde::SocketFolder(why);
  if (folder.empty()) return DdeSendEnd::kNoLink;
  // Both frames go out in one write: the trimmed topic, then the command.
  const std::string request = dde::EncodeFrame(Trim(topic)) + dde::EncodeFrame(command);
  const auto start = std::chrono::steady_clock::now();
  const int limit = LinkLimitMs();
  // The milliseconds left of the budget, at least 1, so each wait always gets a positive limit.
  auto left = [&] {
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return std::max(1, limit - static_cast<int>(spent.count()));
  };
  bool started = false;
  for (;;) {
    bool answered = false;
    // The folder is listed again each round, so a server started meanwhile is found.
    for (const std::string& path : dde::ServiceSockets(folder, name)) {
      if (path.size() > dde::kMaxSocketPath) continue;
      switch (Ask(in, path, request, left())) {
        case AskEnd::kYes:
          return DdeSendEnd::kTaken;
        case AskEnd::kNoAnswer:
          // A server that connected but never answered ends the send; no other socket is tried.
          return DdeSendEnd::kNoAnswer;
        case AskEnd::kNo:
          answered = true;
          break;
        case AskEnd::kNoServer:
          break;
      }
      if (StopRequested(in)) return DdeSendEnd::kNoLink;
    }
    // A refusal shows a server is running, so no server is started and nothing is retried.
    if (answered || !startServer) return DdeSendEnd::kNoLink;
    if (!started) {
      started = true;
      // Called once. Later rounds only pause and retry until the budget is spent; with a 10000 ms
      // limit that is about a hundred pauses of 100 ms.
      startServer();
    } else if (left() <= 1) {
      return DdeSendEnd::kNoLink;
    }
    // Let the server start.
    NetWait pause(in, std::min(100, left()));
    // The pause always runs to its time limit; only a stop request ends the send here.
    if (pause.Until([] { return false; }) == WaitEnd::kStopped) return DdeSendEnd::kNoLink;
  }
}

namespace {

class Serving : public DdeServing {
 public:
  // Owning the DdeTopics ties the listener, and its socket, to the returned object's lifetime.
  explicit Serving(Interp& in) : topics(in) {}
  DdeTopics topics;
};

class QtDdeEndpoint : public DdeEndpoint {
 public:
  std::unique_ptr<DdeServing> ServeTopic(Interp& in, const std::string& topic,
                                         std::function<void(const std::string&)> onCommand) override {
    PrepareSockets(in);  // the listener's timer needs the event loop
    auto s = std::make_unique<Serving>(in);
    std::string why;
    // nullptr when no socket name can be listened on.
    if (!s->topics.Listen(why)) return nullptr;
    s->topics.Add(topic, std::move(onCommand));
    return s;
  }
  bool Send(Interp& in, const std::string& service, const std::string& topic, const std::string& command) override {
    try {
      // No startServer is passed, so a missing service is never started from here.
      return DdeSend(in, service, topic, command, nullptr) == DdeSendEnd::kTaken;
    } catch (...) {
      return false;
    }
  }
};

}  // namespace

DdeEndpoint& DdeTransport() {
  // One endpoint for the whole process, built on first use.
  static QtDdeEndpoint endpoint;
  return endpoint;
}

}  // namespace moruka
