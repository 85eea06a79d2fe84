#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tovalo::bench {

// Aliases are matched without regard to ASCII letter case. Hash and equality take views,
// so a lookup by a field of a received record copies nothing.
struct CaselessHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept;
};

struct CaselessEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept;
};

// Alias -> the connection that logged in under it.
template <typename Connection>
class AliasTable {
 public:
  Connection* Find(std::string_view alias) const {
    const auto found = map_.find(alias);
    return found == map_.end() ? nullptr : found->second;
  }
  // A second login under the same alias takes the name over.
  void Bind(const std::string& alias, Connection* connection) { map_[alias] = connection; }
  // Forgets the alias only while it still names this connection.
  void Unbind(const std::string& alias, const Connection* connection) {
    const auto found = map_.find(std::string_view(alias));
    if (found != map_.end() && found->second == connection) map_.erase(found);
  }
  std::size_t size() const { return map_.size(); }

 private:
  std::unordered_map<std::string, Connection*, CaselessHash, CaselessEqual> map_;
};

}  // namespace tovalo::bench
