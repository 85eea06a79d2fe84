/*
 * Gathers what the client needs before it connects into one StartupOutcome. RunStartupSteps reads
 * the address from the store, has FirstRun ask for it when it is empty, then takes the login name
 * from the store or a dialog under the log switch, otherwise from the system. proceed turns true
 * only at the end, so an early return tells the caller to stop.
 */
#include "client/app/StartupSteps.h"

#include "client/core/ClientState.h"
#include "client/core/ServerAddress.h"
#include "client/ui/Dialogs.h"
#include "common/platform/MachineNames.h"
#include "common/platform/SettingsStore.h"
#include "common/text/UiText.h"

namespace tovalo::client::app {
namespace {

// The cleaning works on the wire's form of the name, hence the conversion there and back.
QString Cleaned(const QString& name) { return text::FromWire(CleanLoginName(text::ToWire(name))); }

// With no Doriradu address yet, the user enters one, or the program ends.
void FirstRun(StartupUi& ui, platform::SettingsStore& store, StartupOutcome& out) {
  if (!out.serverName.isEmpty()) return;
  // A topmost splash could cover the message box and the dialog that follow.
  ui.SetSplashTopmost(false);
  ui.ShowMessageBox(ui::MessageBoxRequest{kFirstRunText, false, "Tovalo2", false, false});
  ui::OptionsDialog::Hooks hooks;
  hooks.ask = [&ui](const ui::MessageBoxRequest& request) { return ui.ShowMessageBox(request); };
  // The dialog's choices reach out through these hooks. If apply is never called, serverName stays
  // empty and RunStartupSteps returns without proceeding.
  hooks.applyTls = [&out](bool tls) { out.tls = tls; };
  hooks.apply = [&out](const QString& name, std::uint16_t port) {
    out.serverName = name;
    out.serverPort = port;
  };
  ui::OptionsDialog options(store, out.serverName, out.serverPort, false, std::move(hooks));
  ui.RunOptionsDialog(options);
  if (ui.SplashVisible()) ui.SetSplashTopmost(true);
}

// "-log": the saved name, or what the Login dialog's OK gave.
QString StoredLoginName(StartupUi& ui, platform::SettingsStore& store, const Switches& switches) {
  if (ui.SplashVisible()) ui.CloseSplash();
  QString name = store.Read(platform::kClientSection, platform::kLoginNameKey, "");
  // Without a confirmed dialog the saved name stands, even when it is empty.
  if (ShowLoginDialog(switches, text::ToWire(name))) {
    ui::LoginDialog dialog(store, name);
    ui.RunLoginDialog(dialog);
    if (dialog.confirmed()) name = dialog.name();
  }
  return Cleaned(name);
}

}  // namespace

QString SystemLoginName(const QString& userName) {
  // A name that begins with NUL counts as empty and gives "Me" too.
  const QString name =
      (userName.isEmpty() || userName.front() == QChar(0)) ? QStringLiteral("Me") : userName;
  return Cleaned(platform::CutAtNul(name, name.size()));
}

StartupOutcome RunStartupSteps(StartupUi& ui, platform::SettingsStore& store,
                               const Switches& switches, const SystemNames& names) {
  StartupOutcome out;
  if (!switches.noSplash) ui.ShowSplash();

  // A stored port that is no port gives the default.
  out.serverName = store.Read(platform::kServerSection, platform::kServerNameKey, "");
  // The TLS flag comes first because it picks the port's key and default: a missing port gives
  // 5125 with TLS and 5124 without.
  out.tls = store.ReadFlag(platform::kServerSection, platform::kTlsKey, false);
  if (out.tls) {
    out.serverPort =
        ParsePort(store.Read(platform::kServerSection, platform::kServerTlsPortKey, "5125")
                      .trimmed()
                      .toStdString())
            .value_or(platform::kDefaultServerTlsPort);
  } else {
    out.serverPort =
        ParsePort(store.Read(platform::kServerSection, platform::kServerPortKey, "5124")
                      .trimmed()
                      .toStdString())
            .value_or(kDefaultServerPort);
  }

  FirstRun(ui, store, out);
  if (out.serverName.isEmpty()) return out;

  out.loginName =
      switches.log ? StoredLoginName(ui, store, switches) : SystemLoginName(names.userName());
  out.workstationName = platform::CutAtNul(names.computerName(), platform::kMaxComputerNameLength);
  out.proceed = true;
  return out;
}

}  // namespace tovalo::client::app
