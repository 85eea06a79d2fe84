#pragma once
// The end of the desktop session or of the process, as one Qt signal: SIGTERM, SIGINT and
// SIGHUP (through the platform's signal pipe) and the session manager's request to commit
// data. The client answers with its closing sequence, once.
#include <QObject>

#include "common/platform/SignalPipe.h"

class QGuiApplication;

namespace tovalo::client::app {

class SessionEnd : public QObject {
  Q_OBJECT
 public:
  // One per process: the signals' handlers are process-wide.
  explicit SessionEnd(QGuiApplication& application);

 signals:
  void ended();

 private:
  void End();
  platform::SignalPipe signals_;
  bool ended_ = false;
};

}  // namespace tovalo::client::app
