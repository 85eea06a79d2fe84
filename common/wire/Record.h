#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovalo::wire {

// One wire message: the bytes before its terminator, cut at every field separator.
struct Record {
  std::vector<std::string> fields;  // empty for a record with no bytes at all
  std::string raw;                  // every byte of the record, without the terminator

  // Field i, or the empty text when the record has fewer fields.
  std::string_view field(std::size_t i) const;
  // Field 0 lower-cased (ASCII), the form command words are compared in.
  std::string command() const;
  // True when the record has at least the four fields every record is built from.
  bool wellFormed() const { return fields.size() >= 4; }
};

// The four texts joined by the field separator, then the terminator. Adds nothing else.
std::string BuildRecord(std::string_view command, std::string_view field1 = {},
                        std::string_view field2 = {}, std::string_view field3 = {});

// Cuts the bytes received on one connection into records.
class RecordReader {
 public:
  // maxUnterminated: how many bytes may wait for a terminator before the reader gives up
  // (0: no limit). When a tail grows past it, the tail is dropped and overflowed() is true.
  explicit RecordReader(std::size_t maxUnterminated = 0);

  // Appends the bytes and returns every complete record now buffered, in order of arrival.
  std::vector<Record> Feed(std::string_view bytes);
  // Same, handing each record to sink instead of collecting them.
  template <typename Sink>
  void Feed(std::string_view bytes, Sink&& sink);

  bool overflowed() const { return overflowed_; }
  std::size_t buffered() const { return buffer_.size() - start_; }
  void Clear();

 private:
  bool NextRecord(Record& out);
  void Append(std::string_view bytes);

  std::string buffer_;
  std::size_t start_ = 0;     // first byte not yet handed out
  std::size_t scanFrom_ = 0;  // bytes before this hold no terminator
  std::size_t maxUnterminated_;
  bool overflowed_ = false;
};

template <typename Sink>
void RecordReader::Feed(std::string_view bytes, Sink&& sink) {
  Append(bytes);
  Record record;
  while (NextRecord(record)) sink(std::move(record));
}

}  // namespace tovalo::wire
