/*
 * Checks the mapping from Qt's socket errors to Winsock numbers and to descriptions. A table fixes
 * the known pairs, a walk over Qt's own enum checks that no error is left without an answer, and
 * two tests provoke real errors on the loopback address to confirm which error Qt reports.
 */
#include <gtest/gtest.h>

#include <QMetaEnum>
#include <QTcpServer>
#include <QTcpSocket>

#include "common/platform/SocketErrors.h"

namespace tovalo::platform {
namespace {

using E = QAbstractSocket::SocketError;

struct SocketNumberCase {
  E error;
  int number;
};

// The numbers the system's messages and decisions name.
const SocketNumberCase kNumberCases[] = {
    {E::AddressInUseError, 10048},
    {E::ConnectionRefusedError, 10061},
    {E::HostNotFoundError, 11001},
    {E::SocketAddressNotAvailableError, 10049},
    {E::NetworkError, 10050},
    {E::UnsupportedSocketOperationError, 10043},
    {E::SocketTimeoutError, 10060},
    {E::RemoteHostClosedError, 10054},
    {E::SocketAccessError, 10013},
    {E::ProxyConnectionRefusedError, 10061},
    {E::UnknownSocketError, kUnknownSocketErrorNumber},
};

TEST(SocketErrors, ErrorsGiveTheWindowsNumbers) {
  // The mapping cannot be reversed: a refused proxy connection and a refused direct one both give
  // 10061.
  for (const SocketNumberCase& c : kNumberCases)
    EXPECT_EQ(SocketErrorNumber(c.error), c.number) << "error " << int(c.error);
}

TEST(SocketErrors, EveryQtErrorHasANumberAndADescription) {
  // The list comes from Qt's meta-object data, so an error that a newer Qt adds is tested without
  // touching this file.
  const QMetaEnum errors = QMetaEnum::fromType<E>();
  for (int i = 0; i < errors.keyCount(); ++i) {
    const auto error = static_cast<E>(errors.value(i));
    const int number = SocketErrorNumber(error);
    EXPECT_TRUE(number == kUnknownSocketErrorNumber || (number >= 10000 && number <= 11999))
        << errors.key(i);
    EXPECT_FALSE(SocketErrorDescription(error).isEmpty()) << errors.key(i);
  }
  // 30 is no declared Qt socket error, so this reaches the fallback.
  EXPECT_EQ(SocketErrorNumber(static_cast<E>(30)), kUnknownSocketErrorNumber);
  EXPECT_EQ(SocketErrorDescription(static_cast<E>(30)), "Unknown socket error");
}

TEST(SocketErrors, ARealListenerOnABusyPortIs10048) {
  QTcpServer first;
  // Port 0 lets the system pick a free port, so the test does not depend on a fixed one.
  ASSERT_TRUE(first.listen(QHostAddress::LocalHost, 0));
  QTcpServer second;
  ASSERT_FALSE(second.listen(QHostAddress::LocalHost, first.serverPort()));
  EXPECT_EQ(SocketErrorNumber(second.serverError()), 10048);
}

TEST(SocketErrors, ARealConnectionToAClosedPortIs10061) {
  quint16 port = 0;
  {
    // The inner block closes the listener before the connection is tried, leaving a port number
    // where nothing listens.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    port = server.serverPort();
  }
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_FALSE(socket.waitForConnected(10000));
  EXPECT_EQ(SocketErrorNumber(socket.error()), 10061);
}

}  // namespace
}  // namespace tovalo::platform
