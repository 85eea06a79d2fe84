#pragma once
#include <QObject>

#include <memory>

class QSocketNotifier;

namespace tovalo::doriradu {

// Turns SIGTERM, SIGINT and SIGHUP into Qt signals on the event loop. The handler only
// writes the signal's number into a pipe; everything else happens when the loop reads it.
// One bridge per process.
class SignalBridge : public QObject {
  Q_OBJECT
 public:
  explicit SignalBridge(QObject* parent = nullptr);
  ~SignalBridge() override;

 signals:
  void stopRequested();       // SIGTERM, SIGINT
  void reopenLogRequested();  // SIGHUP: the log reopens and the certificate is read again

 private:
  void ReadPipe();

  int readEnd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tovalo::doriradu
