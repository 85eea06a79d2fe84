// Renders the Manager's windows offscreen to PNG files, so their look can be reviewed without
// a desktop: manager-screenshots OUTPUT_FOLDER
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "FakeDialogs.h"
#include "common/wire/ManagerMessages.h"
#include "common/wire/PasswordMessages.h"
#include "manager/app/ManagerApp.h"
#include "manager/core/AddUserRules.h"
#include "manager/core/PasswordRules.h"
#include "manager/ui/AddNameDialog.h"
#include "manager/ui/PasswordDialog.h"

namespace {

using namespace tovalo;
using namespace tovalo::manager;

// The event loop has to run once after show(), so that layout and painting are done before the
// window is grabbed. Failures go to stderr, the paths written to stdout.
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

// A Doriradu's answer as the Manager would get it after the login.
void LogIn(ManagerCore& core) {
  wire::DirectoryDump dump;
  dump.users = {{"demo1", "Reception", "No"},
                {"demo2", "Accounts", "No"},
                {"jsmith", "John Smith", "No"},
                {"mlee", "Mary Lee", "No"}};
  // Connected users are given by alias, so this marks demo1 and mlee.
  dump.connected = {"Reception", "Mary Lee"};
  dump.workstations = {"FRONTDESK", "ACCOUNTS-PC", "WS-0142"};
  dump.settings = wire::MakeDumpSettings(true, "5124", true);
  // The core takes the connection first and the bytes after it, just as a socket would deliver
  // them.
  core.OnConnected("192.168.1.20", "ADMINPC");
  core.OnBytes(wire::BuildManagerAccepted(dump) + wire::BuildDone() +
               wire::BuildPasswordUsers({"demo1", "mlee"}));
}

}  // namespace

int main(int argc, char* argv[]) {
  // Constructed before argc is checked, because Qt removes its own options, such as -platform,
  // from the count.
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: manager-screenshots OUTPUT_FOLDER\n");
    return 2;
  }
  const QDir folder(argv[1]);
  // Succeeds as well when the folder already exists.
  if (!QDir().mkpath(folder.path())) return 1;
  // Keeps the settings in a folder that vanishes at the end, away from the user's own.
  QTemporaryDir home;
  AppEnvironment environment;
  environment.settingsFile = home.filePath("Tovalo2.conf");
  environment.flushLimitMs = 0;
  manager::testing::FakeDialogs dialogs;
  ManagerApp manager(environment, &dialogs);
  manager.Start();
  // Has to come before the login below, which replaces the panel with the tabs.
  bool ok = Save(manager.window(), folder, "manager-login");
  // An attempt that never leaves: the answer is fed to the core by hand.
  manager.core().Connect("127.0.0.1", "1", "pw");
  // Closed before the event loop runs again, so the attempt cannot report a failure into the
  // pictures.
  manager.connection().Close();
  LogIn(manager.core());
  // Puts a user that is not yet uploaded into the picture of the users tab.
  manager.core().AddUser({"newuser", "New User", false});
  auto* tabs = manager.window().findChild<QTabWidget*>("tabMain");
  const char* names[] = {"manager-users", "manager-workstations", "manager-details"};
  for (int tab = 0; tab < 3; ++tab) {
    tabs->setCurrentIndex(tab);
    // Save stands to the left of &&, so the remaining pictures are still made after one has
    // failed.
    ok = Save(manager.window(), folder, names[tab]) && ok;
  }
  Directory directory;
  // Refers to the directory above, which must therefore outlive the dialog. The checks of these
  // dialogs would run only on input, and nobody types here.
  ui::AddNameDialog addName([&](AddUserResult& user) { return CheckNewUser(directory, user); },
                            [](const Refusal&) {});
  ok = Save(addName, folder, "manager-addname") && ok;
  ui::PasswordDialog password([](const std::string&, const std::string&,
                                 const std::string&) { return std::optional<PasswordRefusal>(); },
                              [](const Refusal&) {});
  ok = Save(password, folder, "manager-password") && ok;
  std::unique_ptr<ui::PasswordDialog> userPassword(ui::PasswordDialog::ForUser(
      "jsmith",
      [](const std::string&, const std::string&, const std::string&) {
        return std::optional<PasswordRefusal>();
      },
      [](const Refusal&) {}));
  ok = Save(*userPassword, folder, "manager-setpassword") && ok;
  return ok ? 0 : 1;
}
