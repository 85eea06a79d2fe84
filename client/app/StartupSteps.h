#pragma once
// The start-up steps between the splash and connecting: the Doriradu's address, the first
// run, the login name and the computer's name.
#include <QString>

#include <cstdint>

#include "client/app/StartupUi.h"
#include "client/core/Switches.h"

namespace tovalo::platform {
class SettingsStore;
}

namespace tovalo::client::app {

inline constexpr char kFirstRunText[] =
    "Tovalo2 has not been run on this machine before. You need to set up your Server options now. "
    "Press OK to enter the Tovalo2 options window.";

struct StartupOutcome {
  bool proceed = false;  // false: no Doriradu address after the first run, the client ends
  QString serverName;
  std::uint16_t serverPort = 0;  // the TLS port when tls
  bool tls = false;
  QString loginName;
  QString workstationName;
};

// The splash (unless "-nosplash") and then the address, first run, login name and computer
// name, in that order. The splash is left open for the caller to close after connecting.
StartupOutcome RunStartupSteps(StartupUi& ui, platform::SettingsStore& store,
                               const Switches& switches, const SystemNames& names);

// The login name from the system: the user's name, else "Me"; then cleaned.
QString SystemLoginName(const QString& userName);

}  // namespace tovalo::client::app
