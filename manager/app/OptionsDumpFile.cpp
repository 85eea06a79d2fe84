#include "manager/app/OptionsDumpFile.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovalo::manager {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

QString OptionsDumpPath() { return QDir(QDir::homePath()).filePath("options.txt"); }

bool WriteOptionsDump(const QString& path, std::string_view text, QString& error) {
  const QByteArray name = QFile::encodeName(path);
  // O_NOFOLLOW: a link planted in its place is not followed to another file. O_NONBLOCK: a
  // FIFO there must not hold the Manager until someone reads it.
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                        S_IRUSR | S_IWUSR);
  if (fd < 0) {
    error = errno == ENXIO ? QStringLiteral("it is not a regular file")
                           : QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    error = QStringLiteral("it is not a regular file");
    return false;
  }
  // Emptied only once it is known to be a plain file.
  if (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, 0) != 0) {
    error = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return false;
  }
  // An earlier file may have been readable by others.
  bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, text) && WriteAll(fd, "\r\n");
  if (!ok) error = QString::fromLocal8Bit(std::strerror(errno));
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = QString::fromLocal8Bit(std::strerror(errno));
  }
  return ok;
}

}  // namespace tovalo::manager
