#pragma once
// Process signals as Qt signals on the event loop: the handler only writes the signal's
// number into a pipe; everything else happens when the loop reads it. One per process, as
// the handlers are process-wide; the destructor puts the default handlers back.
#include <QObject>

#include <initializer_list>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace tovalo::platform {

class SignalPipe : public QObject {
  Q_OBJECT
 public:
  explicit SignalPipe(std::initializer_list<int> numbers, QObject* parent = nullptr);
  ~SignalPipe() override;

 signals:
  void signalled(int number);

 private:
  void ReadPipe();
  std::vector<int> numbers_;
  int readEnd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tovalo::platform
