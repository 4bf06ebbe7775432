// TCP client and server with events: TCP接続 … TCPサーバー接続処理設定.
//
// Sockets are Qt's, so their events come through the one event loop. A
// handler runs at once when the program waits, else it is injected after the
// running step. Each connection's events reach the script in order, one
// handler at a time, with TCP文字列 and TCP送信元 set as it starts; data that
// arrives meanwhile waits in its socket, whose read buffer is capped so a
// flood slows the sender instead of filling memory.
#include <netdb.h>

#include <QHostInfo>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <vector>

#include "base/sjis.h"
#include "core/host_api.h"
#include "net/net_families.h"
#include "net/net_wait.h"
#include "net/socket_errors.h"
#include "platform/encoding.h"

namespace moruka {

namespace {

constexpr qint64 kReadBufferCap = 1 << 20;
constexpr std::size_t kMaxClients = 1024;
constexpr int kNameLookupMs = 2000;
constexpr int kSendLimitMs = 60000;

void SetText(Interp& in, const char* name, std::string value) {
  SetVariable(in, &FindOrCreateVariable(in, name, kTagText), std::move(value), kTagText);
}

// The port: TCPポート when it is 1-65535, else the service TCPサービス名.
bool PortFromVariables(Interp& in, int& port) {
  const Num n = TextToNumber(VariableText(in, "TCPポート"_sj));
  if (n >= 1 && n <= 65535 && n == static_cast<int>(n)) {
    port = static_cast<int>(n);
    return true;
  }
  const std::string service = NativeNameFromSjis(Trim(VariableText(in, "TCPサービス名"_sj)));
  if (service.empty()) return false;
  const servent* found = getservbyname(service.c_str(), "tcp");
  if (!found) return false;
  port = ntohs(static_cast<uint16_t>(found->s_port));
  return true;
}

// A dual-stack socket shows an IPv4 peer as a.b.c.d, not ::ffff:a.b.c.d.
std::string AddressText(const QHostAddress& address) {
  bool v4 = false;
  const quint32 ip = address.toIPv4Address(&v4);
  return (v4 ? QHostAddress(ip) : address).toString().toStdString();
}

// A name is a host name or an address: no space, control character, "<" or ">".
bool PlausibleHost(const std::string& host) {
  for (unsigned char c : host)
    if (c <= 0x20 || c == 0x7f || c == '<' || c == '>') return false;
  return true;
}

// One connection: its socket and its line for TCP送信元 (address "," name,
// the name looked up once, at most 2 s, without blocking).
struct Peer {
  explicit Peer(QTcpSocket* s) : socket(s) { socket->setReadBufferSize(kReadBufferCap); }
  ~Peer() {
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->abort();
    socket->deleteLater();
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  std::string Line() const { return address + "," + name; }
  bool HasData() const { return socket->bytesAvailable() > 0; }
  bool Gone() const { return socket->state() == QAbstractSocket::UnconnectedState && !HasData(); }

  QTcpSocket* socket;
  QObject guard;  // the context of its lookups: they end with the peer
  std::string address, name;
  bool named = false;                                          // the name lookup ended
  bool greeted = false;                                        // the connect handler ran (server side)
  std::shared_ptr<bool> busy = std::make_shared<bool>(false);  // its handler waits or runs
};

class TcpState : public FamilyState {
 public:
  TcpState() {
    deliverTimer_.setSingleShot(true);
    QObject::connect(&deliverTimer_, &QTimer::timeout, [this] { Deliver(); });
  }
  ~TcpState() override {
    peers_.clear();
    client_.reset();
    server_.reset();
  }

  bool CanDeliverEvents() const override {
    if (client_ && !client_->Gone()) return true;
    if (server_ && server_->isListening()) return true;
    for (const auto& p : peers_)
      if (!p->Gone()) return true;
    return false;
  }

  Interp* in = nullptr;
  std::string status;
  Pos clientHandler, serverHandler, connectHandler;

  // The client, made new by TCP接続; null after TCP切断.
  Peer* Client() const { return client_.get(); }
  Peer& NewClient() {
    client_ = std::make_unique<Peer>(new QTcpSocket);
    Peer& p = *client_;
    QTcpSocket* s = p.socket;
    QObject::connect(s, &QTcpSocket::connected, &p.guard, [this, &p] {
      status = "接続中"_sj;
      LookUpName(p);
    });
    QObject::connect(s, &QTcpSocket::disconnected, &p.guard, [this] {
      status = "未接続"_sj;
      Schedule();
    });
    QObject::connect(s, &QTcpSocket::errorOccurred, &p.guard, [this](QAbstractSocket::SocketError e) {
      // An orderly close is no error: disconnected says 未接続.
      if (e != QAbstractSocket::RemoteHostClosedError) status = SocketErrorText(e);
      Schedule();
    });
    QObject::connect(s, &QTcpSocket::readyRead, &p.guard, [this] { Schedule(); });
    return p;
  }
  void DropClient() { client_.reset(); }

  QTcpServer* Server() const { return server_.get(); }
  // Listens on every address (IPv4 and IPv6); false with the error.
  bool Listen(int port, QAbstractSocket::SocketError& error) {
    CloseServer();
    server_ = std::make_unique<QTcpServer>();
    QObject::connect(server_.get(), &QTcpServer::newConnection, [this] { Accept(); });
    if (server_->listen(QHostAddress::Any, static_cast<quint16>(port))) return true;
    error = server_->serverError();
    server_.reset();
    return false;
  }
  void CloseServer() {
    peers_.clear();
    server_.reset();
  }
  const std::vector<std::unique_ptr<Peer>>& Peers() const { return peers_; }
  void DropPeer(const Peer& p) {
    for (auto it = peers_.begin(); it != peers_.end(); ++it)
      if (it->get() == &p) {
        peers_.erase(it);
        break;
      }
    if (server_ && server_->isListening() && peers_.size() < kMaxClients) server_->resumeAccepting();
  }

  // Events go to the script from the event loop, never inside a step.
  void Schedule() {
    if (!deliverTimer_.isActive()) deliverTimer_.start(0);
  }

 private:
  void Accept() {
    while (server_->hasPendingConnections() && peers_.size() < kMaxClients) {
      QTcpSocket* s = server_->nextPendingConnection();
      s->setParent(nullptr);  // the peer owns it, not the server
      peers_.push_back(std::make_unique<Peer>(s));
      Peer& p = *peers_.back();
      QObject::connect(s, &QTcpSocket::readyRead, &p.guard, [this] { Schedule(); });
      QObject::connect(s, &QTcpSocket::disconnected, &p.guard, [this] { Schedule(); });
      QObject::connect(s, &QTcpSocket::errorOccurred, &p.guard, [this](QAbstractSocket::SocketError e) {
        if (e != QAbstractSocket::RemoteHostClosedError) status = SocketErrorText(e);
        Schedule();
      });
      LookUpName(p);
    }
    if (peers_.size() >= kMaxClients) server_->pauseAccepting();
  }

  void LookUpName(Peer& p) {
    p.address = AddressText(p.socket->peerAddress());
    auto* limit = new QTimer(&p.guard);
    limit->setSingleShot(true);
    const int id = QHostInfo::lookupHost(QString::fromStdString(p.address), &p.guard, [this, &p](const QHostInfo& h) {
      const std::string name = h.error() == QHostInfo::NoError ? h.hostName().toStdString() : std::string();
      Named(p, name == p.address ? std::string() : name);
    });
    QObject::connect(limit, &QTimer::timeout, &p.guard, [this, &p, id] {
      QHostInfo::abortHostLookup(id);
      Named(p, std::string());
    });
    limit->start(kNameLookupMs);
  }
  void Named(Peer& p, const std::string& name) {
    if (p.named) return;
    p.name = SjisFromUtf8(name);
    p.named = true;
    Schedule();
  }

  // Hands what has arrived to the script: each connection's events in
  // order, one handler at a time; later data waits in its socket.
  void Deliver() {
    if (delivering_ || !in) return;
    // A busy loop only repaints: events wait for a word that lets them run.
    if (BusyPumping(*in)) {
      deliverTimer_.start(10);
      return;
    }
    delivering_ = true;
    try {
      while (!StopRequested(*in) && DeliverOne()) {
      }
    } catch (...) {
      // The run loop reports script errors; nothing may reach Qt.
    }
    delivering_ = false;
  }

  // One event: a server connection's greeting or data, or the client's
  // data. False when nothing waits.
  bool DeliverOne() {
    for (const auto& p : peers_) {
      if (!p->named || p->greeted || *p->busy) continue;
      p->greeted = true;
      Hand(*p, connectHandler, false);
      return true;
    }
    for (const auto& p : peers_) {
      if (!p->greeted || *p->busy || !p->HasData()) continue;
      Hand(*p, serverHandler, true);
      return true;
    }
    for (const auto& p : peers_)
      if (p->greeted && !*p->busy && p->Gone()) {
        DropPeer(*p);
        return true;
      }
    if (client_ && client_->named && !*client_->busy && client_->HasData()) {
      Hand(*client_, clientHandler, true);
      return true;
    }
    return false;
  }

  // Runs `handler` for the peer with TCP送信元 (and, with `data`, TCP文字列:
  // what the socket holds now) set as it starts.
  void Hand(Peer& p, const Pos& handler, bool data) {
    std::string text;
    if (data) {
      const QByteArray got = p.socket->readAll();
      text.assign(got.constData(), static_cast<std::size_t>(got.size()));
    }
    Interp* run = in;
    auto start = [run, text = std::move(text), line = p.Line(), data] {
      if (data) SetText(*run, "TCP文字列"_sj, text);
      SetText(*run, "TCP送信元"_sj, line);
    };
    if (handler.none()) {
      if (data) start();
      return;
    }
    *p.busy = true;
    std::weak_ptr<bool> busy = p.busy;
    std::weak_ptr<char> alive = alive_;
    RunHandler(*in, handler, {std::move(start), [this, busy, alive] {
                                if (auto b = busy.lock()) *b = false;
                                if (alive.lock()) Schedule();
                              }});
  }

  std::unique_ptr<Peer> client_;
  std::unique_ptr<QTcpServer> server_;
  std::vector<std::unique_ptr<Peer>> peers_;
  QTimer deliverTimer_;
  bool delivering_ = false;
  std::shared_ptr<char> alive_ = std::make_shared<char>();  // hooks of handlers check it
};

TcpState& TcpOf(Interp& in) {
  PrepareSockets(in);
  TcpState& s = State<TcpState>(in);
  s.in = &in;
  return s;
}

// Writes the bytes and waits, letting events run, until the kernel has them.
// Empty, or why it failed.
std::string SendAll(Interp& in, TcpState& s, QTcpSocket* socket, const std::string& bytes) {
  QPointer<QTcpSocket> alive(socket);
  if (socket->state() != QAbstractSocket::ConnectedState) return "未接続"_sj;
  if (socket->write(bytes.data(), static_cast<qint64>(bytes.size())) < 0) return s.status;
  NetWait wait(in, std::min(kSendLimitMs, SilenceLimitMs()));
  const WaitEnd end = wait.Until(
      [&] { return !alive || alive->bytesToWrite() == 0 || alive->state() != QAbstractSocket::ConnectedState; });
  if (end != WaitEnd::kDone) return WaitFailureText(end);
  if (!alive || alive->bytesToWrite() > 0) return s.status.empty() ? "未接続"_sj : s.status;
  return std::string();
}

// ---- the client ----

// TCP接続 (?へ)
void Connect(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string host = Trim(a.Text(0));
  if (host.empty()) RaiseError("\"%s\"命令の引数に誤りがあります。接続先が設定されていません"_sj, {a.WordName()});
  auto fail = [&](const std::string& why) {
    RaiseError("TCP/IPのエラー。サーバー\"%s\"へ接続できませんでした。%s"_sj, {host, why});
  };
  TcpState& s = TcpOf(in);
  int port = 0;
  if (!PortFromVariables(in, port)) fail("ポート番号が不正です。"_sj);
  s.DropClient();
  if (!PlausibleHost(host)) {
    s.status = SocketErrorText(QAbstractSocket::HostNotFoundError);
    fail(s.status);
  }
  Peer& client = s.NewClient();
  s.status = "接続準備中"_sj;
  client.socket->connectToHost(QString::fromStdString(NativeNameFromSjis(host)), static_cast<quint16>(port));
  NetWait wait(in, ConnectLimitMs());
  const WaitEnd end = wait.Until([&] { return s.status != "接続準備中"_sj; });
  if (end != WaitEnd::kDone) {
    s.DropClient();
    s.status = end == WaitEnd::kTimedOut ? "タイムアップ"_sj : WaitFailureText(end);
    fail(s.status);
  }
  if (s.status != "接続中"_sj) {
    s.DropClient();
    fail(s.status);
  }
}

// TCP切断
void Disconnect(Interp& in, THashNode&) {
  TcpState& s = TcpOf(in);
  if (Peer* client = s.Client()) {
    QPointer<QTcpSocket> socket(client->socket);
    socket->disconnectFromHost();
    NetWait wait(in, ConnectLimitMs());
    wait.Until([&] { return !socket || socket->state() == QAbstractSocket::UnconnectedState; });
  }
  s.DropClient();
  s.status = "切断"_sj;
}

// TCP接続状態
void ConnectionStatus(Interp& in, THashNode&) { SetResultText(in, TcpOf(in).status); }

// TCP送信 (?を)
void Send(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string text = a.Text(0);
  TcpState& s = TcpOf(in);
  const std::string why = s.Client() ? SendAll(in, s, s.Client()->socket, text) : "未接続"_sj;
  if (!why.empty()) RaiseError("サーバーへの送信に失敗。"_sj + why);
}

// TCP受信処理設定, TCPサーバー受信処理設定, TCPサーバー接続処理設定 (?に)
template <Pos TcpState::*handler>
void SetHandler(Interp& in, THashNode& word) {
  Args a(in, word);
  const Pos label = HandlerLabel(in, a.Raw(0));
  TcpOf(in).*handler = label;
}

// ---- the server ----

// TCPサーバー起動
void StartServer(Interp& in, THashNode&) {
  TcpState& s = TcpOf(in);
  s.status = "起動準備中"_sj;
  int port = 0;
  if (!PortFromVariables(in, port))
    RaiseError(std::string("TCP/IPサーバーの起動に失敗。"_sj) + "ポート番号が不正です。"_sj);
  s.serverHandler = Pos();
  QAbstractSocket::SocketError error{};
  if (!s.Listen(port, error)) RaiseError("TCP/IPサーバーの起動に失敗。"_sj + SocketErrorText(error));
  s.status = "起動中"_sj;
}

// TCPサーバー終了
void StopServer(Interp& in, THashNode&) {
  TcpState& s = TcpOf(in);
  s.CloseServer();
  s.status = "停止中"_sj;
}

// TCPサーバー接続先列挙
void ListClients(Interp& in, THashNode&) {
  std::string lines;
  for (const auto& p : TcpOf(in).Peers()) lines += p->Line() + "\r\n";
  SetResultText(in, lines);
}

// The first connection whose address is `client`, or whose name is, ignoring case.
Peer* FindPeer(TcpState& s, const std::string& client) {
  for (const auto& p : s.Peers())
    if (Trim(p->address) == client || AsciiUpper(Trim(p->name)) == AsciiUpper(client)) return p.get();
  return nullptr;
}

// The client argument of the server words, checked.
Peer* ServerPeer(TcpState& s, const std::string& client, const std::string& emptyMessage) {
  if (client.empty()) RaiseError(emptyMessage);
  if (!s.Server() || !s.Server()->isListening()) RaiseError("TCP/IPのエラー。サーバーがアクティブではありません。"_sj);
  return FindPeer(s, client);
}

// TCPサーバーから送信 (?へ, ?を)
void ServerSend(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string client = Trim(a.Text(0));
  const std::string text = a.Text(1);
  TcpState& s = TcpOf(in);
  Peer* p = ServerPeer(s, client, "TCP/IPのエラー。相手先が設定されていません"_sj);
  if (!p) return;
  const std::string why = SendAll(in, s, p->socket, text);
  if (!why.empty()) RaiseError("TCP/IPのエラー。"_sj + why);
}

// TCPサーバーから切断 (?を)
void ServerDisconnect(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string client = Trim(a.Text(0));
  TcpState& s = TcpOf(in);
  const std::string empty = "\""_sj + a.WordName() + "\"命令の引数に誤りがあります。相手先が設定されていません"_sj;
  if (Peer* p = ServerPeer(s, client, empty)) s.DropPeer(*p);
}

const WordDef kWords[] = {
    {"TCP接続"_sj, Connect},
    {"TCP切断"_sj, Disconnect},
    {"TCP接続状態"_sj, ConnectionStatus},
    {"TCP送信"_sj, Send},
    {"TCP受信処理設定"_sj, SetHandler<&TcpState::clientHandler>},
    {"TCPサーバー起動"_sj, StartServer},
    {"TCPサーバー終了"_sj, StopServer},
    {"TCPサーバー接続先列挙"_sj, ListClients},
    {"TCPサーバーから送信"_sj, ServerSend},
    {"TCPサーバーから切断"_sj, ServerDisconnect},
    {"TCPサーバー受信処理設定"_sj, SetHandler<&TcpState::serverHandler>},
    {"TCPサーバー接続処理設定"_sj, SetHandler<&TcpState::connectHandler>},
};

}  // namespace

const WordFamily kTcpFamily{"tcp", kWords, kNoState, kActsOutside};

}  // namespace moruka
