#include "client/ui/ClientWindows.h"

#include <QGuiApplication>
#include <QTimer>

#include "client/core/ClientCore.h"
#include "client/ui/BannerWindow.h"
#include "client/ui/Dialogs.h"
#include "client/ui/Look.h"
#include "client/ui/MainWindow.h"
#include "client/ui/OptionsPanel.h"
#include "client/ui/StatusBand.h"
#include "client/ui/WindowPlace.h"
#include "common/platform/SettingsStore.h"
#include "common/text/UiText.h"

namespace tovalo::client::ui {

ClientWindows::ClientWindows(ClientCore& core, platform::SettingsStore& store, Hooks hooks)
    : core_(core), store_(store), hooks_(std::move(hooks)) {
  if (!hooks_.ask) hooks_.ask = RealMessageBox();
  if (!hooks_.warn) hooks_.warn = RealWarningBox();
  if (!hooks_.notify) hooks_.notify = RealDesktopNotice();
  if (!hooks_.askPassword)
    hooks_.askPassword = [this](const QString& name, const QString& reason)
        -> std::optional<std::pair<QString, QString>> {
      LoginDialog dialog(store_, name);
      dialog.AskPassword(reason);
      // Told from inside the dialog's loop: by then it is up and its password box has the keys.
      if (hooks_.trace)
        QTimer::singleShot(0, &dialog, [this, reason] {
          hooks_.trace("login dialog with password box: " + reason);
        });
      if (dialog.exec() != QDialog::Accepted || !dialog.confirmed()) return std::nullopt;
      return std::pair{dialog.name(), dialog.password()};
    };
  if (!hooks_.askPasswordChange)
    hooks_.askPasswordChange = [this]() -> std::optional<std::pair<QString, QString>> {
      ChangePasswordDialog dialog(main_.get());
      if (dialog.exec() != QDialog::Accepted) return std::nullopt;
      return std::pair{dialog.oldPassword(), dialog.newPassword()};
    };
  bannersPlaceable_ = BannersCanBePlaced(
      hooks_.platformName.isEmpty() ? QGuiApplication::platformName() : hooks_.platformName);
  main_ = std::make_unique<MainWindow>(core_, hooks_.tray);
  bannerBoxes_ =
      std::make_unique<BannerBoxes>(hooks_.ask, hooks_.warn, [this](const std::string& name) {
        // The user asked for the window: it comes forward with the keyboard in the entry.
        place_->Show(true);
        core_.SelectOnlyRecipient(name);
      });
  // Banners go to the screen this workstation chose, else the primary one.
  banner_ = std::make_unique<BannerWindow>(
      core_.banners(), *bannerBoxes_, [this] { return core_.state().acceptedName; },
      store_.Read("Client", "BannerScreen"));
  place_ = new WindowPlace(*main_, [this] { return BannerArea(); });
  main_->statusBand()->setFinished([this] { core_.OnStatusLineFree(); });
  ConnectTray();
  ConnectCompose();
  ConnectMessages();
  ConnectOptions();
}

ClientWindows::~ClientWindows() {
  if (connect_) delete connect_.data();
  if (about_) delete about_.data();
}

void ClientWindows::StartStatusText(const std::string& text, bool statusColour) {
  // The connection text stands behind the cover at once and is swept in.
  if (statusColour)
    main_->statusBand()->Sweep(text, true);
  else
    main_->statusBand()->Show(text, false);
}

void ClientWindows::OnNotice(const Notice& notice) {
  QTimer::singleShot(0, this, [this, notice] {
    hooks_.ask(MessageBoxRequest{text::FromWire(notice.text), false, text::FromWire(notice.caption),
                                 notice.icon, false});
    if (notice.exitAfter) core_.ExitClient();
  });
}

// The Doriradu wants a password: frmLogin with the reason and the password box, until the
// user gives one the wire can carry or closes the dialog.
void ClientWindows::OnPasswordNeeded(const std::string& reason) {
  QTimer::singleShot(0, this, [this, reason] {
    if (!core_.passwordAsked()) return;
    const auto answer =
        hooks_.askPassword(text::FromWire(core_.state().loginName), text::FromWire(reason));
    if (!answer) {
      core_.DeclinePassword();
      return;
    }
    const std::string refusal =
        core_.LogInWithPassword(text::ToWire(answer->first), text::ToWire(answer->second));
    if (!refusal.empty()) {
      hooks_.ask(MessageBoxRequest{text::FromWire(refusal), false, "Tovalo2", true, false});
      OnPasswordNeeded(reason);
    }
  });
}

bool ClientWindows::AskTrust(const QString& caption, const QString& text) {
  return hooks_.ask(MessageBoxRequest{text, true, caption, true, false}) == kAnswerYes;
}

void ClientWindows::OnExit() {
  if (hooks_.trace) hooks_.trace("exit");
  if (connect_) connect_->done(0);
  main_->AllowClose();
  main_->close();
  banner_->close();
  if (hooks_.exitProgram) hooks_.exitProgram();
}

void ClientWindows::OnReload() {
  if (hooks_.startReviver) hooks_.startReviver();
}

void ClientWindows::OnReconnectDialog(bool open) {
  if (hooks_.trace) hooks_.trace(open ? "reconnect dialog open" : "reconnect dialog closed");
  if (!open) {
    if (connect_) connect_->done(0);
    return;
  }
  ScheduleReconnectDialog();
}

// Opened once the socket's event is over, modally.
void ClientWindows::ScheduleReconnectDialog() {
  QTimer::singleShot(0, this, [this] {
    if (core_.reconnectDialogOpen() && !connect_) OpenReconnectDialog();
  });
}

void ClientWindows::OpenReconnectDialog() {
  // Modal to the main window only: the tray icon must still bring the dialog forward.
  auto* dialog = new ConnectDialog(main_.get());
  dialog->setWindowModality(Qt::WindowModal);
  connect_ = dialog;
  ShowRetryState();
  connect(dialog, &ConnectDialog::connectClicked, this, [this] { core_.ConnectNow(); });
  connect(dialog, &ConnectDialog::optionsClicked, this, [this] { ShowOptions(false); });
  connect(dialog, &ConnectDialog::exitClicked, this, [this] {
    if (connect_) connect_->done(0);
    core_.ExitClient();
  });
  // Only the first loss of a connection in use takes the keyboard; the dialog's later
  // returns appear without taking it from whatever the user is typing in.
  const bool toFront = core_.reconnectDialogToFront();
  dialog->setAttribute(Qt::WA_ShowWithoutActivating, !toFront);
  if (toFront) {
    QTimer::singleShot(0, dialog, [dialog] {
      dialog->raise();
      dialog->activateWindow();
    });
  }
  if (hooks_.trace && core_.replacedElsewhere()) hooks_.trace("reconnect dialog: replaced");
  dialog->exec();
  delete dialog;
  // The connection was lost again while this dialog was closing: the next one opens.
  if (core_.reconnectDialogOpen()) ScheduleReconnectDialog();
}

void ClientWindows::OnRetryPlanned(std::int64_t ms) {
  nextTryMs_ = ms;
  ShowRetryState();
}

void ClientWindows::ShowRetryState() {
  if (!connect_) return;
  if (core_.replacedElsewhere()) {
    connect_->ShowReplaced();
  } else {
    connect_->ShowNextTry(nextTryMs_);
  }
}

void ClientWindows::ShowOptions(bool editing) {
  OptionsDialog::Hooks hooks;
  hooks.ask = hooks_.ask;
  hooks.closeIfInError = [this] { core_.CloseIfInError(); };
  hooks.applyTls = hooks_.setTls;
  hooks.apply = [this](const QString& name, std::uint16_t port) {
    core_.SetServer(text::ToWire(name), port);
  };
  // Opened from the reconnect dialog it stands above it.
  OptionsDialog dialog(store_, text::FromWire(core_.state().serverName), core_.state().serverPort,
                       editing, std::move(hooks), connect_.data());
  dialog.exec();
}

void ClientWindows::OnCaptionChanged(const std::string& caption) {
  main_->setWindowTitle(text::FromWire(caption));
  main_->UpdateTrayIcon(text::FromWire(caption));
  emit captionChanged(text::FromWire(caption));
}

void ClientWindows::OnShowMainWindow() { place_->Show(false); }

QRect ClientWindows::BannerArea() const {
  if (!banner_ || !banner_->isVisible() || banner_->lines().empty()) return {};
  return banner_->frameGeometry();
}


// A burst of changes draws the lists once.
void ClientWindows::OnPeopleChanged() {
  if (peopleRenderPending_) return;
  peopleRenderPending_ = true;
  QTimer::singleShot(0, this, [this] {
    peopleRenderPending_ = false;
    main_->RenderPeople();
  });
}

// The rows follow at once, one change at a time: the views draw what is in sight later.
void ClientWindows::OnInboxChanged(const ListChange& change) { main_->inbox()->Apply(change); }

void ClientWindows::OnQueuedChanged(const ListChange& change) { main_->queued()->Apply(change); }

void ClientWindows::OnInboxEntryAdded(std::size_t index) {
  main_->inbox()->SelectEntry(index);
  if (hooks_.trace) hooks_.trace(QString("inbox entry %1").arg(index + 1));
}

void ClientWindows::OnBannerAdded(const std::string& text) {
  if (hooks_.trace) hooks_.trace("banner " + text::FromWire(text));
  if (bannersPlaceable_) {
    banner_->OnBannerAdded();
    return;
  }
  if (hooks_.trace) hooks_.trace("desktop notice");
  hooks_.notify(text::FromWire(text));
  // The notification carries it; the banner model keeps nothing nobody can see.
  Banners& banners = core_.banners();
  while (!banners.shown().empty()) banners.Remove(banners.shown().front().number);
  banners.ClearWaiting();
}

void ClientWindows::OnBannerOptionsChanged() {
  const BannerOptions& o = core_.state().banner;
  banner_->ApplyOptions(ToColor(o.backColour), ToColor(o.textColour), o.speed);
  // An open panel keeps what the user chose and has not applied yet (a save of the personal
  // list changes nothing in force); options that came into force otherwise (the Doriradu's,
  // at an acceptance) are shown.
  const bool sameInForce = o == panelLoaded_ && core_.state().globalBeep == panelLoadedBeep_;
  if (main_->optionsPanel()->isHidden() || !sameInForce) ShowOptionsInForce();
}

}  // namespace tovalo::client::ui

namespace tovalo::client::ui {

void ClientWindows::OnRecordHandled(const std::string& command) {
  if (!hooks_.trace) return;
  QString line = "record " + text::FromWire(command);
  if (command == "userlist")
    line += QString(" full=%1 personal=%2")
                .arg(core_.fullList().size())
                .arg(core_.personalList().size());
  if (command == "message" || command == "accepted")
    line += QString(" inbox=%1 queued=%2").arg(core_.inbox().size()).arg(core_.queued().size());
  hooks_.trace(line);
}

}  // namespace tovalo::client::ui
