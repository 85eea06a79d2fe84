#pragma once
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

  bool empty() const { return bytes_.size() == sent_; }
  std::size_t size() const { return bytes_.size() - sent_; }
  void Clear();

 private:
  std::string bytes_;
  std::size_t sent_ = 0;  // bytes of bytes_ already written
};

}  // namespace tovalo::bench
