#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/routeload/DeliveryCheck.h"
#include "bench/routeload/Swarm.h"

namespace tovalo::bench {

// The messages of one scenario run: sends them with a stamp in the text, judges each
// arrival through the delivery check, answers with "received" when receipts are on, and,
// when refill is on, lets a sender send its next message as soon as its last one arrived
// (or its receipt came back).
class Traffic : public SwarmHandler {
 public:
  struct Counts {
    std::uint64_t arrivals = 0;       // copies of this run's messages that arrived
    std::uint64_t receiptsBack = 0;   // "received" that reached a sender
    std::uint64_t strayReceipts = 0;  // "received" that no sender was waiting for
    std::uint64_t informations = 0;   // "information": the server did not route the record
    std::uint64_t late = 0;           // copies of an earlier run's messages
    std::uint64_t foreign = 0;        // "message" records the generator did not write
  };

  Traffic(Swarm& swarm, std::uint64_t seed);

  void StartRun(bool receipts, bool refill, bool recordLatencies);
  void StopRefill() { refill_ = false; }

  void SendTo(int sender, int recipient);
  // To a random client other than the sender.
  void SendToRandom(int sender);
  // One message naming every client, the sender included.
  void SendToEveryone(int sender);
  int RandomClient();

  void OnRecord(int client, const wire::RecordView& record) override;

  // Nothing of this run is under way any more: every copy arrived and, with receipts on,
  // every receipt came back.
  bool Settled() const { return check_.underWay() == 0 && receiptsOwed_ == 0; }
  const DeliveryCheck& check() const { return check_; }
  const Counts& counts() const { return counts_; }
  std::uint64_t receiptsOwed() const { return receiptsOwed_; }
  const std::vector<double>& latenciesMs() const { return latenciesMs_; }
  // The date and time text every message of the generator carries.
  const std::string& dateTime() const { return dateTime_; }
  // The arrival times of the first and the last copy since ForgetArrivals.
  std::optional<Clock::time_point> firstArrival() const { return firstArrival_; }
  std::optional<Clock::time_point> lastArrival() const { return lastArrival_; }
  void ForgetArrivals();

 private:
  void Send(int sender, int recipient, std::string_view recipientsField, int copies);
  void OnMessage(int receiver, const wire::RecordView& record);
  void OnReceipt(int sender);
  std::uint64_t NowNs() const;
  std::uint64_t NextRandom();

  Swarm& swarm_;
  DeliveryCheck check_;
  Clock::time_point epoch_ = Clock::now();
  std::uint64_t random_;
  std::string dateTime_;                      // field 1 of every message sent
  std::vector<std::string> recipientFields_;  // alias + mark, per client
  std::string everyoneField_;
  std::vector<std::uint32_t> nextSeq_;         // per sender, across runs
  std::vector<std::uint32_t> receiptsOwedTo_;  // per sender
  std::uint64_t receiptsOwed_ = 0;
  std::uint32_t run_ = 0;
  bool receipts_ = false;
  bool refill_ = false;
  bool recordLatencies_ = false;
  Counts counts_;
  std::vector<double> latenciesMs_;
  std::optional<Clock::time_point> firstArrival_, lastArrival_;
};

}  // namespace tovalo::bench
