#include "client/app/SessionEnd.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tovalo::client::app {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
int writeEnd = -1;

extern "C" void ForwardSignal(int number) {
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
  errno = savedErrno;
}

void Catch(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(number, &action, nullptr);
}

}  // namespace

SessionEnd::SessionEnd(QGuiApplication& application) {
  connect(&application, &QGuiApplication::commitDataRequest, this,
          [this](QSessionManager&) { emit ended(); });
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readEnd_ = fds[0];
  writeEnd = fds[1];
  notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &SessionEnd::ReadPipe);
  for (int number : kEndSignals) Catch(number, ForwardSignal);
}

SessionEnd::~SessionEnd() {
  for (int number : kEndSignals) Catch(number, SIG_DFL);
  notifier_.reset();
  if (readEnd_ >= 0) ::close(readEnd_);
  if (writeEnd >= 0) ::close(writeEnd);
  writeEnd = -1;
}

void SessionEnd::ReadPipe() {
  unsigned char byte = 0;
  bool any = false;
  while (::read(readEnd_, &byte, 1) == 1) any = true;
  if (any) emit ended();
}

}  // namespace tovalo::client::app
