/*
 * Relays process signals as Qt signals; the else branch relies on the constructor registering just
 * SIGTERM and SIGINT beside SIGHUP.
 */
#include "doriradu/app/SignalBridge.h"

#include <csignal>

namespace tovalo::doriradu {

SignalBridge::SignalBridge(QObject* parent)
    : QObject(parent), signals_({SIGTERM, SIGINT, SIGHUP}) {
  connect(&signals_, &platform::SignalPipe::signalled, this, [this](int number) {
    if (number == SIGHUP) {
      emit reopenLogRequested();
    } else {
      emit stopRequested();
    }
  });
}

}  // namespace tovalo::doriradu
