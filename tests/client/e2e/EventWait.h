#pragma once
// The end-to-end tests' wait: runs this process's events (sockets, timers, windows) until the
// condition holds or the time is up.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <functional>

namespace tovalo::client::testing {

inline constexpr int kWaitMs = 30'000;

inline bool Until(const std::function<bool()>& condition, int ms = kWaitMs) {
  QDeadlineTimer deadline(ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QTest::qWait(10);  // lets a quiet loop sleep instead of spinning
  }
  return true;
}

}  // namespace tovalo::client::testing
