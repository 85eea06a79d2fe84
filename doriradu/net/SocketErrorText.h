#pragma once
#include <QAbstractSocket>
#include <QString>

#include <string>

namespace tovalo::doriradu {

// A socket error as the log shows it: its description and its number, e.g.
// "Address already in use (10048)".
std::string SocketErrorText(QAbstractSocket::SocketError error);
// The same for a failed system call's errno.
std::string SocketErrorTextOfErrno(int error);

}  // namespace tovalo::doriradu
