/*
 * Keeps all network traffic in memory and all timed work in one queue, so a test runs the core in
 * a single thread. Sends land in the per-connection state that conn() creates, open, at the first
 * mention of an id. Continuations wait in queue_ until AdvanceBy or RunNext takes them out, and
 * the clock moves only in AdvanceBy.
 */
#include "FakeHost.h"

#include <algorithm>
#include <iterator>

namespace tovalo::doriradu::testing {

bool FakeHost::Send(ConnectionId id, std::string_view bytes) {
  Connection& c = conn(id);
  if (!c.open) return false;
  c.sent.append(bytes);
  // Every byte is kept twice, raw in sent and cut into records, so a test can check either.
  for (wire::Record& record : c.reader.Feed(bytes)) c.records.push_back(std::move(record));
  if (countPending) c.pending += bytes.size();
  return true;
}

void FakeHost::Close(ConnectionId id) {
  Connection& c = conn(id);
  c.open = false;
  c.closedByCore = true;
}

void FakeHost::Abort(ConnectionId id) {
  Close(id);
  conn(id).aborted = true;
}

std::string FakeHost::UnsentBytes(ConnectionId id) {
  const Connection& c = conn(id);
  // A test may set pending by hand above what was sent; the min then returns all of sent instead
  // of letting the unsigned subtraction wrap. With 10 bytes sent and 4 pending, substr starts at
  // 6.
  return c.sent.substr(c.sent.size() - std::min(c.pending, c.sent.size()));
}

bool FakeHost::SendShared(ConnectionId id, const std::shared_ptr<const std::string>& bytes) {
  if (!Send(id, *bytes)) return false;
  ++conn(id).sharedSends;
  // Only the address is kept, to tell whether two sends shared one buffer; it does not keep the
  // buffer alive.
  conn(id).lastShared = bytes.get();
  return true;
}

bool FakeHost::Listen(ListenerKind kind, std::uint16_t port, std::string& reason) {
  // Attempts that fail are listed too; listening has only the successes.
  listens.emplace_back(kind, port);
  const auto failure = listenFailures.find(kind);
  if (failure == listenFailures.end()) {
    listening[kind] = port;
    return true;
  }
  reason = failure->second;
  return false;
}

TimerHandle FakeHost::Schedule(std::chrono::milliseconds delay, std::function<void()> fn) {
  const TimerHandle handle = nextHandle_++;
  // The order number keeps keys unique, so continuations due at the same time all stay queued and
  // run first come, first served.
  queue_.emplace(std::make_tuple(nowMs_ + delay.count(), nextOrder_++),
                 std::make_pair(handle, std::move(fn)));
  return handle;
}

void FakeHost::Cancel(TimerHandle handle) {
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->second.first == handle) {
      queue_.erase(it);
      return;
    }
  }
}

void FakeHost::AdvanceBy(std::chrono::milliseconds ms) {
  const std::int64_t target = nowMs_ + ms.count();
  // The queue is looked at afresh on each pass, so a one-second tick that schedules itself again
  // runs ten times in AdvanceBy(10000).
  while (!queue_.empty() && std::get<0>(queue_.begin()->first) <= target) {
    auto first = queue_.begin();
    nowMs_ = std::get<0>(first->first);
    // Moved out and erased before the call, because fn may schedule, cancel or clear the queue it
    // came from.
    std::function<void()> fn = std::move(first->second.second);
    queue_.erase(first);
    fn();
  }
  nowMs_ = target;
}

bool FakeHost::RunNext() {
  if (queue_.empty() || std::get<0>(queue_.begin()->first) > nowMs_) return false;
  std::function<void()> fn = std::move(queue_.begin()->second.second);
  queue_.erase(queue_.begin());
  fn();
  return true;
}

// 2024/03/05 10:00:00 at the start of every test.
wire::LocalDateTime FakeHost::Now() {
  using namespace std::chrono;
  const sys_seconds start = sys_days{year{2024} / March / day{5}} + hours{10};
  const sys_seconds now = start + duration_cast<seconds>(milliseconds(nowMs_));
  const sys_days day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss time{now - day};
  return {int(date.year()),          int(unsigned(date.month())), int(unsigned(date.day())),
          int(time.hours().count()), int(time.minutes().count()), int(time.seconds().count())};
}

std::vector<wire::Record> FakeHost::Received(ConnectionId id, std::string_view command) {
  std::vector<wire::Record> found;
  for (const wire::Record& record : conn(id).records)
    if (record.isCommand(command)) found.push_back(record);
  return found;
}

}  // namespace tovalo::doriradu::testing
