/*
 * Reads an INI file whole and replaces it so that a complete copy exists at each step. A save
 * writes and flushes ".tmp", moves the old file to ".tmx", moves ".tmp" into place and then
 * removes ".tmx". If it stops between the two renames the path is missing, and the next read puts
 * ".tmx" back. Failures travel as error codes taken from errno.
 */
#include "common/ini/IniTabFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovalo::ini {
namespace {

// Must be called right after the failing call, before another one can change errno.
std::error_code LastError() { return {errno, std::generic_category()}; }

// Sole owner of a descriptor; a negative number means none. Copying is barred because two owners
// would close the same number twice.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now, reporting the error a delayed write may surface here.
  std::error_code Close() {
    const int fd = fd_;
    // Cleared first, so the destructor does not close the number again.
    fd_ = -1;
    return ::close(fd) == 0 ? std::error_code{} : LastError();
  }

 private:
  int fd_;
};

std::error_code ReadAll(int fd, std::string& out) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return LastError();
  // Folders, pipes and devices are refused, as their reported size says nothing about their
  // content.
  if (!S_ISREG(st.st_mode)) return std::make_error_code(std::errc::invalid_argument);
  out.resize(static_cast<std::size_t>(st.st_size) + 1);  // one spare byte meets the end
  std::size_t done = 0;
  for (;;) {
    if (done == out.size()) out.resize(out.size() * 2);  // the file grew meanwhile
    // For a file of 10 bytes the buffer has 11: the first read usually brings 10, and the next
    // finds the end without growing the buffer.
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return LastError();
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  out.resize(done);
  return {};
}

std::error_code WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return LastError();
    // write may take fewer bytes than offered, so the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::error_code CreateEmpty(const std::string& path) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode));
  // If the file has appeared in the meantime, that is as good as having created it.
  if (fd.get() < 0) return errno == EEXIST ? std::error_code{} : LastError();
  return fd.Close();
}

// Returns -1 so that a caller can hand it on in place of a descriptor.
int Fail(IniFileText& result, bool unreadable) {
  result.error = LastError();
  result.unreadable = unreadable;
  return -1;
}

// Opens the file for reading; restores it from its ".tmx" or creates it when it is missing.
int OpenForReading(const std::string& path, IniFileText& result) {
  // O_NONBLOCK keeps the open from waiting on a pipe without a writer; ReadAll then refuses it.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  int fd = ::open(path.c_str(), flags);
  if (fd >= 0) return fd;
  if (errno != ENOENT) return Fail(result, true);
  // A missing file may be the trace of an interrupted save, so ".tmx" is tried before an empty
  // file is made.
  if (::rename((path + ".tmx").c_str(), path.c_str()) != 0) {
    // A ".tmx" that exists but cannot be put back holds the only copy: never save over it.
    if (errno != ENOENT) return Fail(result, true);
    if (std::error_code e = CreateEmpty(path)) {
      // unreadable is not set here, since no old content was found that a save could overwrite.
      result.error = e;
      return -1;
    }
  }
  fd = ::open(path.c_str(), flags);
  return fd >= 0 ? fd : Fail(result, errno != ENOENT);
}

// Writes bytes to a fresh "<path>.tmp" with the given permissions and flushes it to disk.
std::error_code WriteFlushed(const std::string& tmp, std::string_view bytes, mode_t mode) {
  ::unlink(tmp.c_str());
  Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode));
  if (fd.get() < 0) return LastError();
  std::error_code error;
  // The umask may have trimmed the mode given to open, so the wanted bits are set explicitly.
  if (::fchmod(fd.get(), mode) != 0) error = LastError();
  if (!error) error = WriteAll(fd.get(), bytes);
  // The data must be on disk before the rename, or a crash could leave the real name on an
  // incomplete file.
  if (!error && ::fsync(fd.get()) != 0) error = LastError();
  const std::error_code closed = fd.Close();
  // The first error is the one reported; a close error counts only if all went well before.
  if (!error) error = closed;
  if (error) ::unlink(tmp.c_str());
  return error;
}

mode_t ModeToKeep(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return kNewFileMode;
  // Keeps the permission bits with setuid, setgid and sticky, and drops the file type.
  return st.st_mode & 07777;
}

// Makes the renames themselves lasting; a failure costs durability only, not the data.
void FlushFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "a/b.ini" gives "a/", a bare "b.ini" gives ".", and "/b.ini" gives "/".
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

IniFileText ReadOrCreateIniFile(const std::string& path) {
  IniFileText result;
  if (path.empty()) {
    result.error = std::make_error_code(std::errc::invalid_argument);
    return result;
  }
  Fd fd(OpenForReading(path, result));
  if (fd.get() < 0) return result;
  result.error = ReadAll(fd.get(), result.bytes);
  if (result.error) {
    // A partly read text is dropped, so it cannot pass for the whole file.
    result.bytes.clear();
    result.unreadable = true;
  }
  return result;
}

std::error_code ReplaceIniFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) return std::make_error_code(std::errc::invalid_argument);
  const std::string tmp = path + ".tmp";
  const std::string tmx = path + ".tmx";
  if (std::error_code e = WriteFlushed(tmp, bytes, ModeToKeep(path))) return e;
  const bool kept = ::rename(path.c_str(), tmx.c_str()) == 0;
  // ENOENT only means there was no old file to keep.
  if (!kept && errno != ENOENT) {
    const std::error_code e = LastError();
    ::unlink(tmp.c_str());
    return e;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const std::error_code e = LastError();
    // Puts the old file back under its name, if there was one.
    if (kept) ::rename(tmx.c_str(), path.c_str());
    ::unlink(tmp.c_str());
    return e;
  }
  FlushFolderOf(path);
  // The new content is already in place, so an error from here does not mean the save was undone.
  if (::unlink(tmx.c_str()) != 0 && errno != ENOENT) return LastError();
  return {};
}

}  // namespace tovalo::ini
