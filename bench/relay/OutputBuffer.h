#pragma once
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

namespace tovalo::bench {

// Bytes waiting for one non-blocking socket. Records are appended as they are routed and
// written with as few calls as the socket allows.
class OutputBuffer {
 public:
  enum class Flush { Done, Blocked, Failed };

  void Append(std::string_view bytes) { bytes_.append(bytes); }
  // One record built in place (wire::AppendRecord), without a temporary.
  void AppendRecord(std::string_view command, std::string_view field1, std::string_view field2,
                    std::string_view field3);
  // Writes what the socket takes. Blocked: the rest waits for the socket to drain.
  Flush FlushTo(int fd);
  // The same through a writer that behaves like send (a TLS session).
  template <typename Writer>
  Flush FlushWith(Writer write);

  bool empty() const { return bytes_.size() == sent_; }
  std::size_t size() const { return bytes_.size() - sent_; }
  void Clear();

 private:
  std::string bytes_;
  std::size_t sent_ = 0;  // bytes of bytes_ already written
};

template <typename Writer>
OutputBuffer::Flush OutputBuffer::FlushWith(Writer write) {
  while (!empty()) {
    const auto n = write(bytes_.data() + sent_, size());
    if (n > 0) {
      sent_ += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Flush::Blocked;
    return Flush::Failed;
  }
  Clear();
  return Flush::Done;
}

}  // namespace tovalo::bench
