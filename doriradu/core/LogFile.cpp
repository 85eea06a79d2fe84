#include "doriradu/core/LogFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tovalo::doriradu {

LogFile::~LogFile() { Close(); }

void LogFile::Restart(std::string path, std::string firstLines) {
  Close();
  path_ = std::move(path);
  unwrittenStart_ = std::move(firstLines);
  restartPending_ = true;
  Open();
}

bool LogFile::AppendLine(std::string_view line) {
  if (held_) {
    heldLines_.append(line).append("\r\n");
    return true;
  }
  if (fd_ < 0 && !Open()) return false;
  std::string bytes;
  bytes.reserve(line.size() + 2);
  bytes.append(line).append("\r\n");
  if (WriteAll(bytes)) return true;
  Close();  // tried again at the next line
  return false;
}

bool LogFile::Release() {
  held_ = false;
  if (heldLines_.empty()) return true;
  const bool written = (fd_ >= 0 || Open()) && WriteAll(heldLines_);
  if (!written) Close();  // tried again at the next write
  // The buffer is kept for the next pass (a busy server logs thousands of lines in one),
  // unless an unusual burst made it large.
  if (heldLines_.capacity() > 4 * 1024 * 1024) {
    std::string().swap(heldLines_);
  } else {
    heldLines_.clear();
  }
  return written;
}

void LogFile::Reopen() {
  const bool wasHeld = held_;
  Release();  // what was logged before the rotation belongs to the old file
  held_ = wasHeld;
  Close();
  Open();
}

bool LogFile::Open() {
  if (path_.empty()) return false;
  int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
  if (restartPending_) flags |= O_TRUNC;
  do {
    fd_ = ::open(path_.c_str(), flags, 0644);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) return false;
  if (restartPending_) {
    restartPending_ = false;
    WriteAll(unwrittenStart_);
    unwrittenStart_.clear();
  }
  return true;
}

void LogFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// One write(2) for the whole line; only a short write (a full disk) needs a second.
bool LogFile::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace tovalo::doriradu
