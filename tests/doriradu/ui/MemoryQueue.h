#pragma once
// A queue the windows can show, kept in memory: what the tests and the screenshots fill.
#include <string>
#include <vector>

#include "doriradu/ui/QueueSource.h"

namespace tovalo::doriradu::testing {

class MemoryQueue : public ui::QueueSource {
 public:
  struct Entry {
    std::vector<std::string> columns;
    std::string detail;
  };

  void Add(Entry entry);
  std::vector<Entry>& entries() { return entries_; }

  std::size_t size() const override { return entries_.size(); }
  std::string Column(std::size_t row, int column) const override;
  std::string DoubleClickText(std::size_t row) const override { return entries_.at(row).detail; }
  void Remove(std::size_t row) override;
  void SetOnChange(std::function<void()> onChange) override { onChange_ = std::move(onChange); }

 private:
  std::vector<Entry> entries_;
  std::function<void()> onChange_;
};

}  // namespace tovalo::doriradu::testing
