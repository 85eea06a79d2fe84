/*
 * Keeps the client connections in arrival order, with one index by channel number and one by
 * accepted name. Add, Accept and Remove update the rows and these indexes together, raise the list
 * version and then call the change callback. The rows are owned through unique_ptr, so the plain
 * pointers in the indexes stay valid while the row list grows, until Remove destroys the row.
 */
#include "doriradu/core/ConnectionTable.h"

#include <algorithm>

#include "common/wire/ClientMessages.h"
#include "common/wire/Separators.h"
#include "doriradu/core/NameCompare.h"

namespace tovalo::doriradu {

ConnectionRow& ConnectionTable::Add(std::string peerAddress, std::string peerHostName) {
  auto row = std::make_unique<ConnectionRow>();
  row->id = {TakeChannel(), nextGeneration_++};
  row->username = wire::kAwaitingVerification;
  row->peerAddress = std::move(peerAddress);
  row->peerHostName = std::move(peerHostName);
  ConnectionRow& added = *row;
  // Channels start at 1, so the first connection makes the vector two long and slot 0 stays null.
  if (added.id.channel >= byChannel_.size()) byChannel_.resize(added.id.channel + 1, nullptr);
  byChannel_[added.id.channel] = &added;
  rows_.push_back(std::move(row));
  ++listVersion_;
  if (onChange_) onChange_(TableChange::Added, added);
  return added;
}

void ConnectionTable::Accept(ConnectionRow& row, std::string alias, std::string workstation,
                             std::string login) {
  // A row accepted before is still indexed under its old name, which must be looked up before
  // username is overwritten.
  if (row.validated) Unindex(row);
  row.username = std::move(alias);
  row.workstation = std::move(workstation);
  row.login = std::move(login);
  row.validated = true;
  acceptedByName_.emplace(FoldCase(row.username), &row);
  ++listVersion_;
  NotifyChanged(row);
}

// Several rows may share a name, so the entry is picked by its row pointer and the others of that
// name stay.
void ConnectionTable::Unindex(const ConnectionRow& row) {
  auto [first, last] = acceptedByName_.equal_range(FoldCase(row.username));
  for (auto it = first; it != last; ++it) {
    if (it->second == &row) {
      acceptedByName_.erase(it);
      return;
    }
  }
}

void ConnectionTable::Remove(ConnectionId id) {
  const auto at =
      std::find_if(rows_.begin(), rows_.end(), [&id](const auto& row) { return row->id == id; });
  if (at == rows_.end()) return;
  // The row is moved out so that it outlives its place in the table: Unindex still needs its name,
  // and the callback receives it after the table has let go of it. An id that is not found returns
  // earlier, so removing twice does nothing.
  const std::unique_ptr<ConnectionRow> row = std::move(*at);
  rows_.erase(at);
  if (row->validated) Unindex(*row);
  byChannel_[id.channel] = nullptr;
  FreeChannel(id.channel);
  ++listVersion_;
  if (onChange_) onChange_(TableChange::Removed, *row);
}

// Channel numbers are reused, generations are not. If channel 3 went from generation 7 to
// generation 9, an id still holding 7 finds nothing instead of the newcomer.
ConnectionRow* ConnectionTable::Find(ConnectionId id) {
  ConnectionRow* row = FindByChannel(id.channel);
  return row != nullptr && row->id.generation == id.generation ? row : nullptr;
}

const ConnectionRow* ConnectionTable::Find(ConnectionId id) const {
  return const_cast<ConnectionTable*>(this)->Find(id);
}

ConnectionRow* ConnectionTable::FindByChannel(std::uint32_t channel) {
  return channel < byChannel_.size() ? byChannel_[channel] : nullptr;
}

// On the routing path of every message: no list is built, the oldest row simply wins.
std::uint32_t ConnectionTable::FindChannel(std::string_view name) const {
  const ConnectionRow* first = nullptr;
  auto [from, to] = acceptedByName_.equal_range(FoldCase(name));
  for (auto it = from; it != to; ++it)
    if (first == nullptr || it->second->id.generation < first->id.generation) first = it->second;
  // No row has channel 0, so it can stand for "not found".
  return first == nullptr ? 0 : first->id.channel;
}

// Rows are added in the order of their generations, so that is table order.
std::vector<ConnectionRow*> ConnectionTable::AcceptedRowsNamed(std::string_view name) const {
  std::vector<ConnectionRow*> rows;
  auto [first, last] = acceptedByName_.equal_range(FoldCase(name));
  for (auto it = first; it != last; ++it) rows.push_back(it->second);
  std::sort(rows.begin(), rows.end(), [](const ConnectionRow* a, const ConnectionRow* b) {
    return a->id.generation < b->id.generation;
  });
  return rows;
}

std::vector<ConnectionId> ConnectionTable::Ids() const {
  std::vector<ConnectionId> ids;
  ids.reserve(rows_.size());
  for (const auto& row : rows_) ids.push_back(row->id);
  return ids;
}

std::string ConnectionTable::ConnectedField() const {
  std::string field;
  // Rows not yet accepted are included, under their waiting text.
  for (const auto& row : rows_) field.append(row->username).push_back(wire::kUserListMark);
  return field;
}

void ConnectionTable::NotifyChanged(const ConnectionRow& row) const {
  if (onChange_) onChange_(TableChange::Changed, row);
}

std::uint32_t ConnectionTable::TakeChannel() {
  // With no gap below the highest number, the next one up is used; otherwise the smallest freed
  // number, which the ordered set holds first.
  if (freeChannels_.empty()) return ++highestChannel_;
  const std::uint32_t channel = *freeChannels_.begin();
  freeChannels_.erase(freeChannels_.begin());
  return channel;
}

// Keeps the free set holding only numbers below the highest one in use.
void ConnectionTable::FreeChannel(std::uint32_t channel) {
  freeChannels_.insert(channel);
  // With 1, 2 and 3 in use, freeing 2 leaves {2} and highest 3. Freeing 3 then drops both 3 and 2
  // from the set and highest falls to 1, so the next connection gets 2.
  while (!freeChannels_.empty() && *freeChannels_.rbegin() == highestChannel_) {
    freeChannels_.erase(std::prev(freeChannels_.end()));
    --highestChannel_;
  }
}

}  // namespace tovalo::doriradu
