/*
 * Sorts people by folded name, and by the name's own bytes where two names fold alike. ShownBefore
 * and ShownOrder each spell out this rule, so a change to one must be made in the other.
 */
#include "client/core/PeopleOrder.h"

#include <algorithm>
#include <string>
#include <utility>

namespace tovalo::client {

// std::string compares its bytes as unsigned, so Windows-1252 letters follow ASCII.
bool ShownBefore(std::string_view a, std::string_view b) {
  const std::string foldedA = FoldName(a);
  const std::string foldedB = FoldName(b);
  if (foldedA != foldedB) return foldedA < foldedB;
  return a < b;
}

// The pointers refer to the list's own entries and must not outlive them.
std::vector<const Recipient*> ShownOrder(const RecipientList& list) {
  std::vector<std::pair<std::string, const Recipient*>> keyed;
  // Each name is folded once here, not again at every comparison.
  keyed.reserve(list.size());
  for (const Recipient& r : list.entries()) keyed.emplace_back(FoldName(r.name), &r);
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return a.second->name < b.second->name;
  });
  std::vector<const Recipient*> order;
  order.reserve(keyed.size());
  for (const auto& [key, r] : keyed) order.push_back(r);
  return order;
}

}  // namespace tovalo::client
