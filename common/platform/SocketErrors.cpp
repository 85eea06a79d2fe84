/*
 * Maps Qt socket errors to Windows socket numbers and short English texts through one constant
 * table. Both public functions look the error up with Find and supply their own default when it
 * has no row, so an error the table lacks still gets an answer. The table is fixed at compile
 * time, so no order of calls matters.
 */
#include "common/platform/SocketErrors.h"

#include <array>

namespace tovalo::platform {
namespace {

using E = QAbstractSocket::SocketError;

// The error is the key, not the number: ConnectionRefusedError and ProxyConnectionRefusedError
// both give 10061, so a number can't be turned back into one error.
struct SocketErrorRow {
  E error;
  int number;
  const char* description;
};

// Qt reports a peer's orderly close and a reset alike as RemoteHostClosedError: 10054.
// A proxy's failures take the number of the same failure without a proxy. Nothing here
// uses TLS, so the TLS errors have no number.
constexpr std::array kSocketErrors = {
    SocketErrorRow{E::ConnectionRefusedError, 10061, "Connection refused"},
    SocketErrorRow{E::RemoteHostClosedError, 10054, "Connection closed by the remote host"},
    SocketErrorRow{E::HostNotFoundError, 11001, "Host not found"},
    SocketErrorRow{E::SocketAccessError, 10013, "Permission denied"},
    SocketErrorRow{E::SocketResourceError, 10055, "Out of sockets or buffer space"},
    SocketErrorRow{E::SocketTimeoutError, 10060, "Connection timed out"},
    SocketErrorRow{E::DatagramTooLargeError, 10040, "Message too long"},
    SocketErrorRow{E::NetworkError, 10050, "Network is down"},
    SocketErrorRow{E::AddressInUseError, 10048, "Address already in use"},
    SocketErrorRow{E::SocketAddressNotAvailableError, 10049, "Address not available"},
    SocketErrorRow{E::UnsupportedSocketOperationError, 10043, "Protocol not supported"},
    SocketErrorRow{E::UnfinishedSocketOperationError, 10036, "Operation now in progress"},
    SocketErrorRow{E::OperationError, 10057, "Socket is not connected"},
    SocketErrorRow{E::TemporaryError, 10035, "Resource temporarily unavailable"},
    SocketErrorRow{E::ProxyAuthenticationRequiredError, 10013, "The proxy requires a login"},
    SocketErrorRow{E::ProxyConnectionRefusedError, 10061, "Connection to the proxy refused"},
    SocketErrorRow{E::ProxyConnectionClosedError, 10054, "Connection closed by the proxy"},
    SocketErrorRow{E::ProxyConnectionTimeoutError, 10060, "Connection to the proxy timed out"},
    SocketErrorRow{E::ProxyNotFoundError, 11001, "Proxy not found"},
    SocketErrorRow{E::ProxyProtocolError, 10053,
                   "Connection aborted: the proxy's answer was not understood"},
    SocketErrorRow{E::SslHandshakeFailedError, kUnknownSocketErrorNumber,
                   "Secure connection failed"},
    SocketErrorRow{E::SslInternalError, kUnknownSocketErrorNumber, "Secure connection failed"},
    SocketErrorRow{E::SslInvalidUserDataError, kUnknownSocketErrorNumber,
                   "Secure connection failed"},
    SocketErrorRow{E::UnknownSocketError, kUnknownSocketErrorNumber, "Unknown socket error"},
};

// Linear search from the top, so of two rows for one error the first would win. The pointer is
// into the static table and stays valid; null means no row.
const SocketErrorRow* Find(E error) {
  for (const SocketErrorRow& row : kSocketErrors)
    if (row.error == error) return &row;
  return nullptr;
}

}  // namespace

// SslInternalError has a row, yet its number is still kUnknownSocketErrorNumber, so that result
// doesn't prove the error is missing from the table.
int SocketErrorNumber(E error) {
  const SocketErrorRow* row = Find(error);
  return row ? row->number : kUnknownSocketErrorNumber;
}

QString SocketErrorDescription(E error) {
  const SocketErrorRow* row = Find(error);
  // The table's texts must stay within Latin-1, as they are decoded that way.
  return QString::fromLatin1(row ? row->description : "Unknown socket error");
}

}  // namespace tovalo::platform
