#include "doriradu/app/SignalBridge.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tovalo::doriradu {
namespace {

int writeEnd = -1;

extern "C" void ForwardSignal(int number) {
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
  errno = savedErrno;
}

void Catch(int number) {
  struct sigaction action {};
  action.sa_handler = ForwardSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(number, &action, nullptr);
}

}  // namespace

SignalBridge::SignalBridge(QObject* parent) : QObject(parent) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readEnd_ = fds[0];
  writeEnd = fds[1];
  notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &SignalBridge::ReadPipe);
  for (int number : {SIGTERM, SIGINT, SIGHUP}) Catch(number);
}

SignalBridge::~SignalBridge() {
  for (int number : {SIGTERM, SIGINT, SIGHUP}) std::signal(number, SIG_DFL);
  notifier_.reset();
  if (readEnd_ >= 0) ::close(readEnd_);
  if (writeEnd >= 0) ::close(writeEnd);
  writeEnd = -1;
}

void SignalBridge::ReadPipe() {
  unsigned char byte = 0;
  while (::read(readEnd_, &byte, 1) == 1) {
    if (byte == SIGHUP) {
      emit reopenLogRequested();
    } else {
      emit stopRequested();
    }
  }
}

}  // namespace tovalo::doriradu
