#include "client/app/SessionEnd.h"

#include <QGuiApplication>
#include <QSessionManager>

#include <csignal>

namespace tovalo::client::app {

SessionEnd::SessionEnd(QGuiApplication& application) : signals_({SIGTERM, SIGINT, SIGHUP}) {
  connect(&application, &QGuiApplication::commitDataRequest, this,
          [this](QSessionManager&) { End(); });
  connect(&signals_, &platform::SignalPipe::signalled, this, [this](int) { End(); });
}

// A second signal or the session's request after a signal finds the sequence under way.
void SessionEnd::End() {
  if (ended_) return;
  ended_ = true;
  emit ended();
}

}  // namespace tovalo::client::app
