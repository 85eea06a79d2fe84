#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovalo::client {

// The state of a person entry, shown as (and held in) its text colour.
enum class Presence { Connected, NotConnected, Mobile, NotAUser };

// red + 256 * green + 65536 * blue of each state: black, grey 198, blue 198, red 255.
std::uint32_t PresenceColour(Presence presence);

struct Recipient {
  std::string name;     // key and text
  bool mobile = false;  // the tag "mobile"
  bool checked = false;
  Presence presence = Presence::NotConnected;
};

// One list of people keyed by name without regard to letter case (the user list, the full
// list, the personal list). Entries keep the order they were added in; the windows sort.
class RecipientList {
 public:
  // Adds the entry unless one of that name is there already; false when it was.
  bool Add(Recipient entry);
  bool Remove(std::string_view name);
  void Clear();

  Recipient* Find(std::string_view name);
  const Recipient* Find(std::string_view name) const;
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }

  const std::vector<Recipient>& entries() const { return entries_; }
  std::vector<Recipient>& entries() { return entries_; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<Recipient> entries_;
  std::unordered_map<std::string, std::size_t> index_;  // folded name -> position
};

// The name as names are compared: ASCII letters folded to lower case.
std::string FoldName(std::string_view name);

// A set of names compared without regard to letter case.
class NameSet {
 public:
  NameSet() = default;
  explicit NameSet(const std::vector<std::string>& names);
  bool Contains(std::string_view name) const;

 private:
  std::unordered_map<std::string, bool> names_;
};

}  // namespace tovalo::client
