#include "manager/net/SentWatch.h"

#include <utility>

namespace tovalo::manager {

SentWatch::SentWatch(QAbstractSocket& socket, int limitMs, std::function<void(bool)> done,
                     QObject* parent)
    : QObject(parent), socket_(socket), done_(std::move(done)) {
  limit_.setSingleShot(true);
  connect(&limit_, &QTimer::timeout, this, [this] { Finish(false); });
  connect(&socket_, &QAbstractSocket::bytesWritten, this, &SentWatch::Check);
  limit_.start(limitMs);
  // Told from the event loop, never inside the constructor's caller.
  QTimer::singleShot(0, this, &SentWatch::Check);
}

// Every byte that leaves shows the peer is reading: the limit starts again.
void SentWatch::Check() {
  if (socket_.bytesToWrite() == 0)
    Finish(true);
  else
    limit_.start();
}

void SentWatch::Finish(bool sent) {
  limit_.stop();
  disconnect(&socket_, nullptr, this, nullptr);
  if (auto done = std::exchange(done_, nullptr)) done(sent);
}

}  // namespace tovalo::manager
