#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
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
  // True when field 0, lower-cased, is lowerWord. Allocates nothing.
  bool isCommand(std::string_view lowerWord) const;
  // True when the record has at least the four fields every record is built from.
  bool wellFormed() const { return fields.size() >= 4; }
};

// A record as the reader cuts it, without copying: it points into the bytes being fed or
// into the reader's buffer, so it is valid only while the sink that receives it runs and
// has not cleared the reader.
struct RecordView {
  std::string_view raw;
  std::array<std::string_view, 4> first{};  // the first four fields, missing ones empty
  std::size_t fieldCount = 0;               // every field; 0 for a record with no bytes

  std::string_view field(std::size_t i) const {
    return i < first.size() ? first[i] : FieldAfterFourth(i);
  }
  bool isCommand(std::string_view lowerWord) const;
  bool wellFormed() const { return fieldCount >= 4; }
  // Copies into record, reusing the storage it already holds.
  void CopyTo(Record& record) const;

 private:
  std::string_view FieldAfterFourth(std::size_t i) const;
};

// The view of one record's bytes (without its terminator), cut as the reader cuts it:
// for a record kept aside to be handled later.
RecordView ViewRecord(std::string_view raw);

// The four texts joined by the field separator, then the terminator. Adds nothing else.
std::string BuildRecord(std::string_view command, std::string_view field1 = {},
                        std::string_view field2 = {}, std::string_view field3 = {});
// The same record appended to out (a buffer reused from record to record).
void AppendRecord(std::string& out, std::string_view command, std::string_view field1,
                  std::string_view field2, std::string_view field3);

// Cuts the bytes received on one connection into records.
class RecordReader {
 public:
  // maxUnterminated: how many bytes a record may hold before the reader gives up on it
  // (0: no limit). A record that grows past it is dropped, the rest of it up to its
  // terminator is skipped as it arrives, and overflowed() stays true from then on. The
  // same bytes give the same records however the reads cut them.
  explicit RecordReader(std::size_t maxUnterminated = 0);
  // A reader destroyed by the sink of a Feed ends that Feed safely.
  ~RecordReader();
  RecordReader(const RecordReader& other);
  RecordReader& operator=(const RecordReader& other);

  // Appends the bytes and returns every complete record now buffered, in order of arrival.
  std::vector<Record> Feed(std::string_view bytes);
  // Same, handing each record to sink instead of collecting them. The sink may call
  // Clear() or destroy the reader (a connection closed while handling its record); the
  // rest of this read is then dropped. A sink that leaves the record alone lets the reader
  // reuse its storage for the next one.
  template <typename Sink>
  void Feed(std::string_view bytes, Sink&& sink);
  // Same, handing each record to sink as a RecordView: nothing is copied unless a record
  // spans reads.
  template <typename Sink>
  void FeedViews(std::string_view bytes, Sink&& sink);

  bool overflowed() const { return overflowed_; }
  // How many records went over the limit and were dropped so far.
  std::uint64_t skipped() const { return skipped_; }
  // Bytes waiting for a terminator.
  std::size_t buffered() const { return assembled_ ? 0 : buffer_.size(); }
  // Forgets the waiting bytes (a dropped connection).
  void Clear();

 private:
  // Lets a running Feed learn that its reader was destroyed by the sink.
  struct FeedWatch {
    explicit FeedWatch(RecordReader& reader);
    ~FeedWatch();
    FeedWatch(const FeedWatch&) = delete;
    FeedWatch& operator=(const FeedWatch&) = delete;
    RecordReader& reader;
    FeedWatch* outer;
    bool gone = false;
  };

  bool Next(std::string_view& bytes, RecordView& out);
  void Keep(std::string_view tail);
  void Empty();  // drops the buffered bytes; a skip in progress goes on
  bool OverLimit(std::size_t length) const;

  std::string buffer_;  // the bytes since the last terminator, unless skipping_
  std::size_t maxUnterminated_;
  std::uint64_t clears_ = 0;    // lets a read stop when its sink clears the reader
  FeedWatch* watch_ = nullptr;  // the innermost running Feed; never copied
  bool overflowed_ = false;
  std::uint64_t skipped_ = 0;
  bool skipping_ = false;   // inside a record that went over the limit
  bool assembled_ = false;  // buffer_ holds the record just handed out
};

template <typename Sink>
void RecordReader::FeedViews(std::string_view bytes, Sink&& sink) {
  FeedWatch watch(*this);
  const std::uint64_t clears = clears_;
  RecordView view;
  while (Next(bytes, view)) {
    sink(view);
    if (watch.gone || clears != clears_) return;  // nothing of the reader is touched once gone
  }
}

template <typename Sink>
void RecordReader::Feed(std::string_view bytes, Sink&& sink) {
  Record record;
  FeedViews(bytes, [&](const RecordView& view) {
    view.CopyTo(record);
    sink(std::move(record));
  });
}

}  // namespace tovalo::wire
