#pragma once
// The client's windows bound to its core: they render what the core announces and hand
// the user's actions back. Dialogs that the core asks for open once the current event is
// done, so a record is never handled inside another.
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

#include "client/core/BannerOptions.h"
#include "client/core/ClientEvents.h"
#include "client/core/EntryCompletion.h"
#include "client/core/TimeForm.h"
#include "client/ui/BannerBoxes.h"
#include "client/ui/DesktopNotice.h"
#include "client/ui/MessageBox.h"

namespace tovalo::platform {
class SettingsStore;
}

namespace tovalo::client {
class ClientCore;
}

namespace tovalo::client::ui {

class BannerWindow;
class ConnectDialog;
class MainWindow;
class SysTray;
class WindowPlace;

class ClientWindows : public QObject, public ClientEvents {
  Q_OBJECT
 public:
  struct Hooks {
    std::function<void()> exitProgram;          // after the closing sequence
    std::function<void()> startReviver;         // "reload"
    MessageBoxFn ask;                           // the message boxes (tests stand in)
    WarningFn warn;                             // the system's warning box (tests stand in)
    std::function<void(const QString&)> trace;  // "--verbose": one line per event
    DesktopNoticeFn notify;                     // where no banner can be placed
    QString platformName;                       // empty: the running platform plugin's
    AskTimeFn askTime;                          // frmTime (tests stand in)
    InputBoxFn askText;                         // frmInput (tests stand in)
    std::function<void(bool)> setTls;           // the Options dialog's "Encrypted connection"
    SysTray* tray = nullptr;                    // the icon start-up made; the windows own it
    // frmLogin with the password box: the name and password OK gave; none when closed.
    std::function<std::optional<std::pair<QString, QString>>(const QString& name,
                                                             const QString& reason)>
        askPassword;
    // Change Password: the old and the new password; none when cancelled.
    std::function<std::optional<std::pair<QString, QString>>()> askPasswordChange;
  };
  ClientWindows(ClientCore& core, platform::SettingsStore& store, Hooks hooks);
  ~ClientWindows() override;

  MainWindow& mainWindow() { return *main_; }
  BannerWindow& bannerWindow() { return *banner_; }
  ConnectDialog* connectDialog() const { return connect_; }
  // False where messages go out as desktop notifications instead of banners.
  bool bannersPlaceable() const { return bannersPlaceable_; }

  // The status band's animation, started by the host.
  void StartStatusText(const std::string& text, bool statusColour);

  // ClientEvents
  void OnNotice(const Notice& notice) override;
  void OnExit() override;
  void OnReload() override;
  void OnReconnectDialog(bool open) override;
  void OnRetryPlanned(std::int64_t ms) override;
  void OnCaptionChanged(const std::string& caption) override;
  void OnShowMainWindow() override;
  void OnShowPersonalList() override;
  void OnShowFullList() override;
  void OnEntryText(const std::string& text) override;
  void OnEntrySelectAll() override;
  void OnHistoryAppended(const std::string& text) override;
  void OnExpandMainWindow() override;
  void OnPeopleChanged() override;
  void OnInboxChanged(const ListChange& change) override;
  void OnQueuedChanged(const ListChange& change) override;
  void OnInboxEntryAdded(std::size_t index) override;
  void OnQueuedEntryAdded(std::size_t index) override;
  void OnBannerAdded(const std::string& text) override;
  void OnBannerOptionsChanged() override;
  void OnRecordHandled(const std::string& command) override;
  void OnPasswordNeeded(const std::string& reason) override;
  void OnPasswordChangeAnswer(bool changed, const std::string& reason) override;

  // "Trust this Doriradu?": the message box with Yes and No; true for Yes.
  bool AskTrust(const QString& caption, const QString& text);

  // The Options dialog as frmConnect opens it (not in editing mode).
  void ShowOptions(bool editing);

  // frmMain's handling of its tray icon: the right button shows the menu, the left one the
  // reconnect dialog or (connected) the window; the four menu items by their keys.
  void OnSysTrayMouseDown(int button);
  void OnMenuClick(int index, const QString& key);
  QWidget* aboutWindow() const;

 signals:
  // The tray tip follows the caption.
  void captionChanged(const QString& caption);

 private:
  void OpenReconnectDialog();
  void ScheduleReconnectDialog();
  // The dialog's line under its text: the countdown, or why there is none.
  void ShowRetryState();
  void SchedulePeopleRender();
  void ConnectTray();
  // The user's actions in frmMain, each group bound in a file of its own.
  void ConnectCompose();   // lists of people, message entry, Send (ComposeHandling.cpp)
  void ConnectMessages();  // inbox, queued list, Send Later (MessageHandling.cpp)
  void ConnectOptions();   // the options panel (OptionsHandling.cpp)
  void ToggleMainWindow(bool releaseTopmost);
  // The screen area the banner rows cover now; empty when none shows.
  QRect BannerArea() const;
  // False, after a box saying which characters, when Windows-1252 cannot carry typed.
  bool Carried(const QString& typed);

  ClientCore& core_;
  platform::SettingsStore& store_;
  Hooks hooks_;
  std::unique_ptr<MainWindow> main_;
  std::unique_ptr<BannerBoxes> bannerBoxes_;
  std::unique_ptr<BannerWindow> banner_;
  WindowPlace* place_ = nullptr;  // owned by the main window
  QPointer<ConnectDialog> connect_;
  QPointer<QWidget> about_;
  bool bannersPlaceable_ = true;
  bool peopleRenderPending_ = false;
  std::int64_t nextTryMs_ = -1;

  // ---- compose ----
  EntryCompletion completion_;  // Combo1's one-shot flag

  // ---- inbox, queued list, Send Later ----
  void BindInboxMenu();
  void BindQueuedMenu();
  void ShowInboxMessage();  // double-click: the message in the scrolling box

  // ---- options ----
  // Command8: opens the panel with the options in force, or closes it.
  void ToggleOptionsPanel();
  void ShowOptionsInForce();
  void ChangePassword();                // Command10
  bool openPanelWhenExpanded_ = false;  // Command8 pressed in a collapsed window
  // The options in force the panel was last loaded with.
  BannerOptions panelLoaded_;
  bool panelLoadedBeep_ = true;
};

}  // namespace tovalo::client::ui
