#pragma once
#include <QObject>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "manager/core/ManagerCore.h"
#include "manager/net/ManagerConnection.h"
#include "manager/net/SentWatch.h"
#include "manager/ui/Dialogs.h"
#include "manager/ui/MainWindow.h"

namespace tovalo::manager {

// Where the program's outside facts come from; tests put their own.
struct AppEnvironment {
  QString settingsFile;     // empty: the per-user store
  QString optionsDumpPath;  // empty: options.txt in the home directory
  QString computerName;     // empty: this machine's name
  // How long Exit waits for a Doriradu that takes nothing of its upload before it says so
  // and stays.
  int flushLimitMs = ManagerConnection::kDefaultFlushLimitMs;
  int loginTimeLimitMs = 0;  // 0: the core's own (30 s)
  // Opens the written dump in its viewer; empty: the desktop's default one.
  std::function<void(const QString& path)> openFile;
  // CAs trusted besides the system's (tests make their own).
  QList<QSslCertificate> extraCas;
};

// The Manager put together: the core, the connection and the windows, and the host that
// joins them.
class ManagerApp : public QObject, public ManagerHost {
  Q_OBJECT

 public:
  // dialogs: nothing for the real message boxes and dialogs.
  explicit ManagerApp(AppEnvironment environment = {}, ui::Dialogs* dialogs = nullptr);
  ~ManagerApp() override;

  // Reads the settings store and shows the login panel.
  void Start();

  ManagerCore& core() { return core_; }
  ui::MainWindow& window() { return *window_; }
  ManagerConnection& connection() { return connection_; }

  // ManagerHost
  void OpenConnection(const std::string& hostName, std::uint16_t port) override;
  void Send(std::string_view record) override;
  bool Encrypted() override {
    return connection_.tls() && connection_.socket().isEncrypted();
  }
  void CloseConnection() override;
  void EndProgram() override;
  void StartLoginTimer(std::chrono::milliseconds limit) override;
  void StopLoginTimer() override;
  void StoreManagerPort(const std::string& portText) override;
  void ShowMessage(MessageIcon icon, const std::string& title, const std::string& text) override;
  void SetBusy(bool busy) override;
  void SelectLoginBox(LoginBox box) override;
  void ShowLoginAttempt(bool underWay) override;
  void ShowLoginNote(const std::string& text) override;
  void ShowTabPanel() override;
  void ShowLoginPanel() override;
  void ShowStatus(const std::string& text, bool red) override;
  void EnableEditing(bool on) override;
  void DirectoryChanged() override;
  void ConnectedChanged() override;
  void SetLoginPassword(const std::string& password) override;
  void SaveOptionsDump(const std::string& text) override;

 signals:
  // Every byte of the last upload has left; the program may end.
  void Ended();

 private:
  // Dialogs never run inside a read: what the core hands the windows runs from the event
  // loop afterwards, one at a time, in order.
  void Later(std::function<void()> task);
  void RunWindowTasks();
  void OfferOptionsDump(const std::string& text);
  void UploadWaitOver(bool sent);
  void FinishEnd();

  AppEnvironment environment_;
  ManagerCore core_;
  ManagerConnection connection_;
  std::unique_ptr<ui::Dialogs> ownDialogs_;
  ui::Dialogs* dialogs_;
  std::unique_ptr<ui::MainWindow> window_;
  bool busy_ = false;
  bool ending_ = false;
  bool ended_ = false;
  QTimer loginTimer_;
  std::unique_ptr<SentWatch> sentWatch_;  // Exit waiting for its upload to leave
  std::deque<std::function<void()>> windowTasks_;
  bool tasksScheduled_ = false;
  bool runningTask_ = false;
  // At most one dump waits for its turn: a later one replaces the file anyway.
  std::optional<std::string> waitingDump_;
};

}  // namespace tovalo::manager
