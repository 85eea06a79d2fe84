#include "FreePort.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace tovalo::doriradu::testing {
namespace {

// A port is this process's once it holds the port's lock file, until it ends: test
// processes that run side by side (ctest -j) each probe free ports, and two of them could
// otherwise pick the same one between its probe and its server's bind.
bool Reserve(quint16 port) {
  static std::mutex mutex;
  static std::vector<int> held;
  // One folder for the locks of every run; they are kept, the next run takes them again.
  static const QString folder = [] {
    const QString path = QDir::temp().filePath(QStringLiteral("tovalo2-test-ports"));
    QDir().mkpath(path);
    return path;
  }();
  const QByteArray path =
      QFile::encodeName(QDir(folder).filePath(QStringLiteral("%1.lock").arg(port)));
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no lock to be had: the probe alone decides, as before
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  const std::lock_guard lock(mutex);
  held.push_back(fd);
  return true;
}

}  // namespace

// Below the range the system hands out for port 0, so one is looked for at random in the
// upper part of the Doriradu's range.
quint16 FreePort() {
  constexpr int kLowest = 20'000, kHighest = 32'767;
  for (int attempt = 0; attempt < 1'000; ++attempt) {
    const auto port =
        static_cast<quint16>(QRandomGenerator::global()->bounded(kLowest, kHighest + 1));
    QTcpServer probe;
    if (probe.listen(QHostAddress(QHostAddress::LocalHost), port) && Reserve(port)) return port;
  }
  return 0;
}

}  // namespace tovalo::doriradu::testing
