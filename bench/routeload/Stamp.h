#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace tovalo::bench {

// What the text of each generated message carries, so the recipient can check it:
// "rl RUN SENDER RECIPIENT SEQ SENT_NS" (RECIPIENT "*" for a message to every client).
struct Stamp {
  static constexpr int kEveryClient = -1;

  std::uint32_t run = 0;
  int sender = 0;
  int recipient = 0;
  std::uint32_t seq = 0;
  std::uint64_t sentNs = 0;  // the generator's monotonic clock
};

inline constexpr std::size_t kStampTextMax = 96;

// Writes the text into out (at least kStampTextMax bytes) and returns it.
std::string_view WriteStamp(const Stamp& stamp, char* out);
// Nothing when the text is not one the generator wrote.
std::optional<Stamp> ReadStamp(std::string_view text);

}  // namespace tovalo::bench
