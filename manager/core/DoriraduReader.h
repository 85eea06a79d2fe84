#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/wire/Record.h"
#include "common/wire/Separators.h"

namespace tovalo::manager {

// Cuts the Doriradu's bytes into records within the Manager's bounds. Until the login is
// accepted a peer may send 64 KiB in all (the "accepted" record itself excepted, which
// carries the directory); the "accepted" record and every record after it may hold 64 MiB
// each, far above the options dump of a 100,000-user directory. A record that starts like
// "accepted" is held to the record bound until its first field is whole (9 bytes at most).
// A peer past a bound is no Doriradu to go on reading.
class DoriraduReader {
 public:
  static constexpr std::size_t kLoginLimit = std::size_t{64} << 10;
  static constexpr std::size_t kRecordLimit = std::size_t{64} << 20;

  enum class Overflow { None, BeforeLogin, Record };

  explicit DoriraduReader(std::size_t loginLimit = kLoginLimit,
                          std::size_t recordLimit = kRecordLimit);

  // A new connection: the login's bound again, nothing buffered. A running Feed stops.
  void Restart();
  // "accepted" was taken: from now on only the record bound applies.
  void LoginAccepted() { inSession_ = true; }

  // Hands every complete record to sink, in order. False when the bytes went past a bound
  // (overflow() says which): the rest is dropped and nothing is read until Restart. The
  // sink may call Restart or LoginAccepted; a Restart ends this Feed.
  template <typename Sink>
  bool Feed(std::string_view bytes, Sink&& sink);

  Overflow overflow() const { return overflow_; }
  std::size_t loginLimit() const { return loginLimit_; }
  std::size_t recordLimit() const { return recordLimit_; }

 private:
  static constexpr std::size_t kPrefixSize = 9;  // "accepted" and the field separator

  // Counts bytes of the record being received (no terminator among them), and its
  // terminator when it ends here; false past a bound.
  bool Count(std::string_view part, bool ends);
  // The record being received ends here.
  void EndRecord();
  bool StartsLikeAccepted(bool whole) const;

  wire::RecordReader records_{0};  // cuts the records; the bounds are kept here, above it
  std::size_t loginLimit_, recordLimit_;
  std::size_t loginBytes_ = 0;  // bytes of finished records before "accepted"
  std::size_t current_ = 0;     // bytes of the record being received
  std::array<char, kPrefixSize> prefix_{};
  bool inSession_ = false;
  Overflow overflow_ = Overflow::None;
  std::uint64_t restarts_ = 0;
};

template <typename Sink>
bool DoriraduReader::Feed(std::string_view bytes, Sink&& sink) {
  const std::uint64_t restarts = restarts_;
  while (!bytes.empty() && overflow_ == Overflow::None) {
    const std::size_t stop = bytes.find(wire::kRecordTerminator);
    const std::string_view body = bytes.substr(0, stop);
    if (!Count(body, stop != std::string_view::npos)) {
      records_.Clear();
      return false;
    }
    const std::size_t length = stop == std::string_view::npos ? bytes.size() : stop + 1;
    const std::string_view piece = bytes.substr(0, length);
    bytes.remove_prefix(length);
    if (stop != std::string_view::npos) EndRecord();  // before the sink, which may Restart
    records_.Feed(piece, sink);
    if (restarts != restarts_) return true;
  }
  return overflow_ == Overflow::None;
}

}  // namespace tovalo::manager
