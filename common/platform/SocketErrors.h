#pragma once
#include <QAbstractSocket>
#include <QString>

namespace tovalo::platform {

// What the system's texts call a socket error that has no number of its own.
inline constexpr int kUnknownSocketErrorNumber = -1;

// The Windows socket error number the system's messages and decisions use for a Qt
// socket error (10048 address in use, 10061 refused, 11001 host not found ...; the table
// in SocketErrors.cpp). Errors with no counterpart give kUnknownSocketErrorNumber.
int SocketErrorNumber(QAbstractSocket::SocketError error);

// A short English description of the error, for the "Error <number>" message boxes.
QString SocketErrorDescription(QAbstractSocket::SocketError error);

}  // namespace tovalo::platform
