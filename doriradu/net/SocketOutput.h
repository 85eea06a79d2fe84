#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tovalo::doriradu {

// Bytes waiting for one non-blocking socket. Records sent during a pass of the event loop
// are gathered here and written with as few calls as the socket allows.
class SocketOutput {
 public:
  enum class Flush { Done, Blocked, Failed };

  void Append(std::string_view bytes) { bytes_.append(bytes); }
  // Writes what the socket takes; written tells how much. Blocked: the rest waits for the
  // socket to drain. Failed: the connection is broken.
  Flush FlushTo(int fd, std::size_t& written);

  // A large record: sent at once when nothing waits before it (gathering gains nothing
  // there, and it saves a copy); what the socket does not take is kept. When bytes wait,
  // it is appended and everything is written. Failed keeps the bytes, so the caller can
  // report the broken connection later.
  Flush SendThrough(int fd, std::string_view bytes, std::size_t& written);

  std::size_t size() const { return bytes_.size() - sent_; }
  bool empty() const { return size() == 0; }
  void Clear();

 private:
  std::string bytes_;
  std::size_t sent_ = 0;  // bytes of bytes_ already written
};

}  // namespace tovalo::doriradu
