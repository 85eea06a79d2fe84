#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace tovalo::doriradu::testing {

// The real tovalo2-doriradu, run headless on a data folder, its standard output kept line by
// line. Every wait has an upper bound and ends as soon as its condition holds.
class DoriraduProcess {
 public:
  static constexpr int kWaitMs = 10'000;

  // program: the windowed tovalo2-doriradu unless another is named (tovalo2-doriradud).
  explicit DoriraduProcess(QString dataDir,
                           const QString& program = QStringLiteral(TOVALO2_DORIRADU_BINARY));
  ~DoriraduProcess();  // a server still running is killed

  // The hard limit of open files the program will run under (set before Start).
  void SetOpenFileLimit(unsigned long limit);
  // Starts the program with --headless --data-dir and the extra arguments.
  void Start(const QStringList& extraArguments = {});
  // Starts it and waits for the "Using:" line of its start (the listeners open right
  // after it).
  bool StartAndWaitReady(const QStringList& extraArguments = {});

  // Waits until a line (from the first one on) holds needle; false at the time limit or
  // when the program ended without writing it.
  bool WaitForLine(const QString& needle, int timeoutMs = kWaitMs);
  // The first line holding needle, if it came already.
  std::optional<QString> FindLine(const QString& needle) const;
  const QStringList& lines() const { return lines_; }

  bool SendSignal(int signalNumber) const;
  bool WaitForExit(int timeoutMs = kWaitMs);
  int exitCode() const { return process_.exitCode(); }
  QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }
  QString standardError();
  bool running() const { return process_.state() != QProcess::NotRunning; }
  qint64 pid() const { return process_.processId(); }

 private:
  void ReadOutput();

  QString dataDir_;
  QProcess process_;
  QByteArray partial_;
  QStringList lines_;
};

}  // namespace tovalo::doriradu::testing
