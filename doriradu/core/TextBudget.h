#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "doriradu/core/SharedText.h"

namespace tovalo::doriradu {

// Bytes of text held by a list, counted two ways: in full for each name that holds it,
// and once over the whole list however many entries share a copy.
class TextBudget {
 public:
  TextBudget(std::size_t perName, std::size_t total) : perName_(perName), total_(total) {}

  // Whether one more entry of this text for that (folded) name stays within both bounds.
  bool FitsName(const std::string& foldedName, const SharedText& text) const;
  bool FitsTotal(const SharedText& text) const;
  void Take(const std::string& foldedName, const SharedText& text);
  void Give(const std::string& foldedName, const SharedText& text);
  void Clear();

  std::size_t totalBytes() const { return totalBytes_; }
  std::size_t bytesFor(const std::string& foldedName) const;
  std::size_t perNameLimit() const { return perName_; }
  std::size_t totalLimit() const { return total_; }

 private:
  std::size_t perName_, total_;
  std::size_t totalBytes_ = 0;
  std::unordered_map<std::string, std::size_t> byName_;
  std::unordered_map<const void*, std::size_t> holders_;  // entries per shared copy
};

}  // namespace tovalo::doriradu
