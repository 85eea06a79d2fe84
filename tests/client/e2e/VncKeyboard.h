#pragma once
#include <QByteArray>
#include <QString>
#include <QTcpSocket>

#include <cstdint>

namespace tovalo::client::testing {

// A keyboard for a program run on Qt's "vnc" platform: the few bytes of the remote-frame-
// buffer protocol that log on without a password and send key presses, nothing more. The
// program's windows get the keys as a user's typing, through its own focus and dialogs.
class VncKeyboard {
 public:
  static constexpr int kWaitMs = 10'000;

  // Connects to 127.0.0.1:port and does the handshake; false when the server did not answer
  // as expected (error() says what).
  bool Connect(std::uint16_t port);
  // Each character of text as a press and a release (Latin-1: the keysym is the code).
  void Type(const QString& text);
  void PressReturn();
  QString error() const { return error_; }

 private:
  bool ReadExactly(qint64 count, QByteArray& into);
  void Key(std::uint32_t keysym);

  QTcpSocket socket_;
  QString error_;
};

}  // namespace tovalo::client::testing
