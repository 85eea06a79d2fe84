/*
 * Runs the server as a child process and turns its standard output into lines a test can wait for.
 * New output comes in only through ReadOutput, which WaitForLine and WaitForExit call, so FindLine
 * and lines() show what those two have gathered so far.
 */
#include "DoriraduProcess.h"

#include <QDeadlineTimer>

#include <csignal>
#include <sys/resource.h>

namespace tovalo::doriradu::testing {

DoriraduProcess::DoriraduProcess(QString dataDir, const QString& program)
    : dataDir_(std::move(dataDir)) {
  process_.setProgram(program);
  process_.setProcessChannelMode(QProcess::SeparateChannels);
}

DoriraduProcess::~DoriraduProcess() {
  if (running()) {
    process_.kill();
    process_.waitForFinished(kWaitMs);
  }
}

void DoriraduProcess::SetOpenFileLimit(unsigned long limit) {
  // The modifier runs in the child between fork and exec, so the limit binds the server and leaves
  // the test's own process alone.
  process_.setChildProcessModifier([limit] {
    const rlimit files{limit, limit};
    ::setrlimit(RLIMIT_NOFILE, &files);
  });
}

void DoriraduProcess::Start(const QStringList& extraArguments) {
  process_.setArguments(QStringList{"--headless", "--data-dir", dataDir_} + extraArguments);
  process_.start();
  process_.waitForStarted(kWaitMs);
}

bool DoriraduProcess::StartAndWaitReady(const QStringList& extraArguments) {
  Start(extraArguments);
  return WaitForLine(" - Using: ");
}

std::optional<QString> DoriraduProcess::FindLine(const QString& needle) const {
  for (const QString& line : lines_) {
    if (line.contains(needle)) return line;
  }
  return std::nullopt;
}

bool DoriraduProcess::WaitForLine(const QString& needle, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    ReadOutput();
    // The search comes before the state check, because a program that has ended may have written
    // the line in its last output.
    if (FindLine(needle)) return true;
    if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) return false;
    process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
  }
}

void DoriraduProcess::ReadOutput() {
  partial_ += process_.readAllStandardOutput();
  qsizetype end;
  // A chunk can stop in mid-line: "ab\ncd" yields the line "ab" and keeps "cd" until its LF
  // arrives. Decoding whole lines also keeps a UTF-8 character from being cut in two.
  while ((end = partial_.indexOf('\n')) >= 0) {
    lines_.append(QString::fromUtf8(partial_.left(end)));
    partial_.remove(0, end + 1);
  }
}

bool DoriraduProcess::SendSignal(int signalNumber) const {
  const qint64 id = pid();
  // processId() is 0 when nothing runs, and kill() with 0 would signal the test's own process
  // group.
  return id > 0 && ::kill(static_cast<pid_t>(id), signalNumber) == 0;
}

bool DoriraduProcess::WaitForExit(int timeoutMs) {
  const bool ended = !running() || process_.waitForFinished(timeoutMs);
  ReadOutput();
  return ended;
}

QString DoriraduProcess::standardError() {
  return QString::fromUtf8(process_.readAllStandardError());
}

}  // namespace tovalo::doriradu::testing
