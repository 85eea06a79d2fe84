/*
 * Turns a socket error into log text, whether it comes from Qt or from a failed system call. An
 * errno is first mapped to the Qt error nearest to it, so both kinds share one wording and one
 * numbering.
 */
#include "doriradu/net/SocketErrorText.h"

#include <cerrno>

#include "common/platform/SocketErrors.h"

namespace tovalo::doriradu {
namespace {

QAbstractSocket::SocketError SocketErrorOfErrno(int error) {
  switch (error) {
    case EADDRINUSE:
      return QAbstractSocket::AddressInUseError;
    case EACCES:
    case EPERM:
      return QAbstractSocket::SocketAccessError;
    case EADDRNOTAVAIL:
      return QAbstractSocket::SocketAddressNotAvailableError;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
      return QAbstractSocket::SocketResourceError;
    case EAFNOSUPPORT:
    case EPROTONOSUPPORT:
      return QAbstractSocket::UnsupportedSocketOperationError;
    case ECONNRESET:
    case ECONNABORTED:
      return QAbstractSocket::RemoteHostClosedError;
    // An errno not listed above still yields text, that of the unknown error; the errno itself is
    // not kept.
    default:
      return QAbstractSocket::UnknownSocketError;
  }
}

}  // namespace

std::string SocketErrorText(QAbstractSocket::SocketError error) {
  std::string text = platform::SocketErrorDescription(error).toStdString();
  const int number = platform::SocketErrorNumber(error);
  // Without a known number the description stands alone, with no brackets.
  if (number != platform::kUnknownSocketErrorNumber) text += " (" + std::to_string(number) + ")";
  return text;
}

std::string SocketErrorTextOfErrno(int error) { return SocketErrorText(SocketErrorOfErrno(error)); }

}  // namespace tovalo::doriradu
