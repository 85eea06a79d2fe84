// Renders the Doriradu's windows offscreen to PNG files, so their look can be reviewed
// without a desktop: doriradu-screenshots OUTPUT_FOLDER
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include <cstdio>

#include "CoreFixture.h"
#include "FakeHost.h"
#include "MemoryQueue.h"
#include "common/ini/IniTab.h"
#include "doriradu/core/ConnectionTable.h"
#include "doriradu/core/EventLog.h"
#include "doriradu/ui/InitialUsersDialog.h"
#include "doriradu/ui/InputBox.h"
#include "doriradu/ui/MainWindow.h"
#include "doriradu/ui/ManagerPasswordDialog.h"
#include "doriradu/ui/PortsDialog.h"
#include "doriradu/ui/SplashWindow.h"

namespace {

using namespace tovalo::doriradu;
using namespace tovalo::doriradu::testing;

// Answers with fixed numbers and refuses each change, so the ports dialog can be drawn with no
// server behind it.
class FixedPorts : public ui::PortChanger {
 public:
  std::uint16_t CurrentPort(ui::PortKind kind) const override {
    switch (kind) {
      case ui::PortKind::Client:
        return 5124;
      case ui::PortKind::Manager:
        return 5127;
      case ui::PortKind::ClientTls:
        return 5125;
      case ui::PortKind::ManagerTls:
        // ManagerTls leaves the switch for the 5128 below, which also gives the function a result
        // after the last case.
        break;
    }
    return 5128;
  }
  bool ChangePort(ui::PortKind, const std::string&) override { return false; }
};

// Shows the window and lets the pending events run before the grab, so that layout and painting
// requests are handled first. The folder must exist already. The result is false when the PNG
// could not be written.
bool Save(QWidget& window, const QDir& folder, const char* name) {
  window.show();
  QApplication::processEvents();
  const QString path = folder.filePath(QString(name) + ".png");
  if (!window.grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

// Adds a connection and takes it through acceptance, with the alias serving as the last argument
// too.
void Accept(DoriraduCore& core, const char* alias, const char* workstation, int secondsGone) {
  ConnectionTable& table = core.connections();
  ConnectionRow& row = table.Add("10.0.0.5", "pc");
  table.Accept(row, alias, workstation, alias);
  row.ResetTimeout();
  // The countdown is set back to its full time and then shortened by hand, so each user shows a
  // different remaining time. The table is told afterwards, because the row's field was written
  // directly.
  row.countdown -= secondsGone;
  table.NotifyChanged(row);
}

// A running Doriradu as an operator would see it: users, queues and some events.
void Populate(DoriraduCore& core, MemoryQueue& queued, MemoryQueue& mobiles) {
  Accept(core, "Reception", "FRONTDESK", 12);
  Accept(core, "Alice", "PC1", 75);
  Accept(core, "Bobby", "PC2", 3);
  // This connection is added without being accepted, so the list also shows a row in that earlier
  // state.
  core.connections().Add("10.0.0.9", "pc9");
  queued.Add({{"2024/05/13 09:14:02", "Carol", "Alice"}, ""});
  queued.Add({{"2024/05/13 09:20:45", "Dave", "Reception"}, ""});
  mobiles.Add({{"Van", "Bobby"}, ""});
  EventLog& log = core.eventLog();
  for (const char* line :
       {"Validating alice's connection request", "Accepted alice under the alias Alice",
        "Notifying users of Alice's connection", "Forwarding message from Alice to Carol",
        "Validating bob's connection request", "Accepted bob under the alias Bobby"})
    log.LogEvent(line);
}

}  // namespace

int main(int argc, char* argv[]) {
  // Must come before the QApplication, which picks its platform when it is constructed. It
  // replaces a platform set by the caller.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QDir folder(argc > 1 ? argv[1] : "screenshots");
  // mkpath also succeeds when the folder is there already, so a second run writes into the same
  // place.
  if (!QDir().mkpath(folder.path())) return 1;

  // Locals are destroyed in reverse order: the folder, the host and the engine are declared before
  // the core that is given them, and so outlive it.
  TempDir dir;
  WriteScrambled(dir.File("config.tvl"), kStandardConfig);
  WriteScrambled(dir.File("mobiles.tvl"), kStandardMobiles);
  FakeHost host;
  tovalo::ini::IniTab engine(tovalo::ini::IniTabMode::Doriradu);
  CoreOptions options;
  options.dataDir = dir.path().string();
  options.computerName = "OFFICE-SERVER";
  options.iniEngine = &engine;
  DoriraduCore core(host, options);
  MemoryQueue queued, mobiles;
  ui::MainWindow window(core, queued, mobiles, "2.1.0 (13/05/2024 08:55)");
  core.Start();
  window.RefreshUsingText();
  Populate(core, queued, mobiles);
  // Rows count from 0, so this picks the second one; the Rows flag extends the selection over all
  // its columns.
  window.connectionView()->selectionModel()->select(
      window.connectionView()->model()->index(1, 0),
      QItemSelectionModel::Select | QItemSelectionModel::Rows);

  bool ok = Save(window, folder, "main-collapsed");
  window.ToggleExpanded();
  // Save stands to the left of && so that it runs even after an earlier failure: one bad picture
  // does not keep the others from being written.
  ok = Save(window, folder, "main-expanded") && ok;

  ui::SplashWindow splash("2.1.0", "13/05/2024 08:55");
  ok = Save(splash, folder, "splash") && ok;

  ui::InputBox input("Enter the pop-up message you would like to send", "Enter message", "");
  ok = Save(input, folder, "input-box") && ok;

  FixedPorts ports;
  ui::PortsDialog portsDialog(ports);
  ok = Save(portsDialog, folder, "ports-dialog") && ok;

  ui::InitialUsersDialog users;
  users.loginBox(2)->setText("reception");
  ok = Save(users, folder, "initial-users-dialog") && ok;
  // Both boxes now hold the same login. OK is clicked before the grab, so the picture shows how
  // the dialog answers the duplicate.
  users.loginBox(2)->setText(users.loginBox(1)->text());
  users.okButton()->click();
  ok = Save(users, folder, "initial-users-refused") && ok;

  ui::ManagerPasswordDialog password;
  ok = Save(password, folder, "manager-password-dialog") && ok;
  return ok ? 0 : 1;
}
