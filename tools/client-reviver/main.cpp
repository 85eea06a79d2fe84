// client-reviver --lock LOCKFILE [--timeout-ms N] -- PROGRAM [ARGUMENTS...]
// Started by the client on "reload": waits until the client has ended (its single-instance
// lock is free), starts it once again with the arguments it had, and ends.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QThread>

#include <cstdio>

namespace {

constexpr int kDefaultTimeoutMs = 30'000;
constexpr int kPollMs = 100;

int Usage() {
  std::fprintf(
      stderr, "Usage: client-reviver --lock LOCKFILE [--timeout-ms N] -- PROGRAM [ARGUMENTS...]\n");
  return 2;
}

// True once nobody holds the lock; a lock left by a process that died counts as free.
bool LockFree(const QString& path) {
  QLockFile lock(path);
  lock.setStaleLockTime(0);
  if (!lock.tryLock(0)) return false;
  lock.unlock();
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  QString lockFile;
  int timeoutMs = kDefaultTimeoutMs;
  qsizetype i = 0;
  for (; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == "--help") {
      std::printf(
          "Usage: client-reviver --lock LOCKFILE [--timeout-ms N] -- PROGRAM [ARGUMENTS...]\n"
          "Waits until the client holding LOCKFILE has ended, then starts PROGRAM once.\n");
      return 0;
    }
    if (a == "--version") {
      std::printf("client-reviver %s\n", TOVALO2_VERSION);
      return 0;
    }
    if (a == "--lock" && i + 1 < args.size()) {
      lockFile = args[++i];
    } else if (a == "--timeout-ms" && i + 1 < args.size()) {
      bool ok = false;
      timeoutMs = args[++i].toInt(&ok);
      if (!ok || timeoutMs < 0) return Usage();
    } else if (a == "--") {
      ++i;
      break;
    } else {
      return Usage();
    }
  }
  if (lockFile.isEmpty() || i >= args.size()) return Usage();
  const QString program = args[i];
  const QStringList programArguments = args.mid(i + 1);

  QElapsedTimer waited;
  waited.start();
  while (!LockFree(lockFile)) {
    if (waited.elapsed() >= timeoutMs) {
      std::fprintf(stderr,
                   "client-reviver: the client did not end within %d ms; not started again\n",
                   timeoutMs);
      return 1;
    }
    QThread::msleep(kPollMs);
  }
  // The client's old standard output may be gone with it: the new one writes nowhere.
  QProcess client;
  client.setProgram(program);
  client.setArguments(programArguments);
  client.setStandardInputFile(QProcess::nullDevice());
  client.setStandardOutputFile(QProcess::nullDevice());
  client.setStandardErrorFile(QProcess::nullDevice());
  if (!client.startDetached()) {
    std::fprintf(stderr, "client-reviver: cannot start %s\n", qPrintable(program));
    return 1;
  }
  return 0;
}
