#pragma once
#include <cctype>
#include <string>
#include <string_view>

namespace tovalo::bench {

// The user of the queued scenario: in the Doriradu's config.tvl (routeload-config
// --absent-user) but never logged in by the swarm, so messages for it are queued.
inline constexpr std::string_view kDefaultAbsentUser = "absent";
inline constexpr std::size_t kAbsentUserMaxLength = 32;

// Why name cannot be that user, or empty. It becomes a section name, a login and an alias,
// hence letters and digits only; and a name of the swarm's own (user<N>, the Doriradu
// ignoring letter case) would be logged in twice.
inline std::string AbsentUserProblem(std::string_view name) {
  if (name.empty() || name.size() > kAbsentUserMaxLength)
    return "the name must have 1 to " + std::to_string(kAbsentUserMaxLength) + " characters";
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) return "letters and digits only";
  constexpr std::string_view kSwarmPrefix = "user";
  if (name.size() > kSwarmPrefix.size()) {
    bool swarmName = true;
    for (std::size_t i = 0; i < name.size(); ++i) {
      const auto c = static_cast<unsigned char>(name[i]);
      swarmName = swarmName && (i < kSwarmPrefix.size() ? std::tolower(c) == kSwarmPrefix[i]
                                                        : std::isdigit(c) != 0);
    }
    if (swarmName) return "user<N> is a name of the swarm";
  }
  return {};
}

}  // namespace tovalo::bench
