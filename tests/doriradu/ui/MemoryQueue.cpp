/*
 * Keeps the rows in a vector and runs the registered callback after each change, so that a
 * listener reading back finds the new state.
 */
#include "MemoryQueue.h"

namespace tovalo::doriradu::testing {

void MemoryQueue::Add(Entry entry) {
  entries_.push_back(std::move(entry));
  if (onChange_) onChange_();
}

std::string MemoryQueue::Column(std::size_t row, int column) const {
  const auto& columns = entries_.at(row).columns;
  // A column outside the row gives an empty string, but a row outside the queue throws from at().
  return column >= 0 && static_cast<std::size_t>(column) < columns.size() ? columns[column] : "";
}

void MemoryQueue::Remove(std::size_t row) {
  if (row >= entries_.size()) return;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(row));
  if (onChange_) onChange_();
}

}  // namespace tovalo::doriradu::testing
