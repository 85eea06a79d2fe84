#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/wire/Record.h"
#include "doriradu/core/Host.h"
#include "doriradu/core/ListColumns.h"

namespace tovalo::doriradu {

inline constexpr int kTimeoutSeconds = 600;
// An unterminated record may not grow beyond this; past it, the attack response.
inline constexpr std::size_t kMaxRecordBytes = 1024 * 1024;

// Progress of the attack response on one connection.
struct AttackProgress {
  int nextLine = 0;
  TimerHandle stallTimer = 0;  // drops a peer that reads nothing for a while
  bool resumeScheduled = false;
};

// One client connection: the columns the window shows and the values it hides.
struct ConnectionRow {
  ConnectionId id;
  // Username, workstation, validated and login change only through ConnectionTable::Accept.
  std::string username;     // "Awaiting verification" until accepted, then the alias
  std::string workstation;  // empty until accepted
  // Seconds left. Counted down from accept even before the first bytes, but shown in the
  // Timeout column only once bytes have arrived.
  int countdown = kTimeoutSeconds;
  bool timeoutShown = false;
  bool validated = false;
  std::string login;  // as accepted
  std::string peerAddress, peerHostName;
  bool encrypted = false;  // came on an encrypted port
  wire::RecordReader reader{kMaxRecordBytes};

  // A handler of this connection waits in a pause: later records wait here, in order.
  bool busy = false;
  std::vector<std::string> held;  // raw records; those before heldFirst are done
  std::size_t heldFirst = 0;
  std::size_t heldBytes = 0;
  // Set while the attack response runs: the row takes no records and no sends.
  std::unique_ptr<AttackProgress> attack;
  // Reading is stopped while records wait here.
  bool readingPaused = false;
  // Its password check waits for another check of the same user: how it goes on.
  std::function<void()> resumeCheck;
  // Ends a login still waiting when the connection has been open for the login limit.
  TimerHandle loginTimer = 0;
  bool loginLimitPassed = false;

  // Output: bytes the core handed to the host, where each "message" record began, so the
  // messages a dropped peer never got are known; the soft limit's timer.
  std::uint64_t sentBytes = 0;
  std::deque<std::uint64_t> messageStarts;
  TimerHandle softLimitTimer = 0;
  // Over an output limit: takes no more records and no sends, removed once pending events
  // are handled.
  bool dropping = false;
  // Neither under the attack response nor being dropped.
  bool usable() const { return !attack && !dropping; }

  // The Timeout column: empty until the first bytes.
  std::optional<int> timeout() const {
    return timeoutShown ? std::optional<int>(countdown) : std::nullopt;
  }
  std::string timeoutText() const {
    return timeoutShown ? std::to_string(countdown) : std::string();
  }
  std::string channelText() const { return std::to_string(id.channel); }
  // The Timeout column (and the hidden countdown) back to the full time.
  void ResetTimeout() {
    countdown = kTimeoutSeconds;
    timeoutShown = true;
  }
};

enum class TableChange { Added, Changed, Removed };

// The connection table: rows in the order the connections arrived, each on the lowest
// channel number free when it came, with a generation that is never used again.
class ConnectionTable {
 public:
  static constexpr std::string_view kHeading = "Connected users";
  static constexpr std::array<ListColumn, 4> kColumns{
      {{"Channel", 20}, {"Username", 30}, {"Workstation", 30}, {"Timeout", 20}}};

  ConnectionRow& Add(std::string peerAddress, std::string peerHostName);
  void Remove(ConnectionId id);
  // The row's user is accepted: Username, Workstation, the validated mark and the login.
  void Accept(ConnectionRow& row, std::string alias, std::string workstation, std::string login);

  // The row of exactly this connection; nullptr when it has gone (even when its channel
  // number now belongs to another connection).
  ConnectionRow* Find(ConnectionId id);
  const ConnectionRow* Find(ConnectionId id) const;
  ConnectionRow* FindByChannel(std::uint32_t channel);
  // The channel of the first accepted row whose Username is name, ignoring letter case;
  // 0 when there is none.
  std::uint32_t FindChannel(std::string_view name) const;
  // Every accepted row of that Username, ignoring letter case, in table order.
  std::vector<ConnectionRow*> AcceptedRowsNamed(std::string_view name) const;

  const std::vector<std::unique_ptr<ConnectionRow>>& rows() const { return rows_; }
  std::size_t size() const { return rows_.size(); }
  std::vector<ConnectionId> Ids() const;
  // Field 1 of "userlist": the Username of every row, in table order, each followed by 0xDF.
  std::string ConnectedField() const;

  // For the window: called after a row was added, changed or removed.
  void setOnChange(std::function<void(TableChange, const ConnectionRow&)> onChange) {
    onChange_ = std::move(onChange);
  }
  void NotifyChanged(const ConnectionRow& row) const;
  // Counts every change of the Username column and of the set of rows.
  std::uint64_t listVersion() const { return listVersion_; }

 private:
  std::uint32_t TakeChannel();
  void Unindex(const ConnectionRow& row);
  void FreeChannel(std::uint32_t channel);

  std::vector<std::unique_ptr<ConnectionRow>> rows_;
  // Channels are the lowest free numbers, so a plain vector indexes them.
  std::vector<ConnectionRow*> byChannel_;
  // Accepted rows by folded Username, so a login or a message finds its user at once.
  std::unordered_multimap<std::string, ConnectionRow*> acceptedByName_;
  std::set<std::uint32_t> freeChannels_;  // freed numbers below highestChannel_
  std::uint32_t highestChannel_ = 0;
  std::uint64_t nextGeneration_ = 1;
  std::uint64_t listVersion_ = 0;
  std::function<void(TableChange, const ConnectionRow&)> onChange_;
};

}  // namespace tovalo::doriradu
