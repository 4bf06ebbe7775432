// The line-protocol conversation against a server in the same event loop:
// whole replies from pieces, commands that would smuggle a second one, and
// every way a wait ends (silence, an endless line, the stop, a refusal).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdlib>

#include "app/console_host.h"
#include "base/sjis_literal.h"
#include "core/interp.h"
#include "net/line_session.h"
#include "test_words.h"

namespace moruka {
namespace {

// A server that sends `greeting` in two pieces and answers each line it
// hears with "250 " + the line.
struct Server {
  QTcpServer listener;
  QTcpSocket* peer = nullptr;
  QByteArray greeting, heard;

  explicit Server(QByteArray hello, const QHostAddress& on = QHostAddress::LocalHost) : greeting(std::move(hello)) {
    listener.listen(on);
    QObject::connect(&listener, &QTcpServer::newConnection, [this] {
      peer = listener.nextPendingConnection();
      peer->write(greeting.left(greeting.size() / 2));
      QTimer::singleShot(30, peer, [this] { peer->write(greeting.mid(greeting.size() / 2)); });
      QObject::connect(peer, &QTcpSocket::readyRead, [this] {
        heard += peer->readAll();
        while (heard.contains("\r\n")) {
          const qsizetype end = heard.indexOf("\r\n");
          peer->write("250 " + heard.left(end) + "\r\n");
          heard.remove(0, end + 2);
        }
      });
    });
  }
  std::string Address(const char* host = "127.0.0.1") const {
    return std::string(host) + ":" + std::to_string(listener.serverPort());
  }
};

struct ConsoleRun {
  ConsoleHost host{[] {}};
  Interp in{TestSetup(host)};
};

TEST(LineSession, RepliesComeWholeAndCommandsStayOneLine) {
  ConsoleRun run;
  Server server("220-welcome\r\n220 ready\r\n");
  LineSession s(run.in);
  ASSERT_EQ(s.Connect(server.Address(), 25), "");
  std::vector<std::string> lines;
  ASSERT_EQ(s.ReadReply(lines), "");
  EXPECT_EQ(lines, (std::vector<std::string>{"220-welcome", "220 ready"}));
  EXPECT_EQ(s.Send("a\r\nDELE b"), "コマンドに改行を含められません。"_sj);
  EXPECT_EQ(s.Send(std::string("a\0b", 3)), "コマンドに改行を含められません。"_sj);
  ASSERT_EQ(s.Send("NOOP"), "");
  ASSERT_EQ(s.ReadReply(lines), "");
  EXPECT_EQ(lines, std::vector<std::string>{"250 NOOP"});  // nothing smuggled came before it
}

TEST(LineSession, WaitsEndOnSilenceEndlessLinesStopAndRefusal) {
  ConsoleRun run;
  std::vector<std::string> lines;
  {
    setenv("MORUKA_NET_TIMEOUT", "1", 1);
    Server silent("");
    LineSession s(run.in);
    ASSERT_EQ(s.Connect(silent.Address(), 25), "");
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(s.ReadReply(lines), "タイムアウト"_sj);
    EXPECT_GE(took.elapsed(), 900);
    EXPECT_LT(took.elapsed(), 3000);
    unsetenv("MORUKA_NET_TIMEOUT");
  }
  {
    Server endless(QByteArray(200 * 1024, 'x'));
    LineSession s(run.in);
    ASSERT_EQ(s.Connect(endless.Address(), 25), "");
    EXPECT_EQ(s.ReadReply(lines), "応答が長すぎます。"_sj);
    EXPECT_FALSE(s.Connected());
  }
  {
    Server silent("");
    LineSession s(run.in);
    ASSERT_EQ(s.Connect(silent.Address(), 25), "");
    QTimer::singleShot(100, [&s] { s.Stop(); });
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(s.ReadReply(lines), "中止しました"_sj);
    EXPECT_LT(took.elapsed(), 300);
  }
  {
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const std::string address = "127.0.0.1:" + std::to_string(closed.serverPort());
    closed.close();
    LineSession s(run.in);
    EXPECT_EQ(s.Connect(address, 25), "エラー10061"_sj);
    EXPECT_EQ(s.Send("NOOP"), "未接続"_sj);
    EXPECT_EQ(s.Connect("a b:25", 25), "アドレス\"a b:25\"が不正です。"_sj);
    EXPECT_EQ(s.Connect("host:70000", 25), "アドレス\"host:70000\"が不正です。"_sj);
  }
}

TEST(LineSession, Ipv6AddressesInBrackets) {
  ConsoleRun run;
  Server server("220 ready\r\n", QHostAddress::LocalHostIPv6);
  if (!server.listener.isListening()) GTEST_SKIP() << "no IPv6 loopback";
  LineSession s(run.in);
  ASSERT_EQ(s.Connect("[::1]:" + std::to_string(server.listener.serverPort()), 25), "");
  std::vector<std::string> lines;
  ASSERT_EQ(s.ReadReply(lines), "");
  EXPECT_EQ(lines, std::vector<std::string>{"220 ready"});
}

}  // namespace
}  // namespace moruka
