#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "bench/routeload/Stamp.h"

namespace tovalo::bench {

// Knows every message under way and judges each arrival: a copy nobody is waiting for is
// a duplicate, a copy at the wrong client or under the wrong sender alias is misrouted,
// and a copy older than one already seen from the same sender is out of order. What is
// still under way when the run ends is lost.
class DeliveryCheck {
 public:
  enum class Verdict { Ok, Duplicated, Misrouted, OutOfOrder };

  struct Counts {
    std::uint64_t ok = 0, duplicated = 0, misrouted = 0, outOfOrder = 0;
  };

  explicit DeliveryCheck(int clients);

  // A new run: forgets what is under way and the counts. The order seen per pair of
  // sender and recipient stays, since sequence numbers keep growing across runs.
  void StartRun();
  // One message sent; copies is how many recipients it names.
  void Sent(const Stamp& stamp, int copies);
  // A copy arrived at receiver under the sender alias of client aliasSender (-1: an alias
  // that is no generated client).
  Verdict Delivered(int receiver, int aliasSender, const Stamp& stamp);

  std::size_t underWay() const { return underWayCopies_; }
  const Counts& counts() const { return counts_; }

 private:
  struct Pending {
    int recipient;
    int copiesLeft;
  };
  static std::uint64_t Key(int sender, std::uint32_t seq) {
    return (static_cast<std::uint64_t>(sender) << 32) | seq;
  }
  std::uint32_t& LastSeq(int sender, int receiver);
  Verdict Count(Verdict verdict);

  int clients_;
  std::unordered_map<std::uint64_t, Pending> pending_;
  std::size_t underWayCopies_ = 0;
  std::vector<std::uint32_t> lastSeqFlat_;  // sender * clients + receiver, when small enough
  std::unordered_map<std::uint64_t, std::uint32_t> lastSeqMap_;  // otherwise
  Counts counts_;
};

}  // namespace tovalo::bench
