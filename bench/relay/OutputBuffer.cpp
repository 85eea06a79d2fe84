/*
 * Queues records in one byte string and sends it from an offset, so a partial write only moves the
 * offset and the rest waits for the next flush.
 */
#include "bench/relay/OutputBuffer.h"

#include <sys/socket.h>

#include <cerrno>

#include "common/wire/Record.h"

namespace tovalo::bench {
namespace {

// A buffer that once held a burst gives its memory back when it empties.
constexpr std::size_t kKeptCapacity = 1 << 20;

}  // namespace

void OutputBuffer::AppendRecord(std::string_view command, std::string_view field1,
                                std::string_view field2, std::string_view field3) {
  wire::AppendRecord(bytes_, command, field1, field2, field3);
}

OutputBuffer::Flush OutputBuffer::FlushTo(int fd) {
  while (!empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into Failed instead of a SIGPIPE that could end
    // the process.
    const ssize_t n = ::send(fd, bytes_.data() + sent_, size(), MSG_NOSIGNAL);
    if (n > 0) {
      sent_ += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Flush::Blocked;
    return Flush::Failed;
  }
  Clear();
  return Flush::Done;
}

void OutputBuffer::Clear() {
  bytes_.clear();
  sent_ = 0;
  // clear() alone keeps the capacity, so memory above 1 MiB is given back separately.
  if (bytes_.capacity() > kKeptCapacity) bytes_.shrink_to_fit();
}

}  // namespace tovalo::bench
