// Renders the client's windows offscreen to PNG files for review, next to the Doriradu's:
// client-screenshots OUTPUT_FOLDER
//   client-main-collapsed.png  the main window after login, collapsed
//   client-status-sweep.png    its status band while a new text is swept in
//   client-main-options.png    expanded, with the options panel open
//   client-main-picker.png     the same with the background colour picker open
//   client-banner.png          banner rows at the top of the screen
//   client-messagebox.png      a message shown in the box, and client-messagebox-yesno.png
//   client-inputbox.png        the input box
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

#include "FakeClientHost.h"
#include "client/ui/BannerWindow.h"
#include "client/ui/ClientWindows.h"
#include "client/ui/Dialogs.h"
#include "client/ui/Look.h"
#include "client/ui/MainWindow.h"
#include "client/ui/MessageBox.h"
#include "client/ui/OptionsPanel.h"
#include "client/ui/StatusBand.h"
#include "common/platform/SettingsStore.h"
#include "common/wire/ClientMessages.h"
#include "popup/PopUp.h"

namespace {

using namespace tovalo::client;
using tovalo::client::testing::FakeClientHost;
using tovalo::client::testing::Rec;

// The path goes to stdout only once the file is written, so stdout lists just the pictures made. A
// failure goes to stderr and comes back as false, which main turns into its exit code.
bool SavePixmap(const QPixmap& pixmap, const QDir& folder, const char* name) {
  const QString path = folder.filePath(QString(name) + ".png");
  if (!pixmap.save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

// Events are processed after show so that pending layout and painting are done before the grab.
// The window is left visible; the caller hides it.
bool Save(QWidget& window, const QDir& folder, const char* name) {
  window.show();
  QApplication::processEvents();
  return SavePixmap(window.grab(), folder, name);
}

// A user who has been working a while: people, a personal list, inbox and queued entries.
void LogIn(ClientCore& core, FakeClientHost& host) {
  host.state = SocketState::Connected;
  core.OnConnected();
  // Each name ends in \x83 and the list closes with \x86, as does each value after it. The pieces
  // are separate literals because a hex escape takes in every hex digit that follows: \x83 and the
  // C of Carol in one literal would be read as \x83C.
  const std::string settings =
      "Bob\x83"
      "Carol\x83\x86"
      "12845056\x86"
      "16777215\x86"
      "True\x86"
      "100\x86";
  // Five fields to an entry, the first four ended by \x8f and the last by \x90: time, person,
  // text, kind and the box it lies in.
  const std::string messages =
      "2026/12/16 08:55:10\x8f"
      "Carol\x8f"
      "Budget meeting moved to 3pm\x8f"
      "message\x8f"
      "INBOX\x90"
      "2026/12/17 09:00:00\x8f"
      "Bob\x8f"
      "Don't forget the review\x8f"
      "message\x8f"
      "QUEUED\x90";
  core.OnBytes(Rec("identify") +
               Rec("accepted", settings + "\xa4" + messages + "\xa4True", "Alice"));
  core.OnBytes(tovalo::wire::BuildUserList(
      {"Bob", "Dave"}, {"Alice", "Bob", "Carol", "Dave", "Erin", "Frank"}, {"Van"}));
  core.OnBytes(Rec("message", "Bob", "Lunch at noon? The usual place.", "2026/12/16 09:05:03"));
  host.AdvanceSeconds(1);  // the tones, then the delivery
  QApplication::processEvents();
}

// Ticks by hand instead of waiting for the timer. The bound of 200 keeps a sweep that does not end
// from hanging the program.
void FinishStatus(ui::StatusBand& band) {
  for (int i = 0; i < 200 && band.animating(); ++i) band.Tick();
}

// Steps the height by hand, at most 100 times, then lets the layout catch up with the new size
// before a grab.
void FinishMove(ui::MainWindow& main) {
  for (int i = 0; i < 100 && main.moving(); ++i) main.StepHeight();
  QApplication::processEvents();
}

// The main window with its open picker's pop-up drawn where it lies on the screen.
QPixmap WithPopUp(ui::MainWindow& main, tovalo::popup::PopUp& picker) {
  // The pop-up is a window of its own, so grabbing main alone leaves it out.
  QPixmap shot = main.grab();
  if (QWidget* window = picker.PopUpWindowHandle()) {
    QPainter painter(&shot);
    // Both positions are on the screen, so their difference is the place inside the shot: with
    // main at 40,40, a pop-up at 60,240 is drawn at 20,200. What reaches past main's edge is cut
    // off by the pixmap.
    painter.drawPixmap(window->geometry().topLeft() - main.geometry().topLeft(), window->grab());
  }
  return shot;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to be set before QApplication is built, which picks its platform then. A value already in
  // the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Counted after QApplication is built, since that takes the Qt options it knows out of argc and
  // argv.
  if (argc != 2) {
    std::fprintf(stderr, "usage: client-screenshots OUTPUT_FOLDER\n");
    return 2;
  }
  QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.mkpath(".")) {
    std::fprintf(stderr, "cannot make %s\n", argv[1]);
    return 1;
  }

  QTemporaryDir settingsDir;
  tovalo::platform::SettingsStore store(QDir(settingsDir.path()).filePath("Tovalo2.conf"));
  FakeClientHost host;
  ClientConfig config;
  config.serverName = "office";
  config.loginName = "alice";
  config.workstationName = "PC1";
  ClientCore core(host, config, [] { return 0.0; });
  ui::ClientWindows::Hooks hooks;
  hooks.ask = [](const ui::MessageBoxRequest&) { return ui::kAnswerOk; };
  ui::ClientWindows windows(core, store, std::move(hooks));
  // The events and the status sink are in place before Start, so what the core reports from there
  // on reaches the windows.
  core.setEvents(&windows);
  host.statusSink = [&windows](const std::string& text, bool statusColour) {
    windows.StartStatusText(text, statusColour);
  };
  core.Start();
  LogIn(core, host);

  ui::MainWindow& main = windows.mainWindow();
  main.move(40, 40);
  bool ok = true;
  FinishStatus(*main.statusBand());
  // Save stands on the left of && so that it runs even after an earlier failure; the other way
  // round, one failed picture would skip the rest.
  ok = Save(main, folder, "client-main-collapsed") && ok;
  // The status band mid-sweep: the cover with the logo on its edge reveals the new text.
  ui::StatusBand& band = *main.statusBand();
  band.Show("Message received by Bob", false);
  // With the timer stopped, only the four ticks below move the sweep, so the picture does not
  // depend on how fast the machine is.
  band.timer().stop();
  for (int tick = 0; tick < 4; ++tick) band.Tick();
  ok = SavePixmap(band.grab(), folder, "client-status-sweep") && ok;
  FinishStatus(band);

  main.ToggleCollapse();
  FinishMove(main);
  main.optionsButton()->click();
  main.optionsPanel()->SampleTick();
  QApplication::processEvents();
  ok = Save(main, folder, "client-main-options") && ok;

  tovalo::popup::PopUp& picker = *main.optionsPanel()->picker(0);
  main.optionsPanel()->OpenPicker(0);
  QApplication::processEvents();
  ok = SavePixmap(WithPopUp(main, picker), folder, "client-main-picker") && ok;
  picker.ClosePopUp();

  ui::BannerWindow& banner = windows.bannerWindow();
  core.OnBytes(Rec("message", "Carol", "Fire drill at 11:00, please leave by the east stairs",
                   "2026/12/16 09:06:40"));
  host.AdvanceSeconds(1);
  banner.show();
  for (int i = 0; i < 400; ++i) banner.Tick();
  QApplication::processEvents();
  // At most the left 900 pixels are kept: a banner 1920 wide is cropped to 900, one 800 wide is
  // saved whole.
  ok = SavePixmap(banner.grab(QRect(0, 0, std::min(banner.width(), 900), banner.height())), folder,
                  "client-banner") &&
       ok;

  ui::MessageBoxDialog box(ui::MessageBoxRequest{" Lunch at noon? The usual place.", false,
                                                 "At 2026/12/16 09:05:03 from Bob", false, true});
  ok = Save(box, folder, "client-messagebox") && ok;
  box.hide();
  ui::MessageBoxDialog question(ui::MessageBoxRequest{
      "These options are for administrators only. Are you sure that you want to continue?", true,
      "Continue?", true, false});
  ok = Save(question, folder, "client-messagebox-yesno") && ok;
  question.hide();

  ui::InputBoxDialog input("Enter the name of the person to send to", "Tovalo2", "Bob");
  ok = Save(input, folder, "client-inputbox") && ok;

  ui::LoginDialog login(store, "alice");
  login.AskPassword("Incorrect password");
  login.passwordBox()->setText("secret");
  ok = Save(login, folder, "client-login-password") && ok;
  login.hide();
  ui::ChangePasswordDialog change;
  change.oldBox()->setText("old");
  ok = Save(change, folder, "client-changepassword") && ok;

  // The windows are declared after the core and so destroyed before it; detaching them keeps the
  // core from calling into windows that are gone.
  core.setEvents(nullptr);
  return ok ? 0 : 1;
}
