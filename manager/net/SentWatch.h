#pragma once
#include <QAbstractSocket>
#include <QObject>
#include <QTimer>

#include <functional>

namespace tovalo::manager {

// Tells once whether every byte handed to a socket has left it, or that the peer took
// nothing for limitMs in a row. The socket is left as it is either way: what has not left
// may still go.
class SentWatch : public QObject {
  Q_OBJECT

 public:
  SentWatch(QAbstractSocket& socket, int limitMs, std::function<void(bool sent)> done,
            QObject* parent = nullptr);

 private:
  void Check();
  void Finish(bool sent);

  QAbstractSocket& socket_;
  QTimer limit_;
  std::function<void(bool)> done_;
};

}  // namespace tovalo::manager
