// The FTP words: one client per run on the line-protocol conversation.
//
// Data connections are passive (EPSV, else PASV, whose address is ignored:
// data goes to the server the conversation is with) or active (EPRT, else
// PORT; a connection is taken only from the server's address). Transfers
// are binary (TYPE I) until FTP転送モード asks for ASCII; either way the
// bytes are stored as they come. A transfer succeeds only on its 226 or
// 250. With UTF8 in the server's features names go out as UTF-8, else as
// CP932 bytes. Downloads stream into a temporary file beside the target,
// which appears whole and never over an existing file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

#include "base/sjis.h"
#include "net/ftp_text.h"
#include "net/line_session.h"
#include "net/net_families.h"
#include "net/net_wait.h"
#include "packaging/security.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "words/files/file_paths.h"
#include "words/text/wildcard.h"

namespace moruka {

namespace {

constexpr qint64 kChunk = 64 * 1024;

class FtpClient : public FamilyState {
 public:
  explicit FtpClient(Interp& in) : session(in) {}
  LineSession session;
  bool loggedIn = false;
  bool passive = false;
  bool utf8 = false;
  bool binary = true;    // what the script asked for
  std::string typeSent;  // what the server was last told
};

FtpClient& Client(Interp& in) { return State<FtpClient>(in); }

bool Connected(FtpClient& f) { return f.loggedIn && f.session.Connected(); }

FtpClient& Require(Interp& in) {
  FtpClient& f = Client(in);
  if (!Connected(f)) RaiseError("FTPで接続が確立されていません。"_sj);
  return f;
}

// A name as the server takes it, and back.
std::string Wire(const FtpClient& f, const std::string& sjis) { return f.utf8 ? Utf8FromSjis(sjis) : sjis; }
std::string FromWire(const FtpClient& f, const std::string& bytes) { return f.utf8 ? SjisFromUtf8(bytes) : bytes; }

// A command and its reply; empty when the reply's code is one of `want`,
// else the reply's last line (or why the conversation failed).
std::string Step(FtpClient& f, const std::string& command, std::initializer_list<int> want,
                 std::vector<std::string>* lines = nullptr) {
  std::string why = command.empty() ? std::string() : f.session.Send(command);
  std::vector<std::string> reply;
  if (why.empty()) why = f.session.ReadReply(reply);
  if (!why.empty()) return why;
  if (lines) *lines = reply;
  const int code = ReplyCode(reply.back());
  for (int w : want)
    if (code == w) return std::string();
  return reply.back();
}

// ---- data connections ----

// Where a transfer's bytes go (download) or come from (upload).
struct DataEnds {
  std::function<bool(std::string_view)> sink;      // false stops the transfer
  std::function<bool(std::string& chunk)> source;  // an empty chunk ends; false on a read error
  std::function<void(qint64)> moved;               // bytes so far, for the progress bar
};

class DataConnection {
 public:
  explicit DataConnection(FtpClient& f) : f_(f) {}
  ~DataConnection() {
    if (socket_) {
      QObject::disconnect(socket_, nullptr, nullptr, nullptr);
      socket_->abort();
      socket_->deleteLater();
    }
  }
  DataConnection(const DataConnection&) = delete;
  DataConnection& operator=(const DataConnection&) = delete;

  // Before the command: the passive connection, or the active listener.
  std::string Prepare() { return f_.passive ? ConnectPassive() : Listen(); }
  // After the command's 1xx reply: the active connection from the server.
  std::string Accept();
  std::string Receive(const DataEnds& ends);
  std::string Send(const DataEnds& ends);

 private:
  std::string ConnectPassive();
  std::string Listen();
  std::string Wait(const std::function<bool()>& ready, bool connecting) {
    return f_.session.Await(ready, connecting, [this] { return moved_; });
  }

  FtpClient& f_;
  QTcpSocket* socket_ = nullptr;
  std::unique_ptr<QTcpServer> listener_;
  qint64 moved_ = 0;
};

std::string DataConnection::ConnectPassive() {
  std::vector<std::string> reply;
  int port = 0;
  if (Step(f_, "EPSV", {229}, &reply).empty()) port = PassivePort(reply.back());
  if (!port && !f_.session.Stopped() && f_.session.Connected() && Step(f_, "PASV", {227}, &reply).empty())
    port = PassivePort(reply.back());
  if (!port) return "データ接続に失敗"_sj;
  socket_ = new QTcpSocket();
  socket_->setReadBufferSize(kChunk * 4);
  socket_->connectToHost(f_.session.PeerAddress(), static_cast<quint16>(port));
  // Ends connected, or refused (back to unconnected) without waiting out the limit.
  const std::string why = Wait(
      [this] {
        const auto state = socket_->state();
        return state == QAbstractSocket::ConnectedState || state == QAbstractSocket::UnconnectedState;
      },
      true);
  if (!why.empty()) return why;
  return socket_->state() == QAbstractSocket::ConnectedState ? std::string() : "データ接続に失敗"_sj;
}

std::string DataConnection::Listen() {
  const QHostAddress local = f_.session.LocalAddress();
  listener_ = std::make_unique<QTcpServer>();
  if (!listener_->listen(local, 0)) return "データ接続に失敗"_sj;
  const int port = listener_->serverPort();
  bool v4 = false;
  const quint32 ip = local.toIPv4Address(&v4);
  const std::string address = (v4 ? QHostAddress(ip) : local).toString().toStdString();
  if (Step(f_, "EPRT " + EprtArgument(address, !v4, port), {200}).empty()) return std::string();
  if (!v4 || f_.session.Stopped() || !f_.session.Connected()) return "データ接続に失敗"_sj;
  return Step(f_, "PORT " + PortArgument(address, port), {200});
}

std::string DataConnection::Accept() {
  if (socket_) return std::string();
  const QHostAddress server = f_.session.PeerAddress();
  const std::string why = Wait(
      [&] {
        while (listener_->hasPendingConnections()) {
          QTcpSocket* s = listener_->nextPendingConnection();
          // Data from anyone but the server is refused.
          if (s->peerAddress().isEqual(server, QHostAddress::ConvertV4MappedToIPv4)) {
            socket_ = s;
            socket_->setParent(nullptr);
            socket_->setReadBufferSize(kChunk * 4);
            return true;
          }
          s->abort();
          s->deleteLater();
        }
        return false;
      },
      true);
  listener_.reset();
  return why;
}

std::string DataConnection::Receive(const DataEnds& ends) {
  bool sinkFailed = false;
  const std::string why = Wait(
      [&] {
        while (socket_->bytesAvailable() > 0) {
          const QByteArray got = socket_->read(kChunk);
          moved_ += got.size();
          if (!ends.sink(std::string_view(got.constData(), static_cast<std::size_t>(got.size())))) {
            sinkFailed = true;
            return true;
          }
          if (ends.moved) ends.moved(moved_);
        }
        return socket_->state() == QAbstractSocket::UnconnectedState;
      },
      false);
  return sinkFailed ? "書き込みに失敗"_sj : why;
}

std::string DataConnection::Send(const DataEnds& ends) {
  std::string chunk;
  for (;;) {
    chunk.clear();
    if (!ends.source(chunk)) return "読み込みに失敗"_sj;
    if (chunk.empty()) break;
    socket_->write(chunk.data(), static_cast<qint64>(chunk.size()));
    moved_ += static_cast<qint64>(chunk.size());
    const std::string why =
        Wait([this] { return socket_->bytesToWrite() < kChunk || socket_->state() != QAbstractSocket::ConnectedState; },
             false);
    if (!why.empty()) return why;
    if (socket_->state() != QAbstractSocket::ConnectedState) return "データ接続が切れました。"_sj;
    if (ends.moved) ends.moved(moved_);
  }
  socket_->disconnectFromHost();
  return Wait([this] { return socket_->state() == QAbstractSocket::UnconnectedState; }, false);
}

// One transfer: TYPE when it changed, the data connection, the command,
// the bytes, and the final 226 or 250.
std::string Transfer(FtpClient& f, const std::string& command, const DataEnds& ends) {
  const std::string type = f.binary ? "I" : "A";
  std::string why;
  if (f.typeSent != type) {
    why = Step(f, "TYPE " + type, {200});
    if (!why.empty()) return why;
    f.typeSent = type;
  }
  DataConnection data(f);
  why = data.Prepare();
  if (why.empty()) why = Step(f, command, {125, 150});
  if (!why.empty()) return why;
  why = data.Accept();
  if (!why.empty()) {
    // The server's answer to a connection it never made may come any time:
    // the conversation is out of step, so it ends.
    f.session.Close();
    return why;
  }
  why = ends.sink ? data.Receive(ends) : data.Send(ends);
  // The server's word on the transfer, unless the conversation is gone.
  if (!f.session.Connected()) return why.empty() ? "未接続"_sj : why;
  const std::string verdict = Step(f, "", {226, 250});
  return why.empty() ? verdict : why;
}

// A listing's bytes (LIST or NLST), as CP932 lines; false on any failure.
bool Listing(FtpClient& f, const std::string& command, std::vector<std::string>& lines) {
  std::string bytes;
  DataEnds ends;
  ends.sink = [&bytes](std::string_view got) {
    bytes.append(got);
    return bytes.size() <= 64u * 1024 * 1024;
  };
  if (!Transfer(f, command, ends).empty()) return false;
  for (const std::string& line : ListingLines(bytes)) lines.push_back(FromWire(f, line));
  return true;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : "\r\n") + line;
  return out;
}

// A command with an argument and its progress window; raises `failure`
// (its "%s" the argument) when the reply is not one of `want`.
void Simple(Interp& in, const std::string& verb, const std::string& arg, std::initializer_list<int> want,
            const std::string& progressText, const std::string& failure, bool withReason = false) {
  FtpClient& f = Require(in);
  NetProgress progress(in, progressText, [&f] { f.session.Stop(); });
  const std::string why = Step(f, arg.empty() ? verb : verb + " " + Wire(f, arg), want);
  if (why.empty()) return;
  RaiseError(failure + (withReason ? why : std::string()), {arg});
}

// ---- the words ----

DataEnds FileSource(int fd);

void Disconnect(FtpClient& f) {
  if (f.session.Connected()) Step(f, "QUIT", {221});
  f.session.Close();
  f.loggedIn = false;
  f.typeSent.clear();
}

void Connect(Interp& in, THashNode&) {
  FtpClient& f = Client(in);
  Disconnect(f);
  f.passive = AsciiUpper(Trim(VariableText(in, "FTP接続方式"_sj))) == "PASV";
  f.utf8 = false;
  std::string why = f.session.Connect(Trim(VariableText(in, "FTPホスト"_sj)), 21);
  std::vector<std::string> reply;
  if (why.empty()) why = Step(f, "", {220});
  if (why.empty()) {
    why = Step(f, "USER " + Trim(VariableText(in, "FTPユーザーID"_sj)), {230, 331});
    if (why.empty() && f.session.Connected())
      why = Step(f, "PASS " + Trim(VariableText(in, "FTPパスワード"_sj)), {230, 202});
  }
  // A server that lists UTF8 takes UTF-8 names, whatever it answers to OPTS.
  if (why.empty() && Step(f, "FEAT", {211}, &reply).empty()) {
    for (const std::string& line : reply) f.utf8 = f.utf8 || AsciiUpper(Trim(line)) == "UTF8";
    if (f.utf8) Step(f, "OPTS UTF8 ON", {200, 202});
  }
  if (!why.empty()) {
    f.session.Close();
    RaiseError("FTPのエラー。%s"_sj, {"接続に失敗。"_sj + why});
  }
  f.loggedIn = true;
}

void Close(Interp& in, THashNode&) { Disconnect(Client(in)); }

void Mode(Interp& in, THashNode& word) {
  Args a(in, word);
  Client(in).binary = a.Text(0).find("バイナリ"_sj) != std::string::npos;
}

void Upload(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string local = a.Text(0), remote = a.Text(1);
  FtpClient& f = Require(in);
  NetProgress progress(in, remote + "をアップロード中"_sj, [&f] { f.session.Stop(); });
  const int fd = ::open(NativePath(ResolveFilePath(in, local)).c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  std::string why = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? std::string() : "-";
  if (why.empty()) {
    DataEnds ends = FileSource(fd);
    ends.moved = [&progress, &st](qint64 done) { progress.Position(done, st.st_size); };
    why = Transfer(f, "STOR " + Wire(f, remote), ends);
  }
  if (fd >= 0) ::close(fd);
  if (!why.empty()) RaiseError("\"%s\"へのFTPアップロードに失敗"_sj, {remote});
}

void Download(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string remote = a.Text(0), local = a.Text(1);
  FtpClient& f = Require(in);
  std::string target;
  if (SecurityRefuses(in, local, "ファイル\""_sj + local + "\"へダウンロードします。"_sj, &target)) return;
  NetProgress progress(in, local + "をダウンロード中"_sj, [&f] { f.session.Stop(); });
  std::string why = "-";
  struct stat st {};
  // An existing file is never overwritten: fail before asking the server.
  if (::lstat(target.c_str(), &st) != 0) {
    CreateFileWith(target, [&](int fd) {
      DataEnds ends;
      ends.sink = [fd](std::string_view got) { return WriteAllTo(fd, got); };
      why = Transfer(f, "RETR " + Wire(f, remote), ends);
      return why.empty();
    });
  }
  if (!why.empty() || ::lstat(target.c_str(), &st) != 0) RaiseError("\"%s\"へのFTPダウンロードに失敗"_sj, {local});
}

void Rename(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string from = a.Text(0), to = a.Text(1);
  FtpClient& f = Require(in);
  NetProgress progress(in, from + "をファイル名変更中"_sj, [&f] { f.session.Stop(); });
  std::string why = Step(f, "RNFR " + Wire(f, from), {350});
  if (why.empty()) why = Step(f, "RNTO " + Wire(f, to), {250});
  if (!why.empty()) RaiseError("\"%s\"へのFTPファイル名変更に失敗"_sj, {to});
}

void ChangeFolder(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string folder = a.Text(0);
  Simple(in, "CWD", folder, {250}, folder + " へFTPフォルダ変更"_sj, "\"%s\"へのFTPフォルダ変更に失敗"_sj);
}

void Parent(Interp& in, THashNode&) {
  FtpClient& f = Require(in);
  NetProgress progress(in, "FTP親ディレクトリに移動"_sj, [&f] { f.session.Stop(); });
  if (!Step(f, "CDUP", {200, 250}).empty()) RaiseError("FTP親ディレクトリに移動に失敗"_sj);
}

void MakeFolder(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string folder = a.Text(0);
  Simple(in, "MKD", folder, {257}, folder + " へFTPフォルダ作成"_sj, "\"%s\"へのFTPフォルダ作成に失敗。"_sj, true);
}

void DeleteFile(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string name = a.Text(0);
  Simple(in, "DELE", name, {250}, name + " のFTPファイル削除"_sj, "\"%s\"のFTPファイル削除に失敗"_sj);
}

void DeleteFolder(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string folder = a.Text(0);
  Simple(in, "RMD", folder, {250}, folder + " へFTPフォルダ削除"_sj, "\"%s\"へのFTPフォルダ削除に失敗"_sj);
}

void ChangeMode(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string name = a.Text(0), mode = a.Text(1);
  FtpClient& f = Require(in);
  NetProgress progress(in, name + " のFTPファイル属性変更"_sj, [&f] { f.session.Stop(); });
  if (!Step(f, "SITE CHMOD " + Wire(f, mode) + " " + Wire(f, name), {200}).empty())
    RaiseError("\"%s\" のFTPファイル属性変更に失敗"_sj, {name});
}

// FTPファイル情報 and FTPファイル列挙: the listing's lines; empty on failure.
void ListLines(Interp& in, THashNode& word, const char* verb, const std::string& progressTail, bool trim) {
  Args a(in, word);
  const std::string arg = a.Text(0);
  FtpClient& f = Require(in);
  NetProgress progress(in, "\"" + arg + "\"" + progressTail, [&f] { f.session.Stop(); });
  std::vector<std::string> lines;
  if (!Listing(f, arg.empty() ? verb : std::string(verb) + " " + Wire(f, arg), lines)) lines.clear();
  if (trim)
    for (std::string& line : lines) line = Trim(line);
  SetResultText(in, Joined(lines));
}

void Info(Interp& in, THashNode& word) { ListLines(in, word, "LIST", " の情報を取得中"_sj, false); }
void Names(Interp& in, THashNode& word) { ListLines(in, word, "NLST", " のファイル一覧を取得中"_sj, true); }

void Folders(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string pattern = a.Text(0);
  FtpClient& f = Require(in);
  NetProgress progress(in, "\"" + pattern + "\" のディレクトリ一覧を取得中"_sj, [&f] { f.session.Stop(); });
  std::vector<std::string> lines, names;
  Listing(f, "LIST", lines);
  for (const std::string& line : lines) {
    ListingEntry e;
    if (ParseListingLine(line, e) && e.folder && e.name != "." && e.name != ".." &&
        (pattern.empty() || WildMatch(e.name, pattern)))
      names.push_back(e.name);
  }
  SetResultText(in, Joined(names));
}

// One file of the local disk as the source of an upload, read in chunks.
DataEnds FileSource(int fd) {
  DataEnds ends;
  ends.source = [fd](std::string& chunk) {
    chunk.resize(kChunk);
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    chunk.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return got >= 0;
  };
  return ends;
}

// FTPフォルダアップロード: every file and subfolder; failed files do not stop
// it, the first is raised at the end. Links to folders are skipped.
void UploadTree(FtpClient& f, const std::string& local, NetProgress& progress, std::string& firstFailed) {
  ScanResult scan;
  ScanPattern(local + "*", scan);
  for (const std::string& name : scan.files) {
    progress.Message("\"" + local + name + "\"をアップ中."_sj);
    const int fd = ::open(NativePath(local + name).c_str(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && Transfer(f, "STOR " + Wire(f, name), FileSource(fd)).empty();
    if (fd >= 0) ::close(fd);
    if (!ok && firstFailed.empty()) firstFailed = name;
    if (!f.session.Connected()) return;
  }
  for (std::size_t i = 0; i < scan.folders.size(); ++i) {
    const std::string& name = scan.folders[i];
    if (scan.folderIsLink[i]) continue;
    Step(f, "MKD " + Wire(f, name), {257});
    if (!Step(f, "CWD " + Wire(f, name), {250}).empty()) RaiseError("\"%s\"へのFTPフォルダ変更に失敗"_sj, {name});
    UploadTree(f, local + name + "/", progress, firstFailed);
    if (!Step(f, "CDUP", {200, 250}).empty()) RaiseError("FTP親ディレクトリに移動に失敗"_sj);
  }
}

void UploadFolder(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string local = SlashPath(a.Text(0));
  const std::string remote = a.Text(1);
  FtpClient& f = Require(in);
  if (!EndsWith(local, "/")) local += "/";
  if (!remote.empty()) {
    Step(f, "MKD " + Wire(f, remote), {257});
    if (!Step(f, "CWD " + Wire(f, remote), {250}).empty()) RaiseError("\"%s\"へのFTPフォルダ変更に失敗"_sj, {remote});
  }
  NetProgress progress(in, std::string(), [&f] { f.session.Stop(); });
  std::string firstFailed;
  UploadTree(f, local, progress, firstFailed);
  if (!firstFailed.empty()) RaiseError("\"%s\"へのFTPアップロードに失敗"_sj, {firstFailed});
}

const WordDef kWords[] = {
    {"FTP接続"_sj, Connect},
    {"FTP切断"_sj, Close},
    {"FTPアップロード"_sj, Upload},
    {"FTPフォルダアップロード"_sj, UploadFolder},
    {"FTPダウンロード"_sj, Download},
    {"FTP転送モード"_sj, Mode},
    {"FTP作業フォルダ"_sj, ChangeFolder},
    {"FTPフォルダ作成"_sj, MakeFolder},
    {"FTPファイル削除"_sj, DeleteFile},
    {"FTPフォルダ削除"_sj, DeleteFolder},
    {"FTPファイル列挙"_sj, Names},
    {"FTPファイル情報"_sj, Info},
    {"FTPフォルダ列挙"_sj, Folders},
    {"FTPファイル属性変更"_sj, ChangeMode},
    {"FTPファイル名変更"_sj, Rename},
    {"FTP親フォルダ移動"_sj, Parent},
};

}  // namespace

const WordFamily kFtpFamily{"ftp", kWords, kNoState, kActsOutside};

}  // namespace moruka
