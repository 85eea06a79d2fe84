/*
 * Matches arriving copies against the messages recorded by Sent and gives each arrival one
 * verdict, counted as it is returned. pending_ holds the copies still awaited per sender and
 * sequence number, and LastSeq holds the newest number seen per sender and receiver. Sent must run
 * before the first copy is judged, or that copy looks like a duplicate.
 */
#include "bench/routeload/DeliveryCheck.h"

namespace tovalo::bench {
namespace {

// Up to 2,048 clients the last sequence per pair sits in a flat table (16 MB at most).
constexpr int kFlatPairLimit = 2'048;

}  // namespace

DeliveryCheck::DeliveryCheck(int clients) : clients_(clients) {
  if (clients <= kFlatPairLimit)
    lastSeqFlat_.assign(static_cast<std::size_t>(clients) * clients, 0);
}

void DeliveryCheck::StartRun() {
  pending_.clear();
  underWayCopies_ = 0;
  counts_ = {};
}

void DeliveryCheck::Sent(const Stamp& stamp, int copies) {
  pending_[Key(stamp.sender, stamp.seq)] = Pending{stamp.recipient, copies};
  underWayCopies_ += static_cast<std::size_t>(copies);
}

std::uint32_t& DeliveryCheck::LastSeq(int sender, int receiver) {
  // With 1,000 clients, sender 2 and receiver 5 share slot 2005. In either table 0 means nothing
  // seen yet, so real sequence numbers start at 1.
  if (!lastSeqFlat_.empty())
    return lastSeqFlat_[static_cast<std::size_t>(sender) * clients_ + receiver];
  return lastSeqMap_[Key(sender, static_cast<std::uint32_t>(receiver))];
}

DeliveryCheck::Verdict DeliveryCheck::Count(Verdict verdict) {
  switch (verdict) {
    case Verdict::Ok:
      ++counts_.ok;
      break;
    case Verdict::Duplicated:
      ++counts_.duplicated;
      break;
    case Verdict::Misrouted:
      ++counts_.misrouted;
      break;
    case Verdict::OutOfOrder:
      ++counts_.outOfOrder;
      break;
  }
  return verdict;
}

DeliveryCheck::Verdict DeliveryCheck::Delivered(int receiver, int aliasSender, const Stamp& stamp) {
  if (stamp.sender >= clients_ || aliasSender != stamp.sender) return Count(Verdict::Misrouted);
  const auto found = pending_.find(Key(stamp.sender, stamp.seq));
  if (found == pending_.end()) return Count(Verdict::Duplicated);
  const int intended = found->second.recipient;
  // Returns before touching the entry, so the copy for the intended recipient is still awaited.
  if (intended != Stamp::kEveryClient && intended != receiver) return Count(Verdict::Misrouted);

  std::uint32_t& last = LastSeq(stamp.sender, receiver);
  if (stamp.seq == last) return Count(Verdict::Duplicated);
  const bool inOrder = stamp.seq > last;
  // After 5 and 7, a late 6 is out of order and leaves 7 in place, yet it still counts as arrived
  // below.
  if (inOrder) last = stamp.seq;
  --underWayCopies_;
  if (--found->second.copiesLeft == 0) pending_.erase(found);
  return Count(inOrder ? Verdict::Ok : Verdict::OutOfOrder);
}

}  // namespace tovalo::bench
