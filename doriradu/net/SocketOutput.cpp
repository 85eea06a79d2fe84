#include "doriradu/net/SocketOutput.h"

#include <cerrno>
#include <sys/socket.h>

namespace tovalo::doriradu {
namespace {

// An idle connection keeps no large buffer: a user list to thousands of users would
// otherwise stay allocated once per connection.
constexpr std::size_t kKeptCapacity = 1024;
// What a slow reader has taken is dropped from the front once it is this large.
constexpr std::size_t kCompactAfter = 64 * 1024;

}  // namespace

SocketOutput::Flush SocketOutput::FlushTo(int fd, std::size_t& written) {
  written = 0;
  while (sent_ < bytes_.size()) {
    const ssize_t n = ::send(fd, bytes_.data() + sent_, bytes_.size() - sent_, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (sent_ >= kCompactAfter && sent_ * 2 >= bytes_.size()) {
          bytes_.erase(0, sent_);
          sent_ = 0;
        }
        return Flush::Blocked;
      }
      return Flush::Failed;
    }
    sent_ += static_cast<std::size_t>(n);
    written += static_cast<std::size_t>(n);
  }
  Clear();
  return Flush::Done;
}

SocketOutput::Flush SocketOutput::SendThrough(int fd, std::string_view bytes,
                                              std::size_t& written) {
  written = 0;
  if (!empty()) {
    Append(bytes);
    return FlushTo(fd, written);
  }
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      Append(bytes);
      return errno == EAGAIN || errno == EWOULDBLOCK ? Flush::Blocked : Flush::Failed;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    written += static_cast<std::size_t>(n);
  }
  return Flush::Done;
}

void SocketOutput::Clear() {
  if (bytes_.capacity() > kKeptCapacity) {
    std::string().swap(bytes_);
  } else {
    bytes_.clear();
  }
  sent_ = 0;
}

}  // namespace tovalo::doriradu
