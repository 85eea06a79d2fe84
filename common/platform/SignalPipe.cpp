/*
 * Turns process signals into Qt signals through a non-blocking pipe: the handler writes one byte,
 * the notifier wakes the event loop, and ReadPipe emits signalled for each byte waiting.
 */
#include "common/platform/SignalPipe.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tovalo::platform {
namespace {

int writeEnd = -1;

extern "C" void ForwardSignal(int number) {
  // write may change errno, which the interrupted code could be about to test.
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

SignalPipe::SignalPipe(std::initializer_list<int> numbers, QObject* parent)
    : QObject(parent), numbers_(numbers) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readEnd_ = fds[0];
  writeEnd = fds[1];
  notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &SignalPipe::ReadPipe);
  // Handlers go in last, once writeEnd is valid; when the pipe fails, the signals keep their
  // existing handling.
  for (int number : numbers_) Catch(number, ForwardSignal);
}

SignalPipe::~SignalPipe() {
  // Handlers go first, so no late signal writes to a closed descriptor.
  for (int number : numbers_) Catch(number, SIG_DFL);
  notifier_.reset();
  if (readEnd_ >= 0) ::close(readEnd_);
  if (writeEnd >= 0) ::close(writeEnd);
  writeEnd = -1;
}

void SignalPipe::ReadPipe() {
  unsigned char byte = 0;
  while (::read(readEnd_, &byte, 1) == 1) emit signalled(byte);
}

}  // namespace tovalo::platform
