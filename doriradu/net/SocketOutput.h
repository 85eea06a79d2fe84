#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovalo::doriradu {

// Bytes waiting for one non-blocking socket. Records sent during a pass of the event loop
// are gathered here and written with as few calls as the socket allows. A buffer shared by
// many connections (a user list) is kept by reference, not copied per connection.
class SocketOutput {
 public:
  enum class Flush { Done, Blocked, Failed };

  void Append(std::string_view bytes);
  void AppendShared(std::shared_ptr<const std::string> bytes);
  // Writes what the socket takes; written tells how much. Blocked: the rest waits for the
  // socket to drain. Failed: the connection is broken.
  Flush FlushTo(int fd, std::size_t& written);

  // A large record: sent at once when nothing waits before it (gathering gains nothing
  // there, and it saves a copy); what the socket does not take is kept. When bytes wait,
  // it is appended and everything is written. Failed keeps the bytes, so the caller can
  // report the broken connection later.
  Flush SendThrough(int fd, std::string_view bytes, std::size_t& written);
  Flush SendSharedThrough(int fd, std::shared_ptr<const std::string> bytes, std::size_t& written);

  // The first waiting piece, and taking n bytes off the front once another writer (TLS)
  // has sent them.
  std::string_view Front() const { return size_ == 0 ? std::string_view() : segments_[head_].rest(); }
  // Up to most bytes from the front as one piece: the first piece itself when it is that
  // long, else the first pieces copied into stage.
  std::string_view Front(std::size_t most, std::string& stage) const;
  void Taken(std::size_t n) { Consume(n); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // What waits, in order, as one copy.
  std::string Unsent() const;
  void Clear();

 private:
  struct Segment {
    std::shared_ptr<const std::string> shared;  // or, when null, own
    std::string own;
    std::size_t offset = 0;  // bytes of it already written
    std::string_view rest() const {
      return std::string_view(shared ? *shared : own).substr(offset);
    }
  };
  // Takes n written bytes off the front.
  void Consume(std::size_t n);

  std::vector<Segment> segments_;
  std::size_t head_ = 0;  // segments before it are written
  std::size_t size_ = 0;
};

}  // namespace tovalo::doriradu
