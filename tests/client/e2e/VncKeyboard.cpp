/*
 * Acts as a minimal RFB 3.3 viewer that only sends keys. Connect goes through the handshake in the
 * protocol's fixed order, and each step must take exactly its own bytes or the next would read
 * from the wrong place. After that Key writes events on the same socket and reads nothing back.
 */
#include "VncKeyboard.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QtEndian>

#include <algorithm>

namespace tovalo::client::testing {
namespace {

constexpr char kVersion[] = "RFB 003.003\n";
constexpr quint32 kSecurityNone = 1;
constexpr quint32 kKeyReturn = 0xff0d;
constexpr int kServerInitBytes = 24;  // size, pixel format, name length

}  // namespace

bool VncKeyboard::ReadExactly(qint64 count, QByteArray& into) {
  into.clear();
  QDeadlineTimer deadline(kWaitMs);
  while (into.size() < count) {
    if (socket_.bytesAvailable() == 0 &&
        !socket_.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1))))
      return false;
    // Asks for the missing bytes only; what follows them stays in the socket for the next step.
    into += socket_.read(count - into.size());
    if (deadline.hasExpired() && into.size() < count) return false;
  }
  return true;
}

bool VncKeyboard::Connect(std::uint16_t port) {
  socket_.connectToHost(QHostAddress::LocalHost, port);
  if (!socket_.waitForConnected(kWaitMs)) {
    error_ = "no VNC server on port " + QString::number(port);
    return false;
  }
  QByteArray got;
  if (!ReadExactly(12, got) || !got.startsWith("RFB ")) {
    error_ = "no protocol version: " + QString::fromLatin1(got.toHex());
    return false;
  }
  socket_.write(kVersion);
  // In version 3.3 the server alone picks the security type and sends it as four bytes; with
  // "none" no result follows, so the client's turn comes next.
  if (!ReadExactly(4, got) || qFromBigEndian<quint32>(got.constData()) != kSecurityNone) {
    error_ = "the server wants a kind of security this keyboard does not speak";
    return false;
  }
  socket_.write(QByteArray(1, '\1'));  // shared: the program keeps its other viewers
  if (!ReadExactly(kServerInitBytes, got)) {
    error_ = "no server init";
    return false;
  }
  // The length follows 2 + 2 bytes of size and 16 of pixel format, hence offset 20.
  const quint32 nameLength = qFromBigEndian<quint32>(got.constData() + 20);
  if (nameLength > 4096 || !ReadExactly(nameLength, got)) {
    error_ = "no desktop name";
    return false;
  }
  return true;
}

void VncKeyboard::Key(std::uint32_t keysym) {
  for (const char down : {'\1', '\0'}) {
    // Eight bytes: type, down flag, two of padding, then the keysym in big-endian order.
    QByteArray event(8, '\0');
    event[0] = 4;  // KeyEvent
    event[1] = down;
    qToBigEndian<quint32>(keysym, event.data() + 4);
    socket_.write(event);
  }
  socket_.flush();
}

void VncKeyboard::Type(const QString& text) {
  // A printable Latin-1 character's keysym equals its code, 'a' being 0x61; text must keep to
  // those.
  for (const QChar c : text) Key(c.unicode());
}

void VncKeyboard::PressReturn() { Key(kKeyReturn); }

}  // namespace tovalo::client::testing
