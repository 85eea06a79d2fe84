/*
 * Runs the client binary as a child process on a settings file in a temporary folder and lets a
 * test wait for what it prints. The constructor writes the file, the Add methods append to it, and
 * Start launches the program with the environment set last. Read moves standard output into
 * lines_, which is never cleared, so every wait or count looks at all lines since the start.
 */
#include "ClientProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

namespace tovalo::client::testing {

QString ClientProcess::StorePath() const {
  return QDir(config_.path()).filePath("Tovalo2/Tovalo2.conf");
}

// Names no section: the file always ends inside [Client], as the constructor and AddSetting both
// leave it.
void ClientProcess::AddClientSetting(const QString& line) {
  QFile store(StorePath());
  if (store.open(QIODevice::Append)) store.write((line + "\n").toUtf8());
}

// A section named again is read as one with the first.
void ClientProcess::AddSetting(const QString& section, const QString& line) {
  QFile store(StorePath());
  if (store.open(QIODevice::Append))
    store.write(("[" + section + "]\n" + line + "\n[Client]\n").toUtf8());
}

void ClientProcess::SetEnvironment(const QString& name, const QString& value) {
  extra_.insert(name, value);
  // process_ holds its own copy of the environment, so it is set again after each insert.
  process_.setProcessEnvironment(environment());
}

ClientProcess::ClientProcess(QString serverName, std::uint16_t port, QString loginName) {
  QDir(config_.path()).mkpath("Tovalo2");
  QFile store(StorePath());
  if (store.open(QIODevice::WriteOnly)) {
    store.write(QString("[Server]\nServerName=%1\nServerPort=%2\n[Client]\nLoginName=%3\n")
                    .arg(serverName)
                    .arg(port)
                    .arg(loginName)
                    .toUtf8());
  }
  process_.setProgram(QStringLiteral(TOVALO2_CLIENT_BINARY));
  process_.setProcessEnvironment(environment());
}

QProcessEnvironment ClientProcess::environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", config_.path());
  env.insert("XDG_RUNTIME_DIR", runtime_.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // Last, so that a test's value replaces a default, such as "vnc:..." for "offscreen".
  for (const QString& name : extra_.keys()) env.insert(name, extra_.value(name));
  return env;
}

ClientProcess::~ClientProcess() {
  if (running()) {
    process_.kill();
    process_.waitForFinished(kWaitMs);
  }
}

void ClientProcess::Start(const QStringList& switches) {
  process_.setArguments(switches + QStringList{"--verbose"});
  process_.start();
  process_.waitForStarted(kWaitMs);
}

void ClientProcess::Read() {
  partial_ += process_.readAllStandardOutput();
  qsizetype end;
  while ((end = partial_.indexOf('\n')) >= 0) {
    // Decoded only once the newline is there: a UTF-8 character split between two reads stays
    // whole, and an unfinished line waits in partial_.
    lines_.append(QString::fromUtf8(partial_.left(end)));
    partial_.remove(0, end + 1);
  }
}

bool ClientProcess::WaitForLine(const QString& needle, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    Read();
    for (const QString& line : lines_)
      if (line.contains(needle)) return true;
    // Tested after the scan, so a line already printed is found even with no time left or the
    // program gone.
    if (deadline.hasExpired() || !running()) return false;
    process_.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 200)));
  }
}

int ClientProcess::CountLines(const QString& needle) {
  Read();
  int n = 0;
  for (const QString& line : lines_)
    if (line.contains(needle)) ++n;
  return n;
}

bool ClientProcess::WaitForExit(int timeoutMs) {
  // waitForFinished returns false for a process that has already ended, hence the test of
  // running() first.
  const bool ended = !running() || process_.waitForFinished(timeoutMs);
  Read();
  return ended;
}

QString ClientProcess::output() {
  Read();
  return lines_.join('\n') + "\n" + QString::fromUtf8(process_.readAllStandardError());
}

}  // namespace tovalo::client::testing
