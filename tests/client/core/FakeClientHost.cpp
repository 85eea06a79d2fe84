/*
 * Stands in for the network, clock and screen of a client core, and runs entirely on the calling
 * thread. Calls from the core are recorded, and its timers wait in a queue ordered by due time and
 * then by order of scheduling. Connect goes no further than Connecting: the test sets the
 * connected state and tells the core itself. Time passes in AdvanceBy alone, which runs the due
 * timers.
 */
#include "FakeClientHost.h"

#include <algorithm>

namespace tovalo::client::testing {

void FakeClientHost::Connect(const std::string& host, std::uint16_t port) {
  connects.emplace_back(host, port);
  state = SocketState::Connecting;
}

void FakeClientHost::Close() {
  ++closes;
  state = SocketState::Closed;
}

void FakeClientHost::Send(std::string_view bytes) {
  sentBytes.append(bytes);
  for (wire::Record& r : reader_.Feed(bytes)) sent.push_back(std::move(r));
}

TimerHandle FakeClientHost::Schedule(std::chrono::milliseconds delay, std::function<void()> fn) {
  const TimerHandle handle = nextHandle_++;
  queue_.emplace(std::make_tuple(nowMs_ + delay.count(), nextOrder_++),
                 std::make_pair(handle, std::move(fn)));
  return handle;
}

void FakeClientHost::Cancel(TimerHandle handle) {
  for (auto it = queue_.begin(); it != queue_.end(); ++it)
    if (it->second.first == handle) {
      queue_.erase(it);
      return;
    }
}

void FakeClientHost::Tone(int frequency, int milliseconds) {
  tones.push_back(ToneCall{nowMs_, frequency, milliseconds});
}

void FakeClientHost::StartStatusText(const std::string& text, bool statusColour) {
  statusTexts.emplace_back(text, statusColour);
  if (statusSink) statusSink(text, statusColour);
}

void FakeClientHost::AdvanceBy(std::chrono::milliseconds ms) {
  const std::int64_t until = nowMs_ + ms.count();
  while (!queue_.empty() && std::get<0>(queue_.begin()->first) <= until) {
    // Taken out before it runs, so the continuation may freely schedule, cancel or clear the
    // queue. One it schedules within the span still runs in this loop.
    auto node = queue_.extract(queue_.begin());
    // The clock stands at the due time during the call, so new delays count from there; it never
    // steps back.
    nowMs_ = std::max(nowMs_, std::get<0>(node.key()));
    node.mapped().second();
  }
  nowMs_ = until;
}

std::vector<wire::Record> FakeClientHost::Sent(std::string_view command) const {
  std::vector<wire::Record> out;
  for (const wire::Record& r : sent)
    if (r.isCommand(command)) out.push_back(r);
  return out;
}

std::string Rec(std::string_view command, std::string_view f1, std::string_view f2,
                std::string_view f3) {
  return wire::BuildRecord(command, f1, f2, f3);
}

}  // namespace tovalo::client::testing
