/*
 * Keeps the unsent bytes of one socket as a list of segments and writes them in order. Small
 * records are joined in a segment of their own, while shared buffers become segments that only
 * hold a reference. Each write, by FlushTo or by another writer through Taken, ends in Consume,
 * which moves head_ and the front segment's offset. size_ is always the sum of what the segments
 * from head_ on have left.
 */
#include "doriradu/net/SocketOutput.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <sys/uio.h>

namespace tovalo::doriradu {
namespace {

// What a slow reader has taken is dropped from the front once it is this large.
constexpr std::size_t kCompactAfter = 64 * 1024;
constexpr std::size_t kMaxIov = 64;

}  // namespace

void SocketOutput::Append(std::string_view bytes) {
  if (bytes.empty()) return;
  // A shared segment is never extended, since other connections may hold the same string; bytes
  // after it start a new segment, which also keeps the order.
  if (head_ == segments_.size() || segments_.back().shared) segments_.emplace_back();
  segments_.back().own.append(bytes);
  size_ += bytes.size();
}

void SocketOutput::AppendShared(std::shared_ptr<const std::string> bytes) {
  if (!bytes || bytes->empty()) return;
  size_ += bytes->size();
  segments_.push_back(Segment{std::move(bytes), {}, 0});
}

// n must not exceed size_. With segments of 10 and 20 bytes waiting, n = 15 finishes the first and
// leaves the second at offset 5.
void SocketOutput::Consume(std::size_t n) {
  size_ -= n;
  while (n > 0) {
    Segment& front = segments_[head_];
    const std::size_t left = front.rest().size();
    if (n < left) {
      front.offset += n;
      // Erasing moves the rest of the string, so it waits until at least half is written: a 100
      // KiB segment is compacted at offset 64 KiB, a 200 KiB one only at 100 KiB.
      if (!front.shared && front.offset >= kCompactAfter && front.offset * 2 >= front.own.size()) {
        front.own.erase(0, front.offset);
        front.offset = 0;
      }
      return;
    }
    n -= left;
    // Frees the written string, or drops its shared reference, now; the empty slot stays until
    // Clear.
    front = Segment{};
    ++head_;
  }
  if (head_ == segments_.size()) Clear();
}

SocketOutput::Flush SocketOutput::FlushTo(int fd, std::size_t& written) {
  written = 0;
  while (size_ > 0) {
    iovec iov[kMaxIov];
    std::size_t count = 0;
    for (std::size_t i = head_; i < segments_.size() && count < kMaxIov; ++i) {
      const std::string_view rest = segments_[i].rest();
      iov[count++] = iovec{const_cast<char*>(rest.data()), rest.size()};
    }
    msghdr message{};
    message.msg_iov = iov;
    message.msg_iovlen = count;
    // MSG_NOSIGNAL makes a broken connection come back as an error here instead of raising
    // SIGPIPE, which would end the process by default.
    const ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return Flush::Blocked;
      return Flush::Failed;
    }
    Consume(static_cast<std::size_t>(n));
    written += static_cast<std::size_t>(n);
  }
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

SocketOutput::Flush SocketOutput::SendSharedThrough(int fd,
                                                    std::shared_ptr<const std::string> bytes,
                                                    std::size_t& written) {
  AppendShared(std::move(bytes));
  return FlushTo(fd, written);
}

std::string_view SocketOutput::Front(std::size_t most, std::string& stage) const {
  const std::string_view first = Front();
  // The second test covers a single segment holding everything, even if shorter than most. The
  // view points into the segment or into stage, so it lasts only until either changes.
  if (first.size() >= most || first.size() == size_) return first.substr(0, most);
  stage.clear();
  for (std::size_t i = head_; i < segments_.size() && stage.size() < most; ++i)
    stage.append(segments_[i].rest().substr(0, most - stage.size()));
  return stage;
}

std::string SocketOutput::Unsent() const {
  std::string out;
  out.reserve(size_);
  for (std::size_t i = head_; i < segments_.size(); ++i) out.append(segments_[i].rest());
  return out;
}

void SocketOutput::Clear() {
  // clear() would keep the capacity, so after a long backlog the vector is swapped for a fresh
  // one; a small one is kept for reuse.
  if (segments_.capacity() > 4) {
    std::vector<Segment>().swap(segments_);
  } else {
    segments_.clear();
  }
  head_ = 0;
  size_ = 0;
}

}  // namespace tovalo::doriradu
