// Socket error numbers as scripts know them.
#include "net/socket_errors.h"

#include <cerrno>

#include "base/sjis_literal.h"

namespace moruka {

// Maps a Qt socket error to the number scripts see: refused, timed out and unknown host take fixed
// numbers, the other listed errors take 10000 plus the platform's errno value, so those sums vary
// by platform.
int SocketErrorNumber(QAbstractSocket::SocketError e) {
  switch (e) {
    case QAbstractSocket::ConnectionRefusedError:
      return 10061;
    case QAbstractSocket::SocketTimeoutError:
      return 10060;
    case QAbstractSocket::HostNotFoundError:
      return 11001;
    case QAbstractSocket::SocketAccessError:
      return 10000 + EACCES;
    case QAbstractSocket::SocketResourceError:
      return 10000 + EMFILE;
    case QAbstractSocket::AddressInUseError:
      return 10000 + EADDRINUSE;
    case QAbstractSocket::SocketAddressNotAvailableError:
      return 10000 + EADDRNOTAVAIL;
    case QAbstractSocket::NetworkError:
      return 10000 + ENETUNREACH;
    case QAbstractSocket::UnsupportedSocketOperationError:
      return 10000 + EOPNOTSUPP;
    case QAbstractSocket::RemoteHostClosedError:
      return 10000 + ECONNRESET;
    // Any error not listed, including an unknown one, reports as 10000 plus EIO.
    default:
      return 10000 + EIO;
  }
}

// Refused, for example, reads as エラー10061.
std::string SocketErrorText(QAbstractSocket::SocketError e) {
  return "エラー"_sj + std::to_string(SocketErrorNumber(e));
}

}  // namespace moruka
