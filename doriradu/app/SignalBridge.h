#pragma once
#include <QObject>

#include "common/platform/SignalPipe.h"

namespace tovalo::doriradu {

// SIGTERM and SIGINT stop the server; SIGHUP reopens the log and reads the certificate
// again. One bridge per process.
class SignalBridge : public QObject {
  Q_OBJECT
 public:
  explicit SignalBridge(QObject* parent = nullptr);

 signals:
  void stopRequested();       // SIGTERM, SIGINT
  void reopenLogRequested();  // SIGHUP: the log reopens and the certificate is read again

 private:
  platform::SignalPipe signals_;
};

}  // namespace tovalo::doriradu
