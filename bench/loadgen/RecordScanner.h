#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tovalo::loadgen {

// What the load generator needs of one record from the server: its command word and, for
// "userlist", how many names its first list holds and how many of them are connections
// still awaiting verification.
struct ScannedRecord {
  std::string command;          // lower-cased, at most kMaxCommand bytes
  std::size_t field1Marks = 0;  // name marks (0xDF) in field 1
  std::size_t field1Awaiting = 0;
};

// Cuts the stream of one connection into records without keeping their bytes: a broadcast
// "userlist" to thousands of clients is hundreds of megabytes, and copying it would make
// the generator, not the server, the slow side.
class RecordScanner {
 public:
  static constexpr std::size_t kMaxCommand = 32;
  static constexpr std::size_t kMaxName = 32;

  template <typename Sink>
  void Feed(std::string_view bytes, Sink&& sink);

 private:
  void Take(char byte);

  void EndName();

  ScannedRecord current_;
  std::size_t field_ = 0;
  std::string name_;  // the name of field 1 being read, cut after kMaxName bytes
};

template <typename Sink>
void RecordScanner::Feed(std::string_view bytes, Sink&& sink) {
  for (const char byte : bytes) {
    if (byte == '\x9C') {
      sink(current_);
      current_ = ScannedRecord{};
      field_ = 0;
      name_.clear();
    } else {
      Take(byte);
    }
  }
}

}  // namespace tovalo::loadgen
