/*
 * Runs the program with windows, from the first-start questions to the end of the event loop. The
 * answers are gathered before the core starts, because the initial users go into that start, while
 * the password is applied after it. The windows and their list sources are locals that refer to
 * the core, and the management hooks refer back to the main window, so the hooks are taken off
 * before the window is destroyed.
 */
#include "doriradu/ui/WindowedStart.h"

#include <QApplication>
#include <QMessageBox>

#include <string>

#include "common/platform/ProgramFileDate.h"
#include "common/platform/SettingsStore.h"
#include "common/text/UiText.h"
#include "doriradu/core/Configuration.h"
#include "doriradu/core/EventLog.h"
#include "doriradu/core/Management.h"
#include "doriradu/ui/CoreBindings.h"
#include "doriradu/ui/InitialUsersDialog.h"
#include "doriradu/ui/MainWindow.h"
#include "doriradu/ui/ManagerPasswordDialog.h"
#include "doriradu/ui/PortsDialog.h"
#include "doriradu/ui/SplashWindow.h"
#include "doriradu/ui/WindowDecor.h"
#include "tovalo2/BuildSettings.h"

namespace tovalo::doriradu::ui {
namespace {

QString Version() { return QString::fromUtf8(build::kVersion.data(), build::kVersion.size()); }

// The manager password question; nothing when the operator skips it.
std::string AskManagerPassword(QWidget* parent) {
  // An accepted but empty password looks the same as a cancelled dialog; both callers take empty
  // to mean that none was chosen.
  ManagerPasswordDialog dialog(parent);
  return dialog.exec() == QDialog::Accepted ? dialog.password() : std::string();
}

void SetManagerPassword(DoriraduCore& core, const std::string& password) {
  core.ChangeManagerPassword(password);
  core.eventLog().LogEvent("The manager password was set by the operator");
}

// What remote management needs of the windows: its message boxes, the per-user store for a
// new manager port, and the icon and port label kept up to date.
void BindManagement(DoriraduCore& core, MainWindow& window) {
  // The hooks hold references to the window and the core, so they must be removed before either
  // goes.
  ManagementHooks hooks;
  hooks.showCritical = [&window](const std::string& title, const std::string& text) {
    QMessageBox::critical(&window, text::FromWire(title), text::FromWire(text));
  };
  hooks.storeManagerPort = [](std::uint16_t port) {
    platform::SettingsStore().WriteNumber(platform::kServerSection, platform::kServerManagerPortKey,
                                          port);
  };
  hooks.changed = [&core, &window] {
    window.SetManagerIconVisible(core.management().iconShown());
    window.RefreshUsingText();
  };
  core.management().setHooks(std::move(hooks));
}

}  // namespace

bool DisplayAvailable(bool headlessAsked) {
  if (headlessAsked) return false;
  // The platform variable outranks the display ones: with "xcb" the answer is true even when
  // DISPLAY is unset. Matching the start also catches a name with options after it.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty())
    return !platform.startsWith("offscreen") && !platform.startsWith("minimal");
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int RunWindowed(QApplication& app, DoriraduCore& core, std::vector<InitialUser> initialUsers) {
  // The questions come before any window that could count as the last one closed.
  app.setQuitOnLastWindowClosed(false);
  // Kept in a variable because the dialog fills initialUsers, and the question is asked again
  // after the start.
  const bool firstStart = !core.configuration().HasUsers() && initialUsers.empty();
  std::string password;
  if (firstStart) {
    InitialUsersDialog users;
    users.exec();
    initialUsers = users.users();
    password = AskManagerPassword(nullptr);
  }
  core.Start(initialUsers);
  if (firstStart) {
    if (password.empty())
      core.eventLog().LogEvent(kNoManagerPasswordNote);
    else
      SetManagerPassword(core, password);
  }

  SplashWindow splash(Version(), platform::ProgramFileDateText());
  splash.show();
  // The sources are declared before the window that uses them, so they are destroyed after it.
  QueuedMessagesSource queued(core.queuedMessages());
  MobileQueueSource mobiles(core.mobileQueue());
  MainWindow window(core, queued, mobiles,
                    Version() + " (" + platform::ProgramFileDateText() + ")");
  BindManagement(core, window);
  ManagementPortChanger ports(core);
  // Without this the splash would outlive the main window until its third tick.
  QObject::connect(&window, &MainWindow::closeBoxPressed, &splash, &QWidget::close);
  QObject::connect(&window, &MainWindow::optionsRequested, &window, [&] {
    PortsDialog dialog(ports, &window);
    dialog.exec();
  });
  QObject::connect(&window, &MainWindow::passwordRequested, &window, [&] {
    if (const std::string chosen = AskManagerPassword(&window); !chosen.empty())
      SetManagerPassword(core, chosen);
  });
  QObject::connect(&window, &MainWindow::managerIconClicked, &window,
                   [&core] { core.management().ShowManagerAddress(); });
  // The changed hook only reports later changes, so the first state is set by hand.
  window.SetManagerIconVisible(core.management().iconShown());
  window.show();
  splash.raise();
  // From here closing the last window ends the loop; set earlier, the first-start dialogs would
  // have counted.
  app.setQuitOnLastWindowClosed(true);
  const int code = app.exec();
  // Cleared before Stop as well, so that nothing the stop sets off can reach the window through
  // them.
  core.management().setHooks({});  // the window goes now
  // However the loop ended; a second stop after the operator's Yes writes nothing new.
  core.Stop();
  return code;
}

}  // namespace tovalo::doriradu::ui
