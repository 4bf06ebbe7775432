// Socket errors as scripts know them (the numbers of the Windows sockets
// API): refused 10061, timed out 10060, unknown host 11001, else 10000 +
// the errno value.
#pragma once
#include <QAbstractSocket>
#include <string>

namespace moruka {

int SocketErrorNumber(QAbstractSocket::SocketError e);
// "エラー" + the number, as TCP接続状態 shows it.
std::string SocketErrorText(QAbstractSocket::SocketError e);

}  // namespace moruka
