#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini/IniNames.h"

namespace tovalo::ini {

// One section: its name and its keys with their values, in file order. Two keys of the same
// name stay separate entries; lookups give the first.
class IniTabSection {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  explicit IniTabSection(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  const std::vector<std::string>& keys() const { return keys_; }
  const std::vector<std::string>& values() const { return values_; }
  std::size_t size() const { return keys_.size(); }

  // Position of the first key of that name (letter case ignored), or npos.
  std::size_t FindKey(std::string_view key) const;
  void Append(std::string key, std::string value);
  void SetValue(std::size_t pos, std::string value) { values_[pos] = std::move(value); }
  void Erase(std::size_t pos);

  bool operator==(const IniTabSection& o) const {
    return name_ == o.name_ && keys_ == o.keys_ && values_ == o.values_;
  }

 private:
  // Small sections are scanned; past this many keys the section keeps an index.
  static constexpr std::size_t kScanLimit = 16;

  std::string name_;
  std::vector<std::string> keys_;
  std::vector<std::string> values_;
  NameIndex keyIndex_;  // empty until the section grows past kScanLimit keys
};

// The sections of one file in file order, with an index from folded name to positions so
// that finding a section does not scan the others. Sections of the same name stay separate.
class IniTable {
 public:
  const std::vector<IniTabSection>& sections() const { return sections_; }
  bool empty() const { return sections_.empty(); }

  // Positions of every section of that name (letter case ignored), in table order.
  std::span<const std::size_t> Find(std::string_view name) const { return index_.Find(name); }
  // The first section of that name, or nullptr.
  IniTabSection* First(std::string_view name);
  const IniTabSection* First(std::string_view name) const;

  // Appends a section; the reference stays good until the next Append or Erase.
  IniTabSection& Append(std::string name);
  // Removes the section at pos; later sections move up one place.
  void Erase(std::size_t pos);

  bool operator==(const IniTable& o) const { return sections_ == o.sections_; }

 private:
  std::vector<IniTabSection> sections_;
  NameIndex index_;
};

}  // namespace tovalo::ini
