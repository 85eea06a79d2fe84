/*
 * Joins the core, the connection and the window. Socket signals go into core_ as wire text, and
 * the core answers through the host methods, which pass its wishes to the connection or the
 * window. Messages and the options dump wait in windowTasks_ and run from the event loop. Ending
 * goes from EndProgram, through a wait when bytes are still unsent, to FinishEnd, which emits
 * Ended once the connection has closed.
 */
#include "manager/app/ManagerApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include "common/platform/MachineNames.h"
#include "common/platform/ProgramFileDate.h"
#include "common/platform/ServerTrust.h"
#include "common/platform/SettingsStore.h"
#include "common/text/UiText.h"
#include "manager/app/OptionsDumpFile.h"
#include "tovalo2/BuildSettings.h"

namespace tovalo::manager {
namespace {

constexpr char kDefaultServerName[] = "127.0.0.1";
constexpr int kDefaultManagerPort = 5127;

platform::SettingsStore Store(const QString& file) {
  return file.isEmpty() ? platform::SettingsStore() : platform::SettingsStore(file);
}

}  // namespace

ManagerApp::ManagerApp(AppEnvironment environment, ui::Dialogs* dialogs)
    : environment_(std::move(environment)),
      core_(*this, std::string(build::kLoginPhrase)),
      connection_(this, environment_.flushLimitMs) {
  // Dialogs passed in stay the caller's; ones made here belong to ownDialogs_. The window needs
  // the dialogs when it is built, so their owner can be set only afterwards.
  auto* windowDialogs = dialogs ? nullptr : new ui::WindowDialogs;
  ownDialogs_.reset(windowDialogs);
  dialogs_ = dialogs ? dialogs : windowDialogs;
  window_ = std::make_unique<ui::MainWindow>(core_, *dialogs_);
  if (windowDialogs) windowDialogs->setOwner(window_.get());

  connect(&connection_, &ManagerConnection::Connected, this, [this](const QString& peer) {
    const QString name =
        environment_.computerName.isEmpty() ? platform::ComputerName() : environment_.computerName;
    core_.OnConnected(text::ToWire(peer), text::ToWire(name));
  });
  connect(&connection_, &ManagerConnection::BytesReceived, this, [this](const QByteArray& bytes) {
    core_.OnBytes({bytes.constData(), static_cast<std::size_t>(bytes.size())});
  });
  connect(&connection_, &ManagerConnection::SocketError, this,
          [this](int number, const QString& description) {
            core_.OnSocketError(number, text::ToWire(description));
          });
  connect(&connection_, &ManagerConnection::ClosedByPeer, this, [this] { core_.OnClosedByPeer(); });
  connect(&connection_, &ManagerConnection::TrustRefused, this,
          [this](const QString& message) { core_.OnTrustRefused(text::ToWire(message)); });
  connect(window_.get(), &ui::MainWindow::CloseRequested, this, [this] { core_.Cancel(); });
  loginTimer_.setSingleShot(true);
  connect(&loginTimer_, &QTimer::timeout, this, [this] { core_.OnLoginTimeLimit(); });
}

// The watch goes first because it works on the connection's socket. Signals are cut before Close
// so that closing cannot call back into the core. The wait cursor belongs to the whole application
// and would outlast this object, and the window goes while the core and dialogs it was given still
// exist.
ManagerApp::~ManagerApp() {
  sentWatch_.reset();
  connection_.disconnect(this);
  connection_.Close();
  SetBusy(false);
  window_.reset();
}

void ManagerApp::Start() {
  const platform::SettingsStore store = Store(environment_.settingsFile);
  const QString name =
      store.Read(platform::kServerSection, platform::kServerNameKey, kDefaultServerName);
  // Encrypted, the manager port is the Doriradu's TLS one.
  const bool tls = store.ReadFlag(platform::kServerSection, platform::kTlsKey, false);
  // Each mode has its own key and default, so switching encryption does not lose the other port.
  const int port =
      tls ? store.ReadNumber(platform::kServerSection, platform::kServerManagerTlsPortKey,
                             platform::kDefaultServerManagerTlsPort)
          : store.ReadNumber(platform::kServerSection, platform::kServerManagerPortKey,
                             kDefaultManagerPort);
  connection_.setTls(tls);
  platform::TrustHooks trust =
      platform::StoreTrustHooks(store, [this](const QString& caption, const QString& text) {
        const bool wasBusy = busy_;
        SetBusy(false);  // a question wants the normal pointer
        const bool yes = dialogs_->Ask(caption, text);
        // The question runs its own event loop, so the attempt may have ended meanwhile; the wait
        // cursor returns only if the core is still connecting.
        if (wasBusy && core_.phase() == Phase::Connecting) SetBusy(true);
        return yes;
      });
  trust.extraCas = environment_.extraCas;
  connection_.setTrust(std::move(trust));
  window_->SetAbout(QCoreApplication::applicationVersion().isEmpty()
                        ? QString::fromLatin1(build::kVersion.data(), build::kVersion.size())
                        : QCoreApplication::applicationVersion(),
                    platform::ProgramFileDateText());
  window_->show();
  // The cast keeps the low 16 bits: 70000 here would show as 4464.
  window_->SetLogin(name, QString::number(static_cast<quint16>(port)));
  window_->ShowEncryption(tls);
}

void ManagerApp::OpenConnection(const std::string& hostName, std::uint16_t port) {
  connection_.Open(text::FromWire(hostName), port);
}

void ManagerApp::Send(std::string_view record) { connection_.Send(record); }

void ManagerApp::CloseConnection() { connection_.Close(); }

// After the messages handed over before it. The window stays while an upload is leaving;
// one that has not left within the limit keeps the Manager open.
void ManagerApp::EndProgram() {
  // A repeated call never starts a second wait. With no watch yet, the task queued by the first
  // call still decides.
  if (ending_) {
    // The connection ended while Exit waited: nothing more can leave.
    if (sentWatch_ && connection_.socket().state() != QAbstractSocket::ConnectedState)
      Later([this] { FinishEnd(); });
    return;
  }
  ending_ = true;
  Later([this] {
    if (ended_ || sentWatch_) return;
    // With no connection or an empty send buffer there is nothing to wait for, so no watch is
    // made.
    if (connection_.socket().state() != QAbstractSocket::ConnectedState ||
        connection_.socket().bytesToWrite() == 0)
      return FinishEnd();
    SetBusy(true);
    // Told from the event loop: the watch is not destroyed inside its own signal.
    sentWatch_ = std::make_unique<SentWatch>(
        connection_.socket(), environment_.flushLimitMs,
        [this](bool sent) { QTimer::singleShot(0, this, [this, sent] { UploadWaitOver(sent); }); });
  });
}

void ManagerApp::UploadWaitOver(bool sent) {
  // This call was posted, so FinishEnd may have run before it arrives; the result is then out of
  // date.
  if (ended_ || !sentWatch_) return;
  sentWatch_.reset();
  if (sent) return FinishEnd();
  SetBusy(false);
  // Cleared before the core is told, so that a later EndProgram starts a fresh wait.
  ending_ = false;
  core_.OnUploadNotSent();
}

// Several paths lead here and the first one wins. Tasks still queued are dropped, so no dialog
// opens after the window is hidden.
void ManagerApp::FinishEnd() {
  if (ended_) return;
  ended_ = true;
  sentWatch_.reset();
  windowTasks_.clear();
  SetBusy(false);
  window_->hide();
  connection_.CloseWhenSent([this] { emit Ended(); });
}

void ManagerApp::StartLoginTimer(std::chrono::milliseconds limit) {
  // A positive limit from the environment replaces the core's.
  loginTimer_.start(environment_.loginTimeLimitMs > 0 ? environment_.loginTimeLimitMs
                                                      : static_cast<int>(limit.count()));
}

void ManagerApp::StopLoginTimer() { loginTimer_.stop(); }

// One timer shot serves all tasks queued before it fires.
void ManagerApp::Later(std::function<void()> task) {
  windowTasks_.push_back(std::move(task));
  if (tasksScheduled_) return;
  tasksScheduled_ = true;
  QTimer::singleShot(0, this, &ManagerApp::RunWindowTasks);
}

void ManagerApp::RunWindowTasks() {
  // Cleared first so that a task calling Later can post a new shot. If that shot fires inside an
  // open dialog it returns below, and the outer loop picks up the new task.
  tasksScheduled_ = false;
  if (runningTask_) return;  // a dialog is open: the task that opened it goes on afterwards
  runningTask_ = true;
  while (!windowTasks_.empty() && !ended_) {
    // Taken out of the queue before it runs, because the task may add to the queue or, through
    // FinishEnd, clear it.
    const std::function<void()> task = std::move(windowTasks_.front());
    windowTasks_.pop_front();
    task();
  }
  runningTask_ = false;
}

void ManagerApp::StoreManagerPort(const std::string& portText) {
  // The port is stored under the key of the connection's current mode, matching what Start reads.
  Store(environment_.settingsFile)
      .Write(
          platform::kServerSection,
          connection_.tls() ? platform::kServerManagerTlsPortKey : platform::kServerManagerPortKey,
          text::FromWire(portText));
}

void ManagerApp::ShowMessage(MessageIcon icon, const std::string& title, const std::string& text) {
  Later([this, icon, title = text::FromWire(title), text = text::FromWire(text)] {
    // Read when the box opens, not when it was queued. Afterwards the wait cursor returns only if
    // a login or an upload is still being waited for.
    const bool wasBusy = busy_;
    SetBusy(false);  // a message box wants the normal pointer
    dialogs_->Message(icon, title, text);
    if (wasBusy && (core_.LoginUnderWay() || sentWatch_)) SetBusy(true);
  });
}

void ManagerApp::SetBusy(bool busy) {
  // Override cursors stack, so each set needs exactly one restore; ignoring a repeated value keeps
  // them paired. Without a QApplication there is no cursor and busy_ stays as it was.
  if (busy == busy_ || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  busy_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void ManagerApp::SelectLoginBox(LoginBox box) { window_->SelectLoginBox(box); }
void ManagerApp::ShowLoginAttempt(bool underWay) { window_->ShowLoginAttempt(underWay); }
void ManagerApp::ShowLoginNote(const std::string& text) {
  window_->ShowLoginStatus(text::FromWire(text));
}
void ManagerApp::ShowTabPanel() { window_->ShowTabPanel(); }
void ManagerApp::ShowLoginPanel() { window_->ShowLoginPanel(); }
void ManagerApp::ShowStatus(const std::string& text, bool red) {
  window_->ShowStatus(text::FromWire(text), red);
}
void ManagerApp::EnableEditing(bool on) { window_->EnableEditing(on); }
void ManagerApp::DirectoryChanged() { window_->RenderDirectory(); }
void ManagerApp::ConnectedChanged() { window_->RenderConnected(); }
void ManagerApp::SetLoginPassword(const std::string& password) {
  window_->SetLoginPassword(text::FromWire(password));
}

void ManagerApp::SaveOptionsDump(const std::string& text) {
  // If dumps A, B and C arrive while a dialog is open, A queues the task, B and C only replace the
  // text, and C alone is written.
  const bool queued = waitingDump_.has_value();
  waitingDump_ = text;
  if (queued) return;
  Later([this] {
    const std::string dump = std::move(*waitingDump_);
    // Emptied before the offer, whose question lets events run: a dump arriving then must queue
    // its own task.
    waitingDump_.reset();
    OfferOptionsDump(dump);
  });
}

// The file is written before the question, so answering No still leaves it there. A failed write
// is reported and nothing is offered.
void ManagerApp::OfferOptionsDump(const std::string& text) {
  const QString path =
      environment_.optionsDumpPath.isEmpty() ? OptionsDumpPath() : environment_.optionsDumpPath;
  QString error;
  if (!WriteOptionsDump(path, text, error)) {
    dialogs_->Message(MessageIcon::Critical, QString::fromLatin1(kProgramTitle),
                      "The options dump could not be written to " + path + ": " + error);
    return;
  }
  const bool view = dialogs_->Ask(
      "Open Options Dump?", "A dump of the current Doriradu Options has been created at " + path +
                                ". Would you like to view this file now?");
  if (!view) return;
  if (environment_.openFile)
    environment_.openFile(path);
  else
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace tovalo::manager
