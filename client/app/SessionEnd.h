#pragma once
// The end of the desktop session or of the process, as one Qt signal: SIGTERM, SIGINT and
// SIGHUP (the handler only writes the number into a pipe; the loop reads it) and the
// session manager's request to commit data. The client answers with its closing sequence.
#include <QObject>

#include <memory>

class QGuiApplication;
class QSocketNotifier;

namespace tovalo::client::app {

class SessionEnd : public QObject {
  Q_OBJECT
 public:
  // One per process: the signals' handlers are process-wide.
  explicit SessionEnd(QGuiApplication& application);
  ~SessionEnd() override;

 signals:
  void ended();

 private:
  void ReadPipe();

  int readEnd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tovalo::client::app
