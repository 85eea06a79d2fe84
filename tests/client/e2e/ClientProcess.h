#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>

namespace tovalo::client::testing {

// The real tovalo2, offscreen, with a settings store of its own (XDG_CONFIG_HOME) that names
// the Doriradu and the login name, run with "--verbose" so its standard output tells what it
// handled. Every wait has an upper bound.
class ClientProcess {
 public:
  static constexpr int kWaitMs = 15'000;

  ClientProcess(QString serverName, std::uint16_t port, QString loginName);
  ~ClientProcess();  // a client still running is killed

  void Start(const QStringList& switches = {"-log", "-nosplash"});
  // Waits until a line of standard output (from the first one on) holds needle.
  bool WaitForLine(const QString& needle, int timeoutMs = kWaitMs);
  int CountLines(const QString& needle);
  bool WaitForExit(int timeoutMs = kWaitMs);
  int exitCode() const { return process_.exitCode(); }
  QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }
  qint64 pid() const { return process_.processId(); }
  // One more line for the store (before Start), such as "RetryDelay=100" under [Client].
  void AddClientSetting(const QString& line);
  // The same under another section, such as "Tls=true" under [Server].
  void AddSetting(const QString& section, const QString& line);
  // A variable of the program's environment (before Start), such as XDG_DATA_HOME.
  void SetEnvironment(const QString& name, const QString& value);
  bool running() const { return process_.state() != QProcess::NotRunning; }
  QString output();
  QString configHome() const { return config_.path(); }
  QProcessEnvironment environment() const;

 private:
  void Read();

  QString StorePath() const;

  QTemporaryDir config_;
  QTemporaryDir runtime_;
  QProcess process_;
  QProcessEnvironment extra_;
  QByteArray partial_;
  QStringList lines_;
};

}  // namespace tovalo::client::testing
