/*
 * Holds one rebuild's users, workstations and phones, and answers lookups through hash maps from
 * folded name to position in the list. The constructor does all the work once: it takes the lists,
 * indexes them, then joins the name fields that are sent to clients. Nothing changes the lists
 * afterwards, so positions and joined fields stay in step.
 */
#include "doriradu/core/Directory.h"

#include "common/wire/NameList.h"
#include "common/wire/Separators.h"
#include "doriradu/core/NameCompare.h"

namespace tovalo::doriradu {
namespace {

// Folded name -> index of its first entry.
template <typename T, typename NameOf>
std::unordered_map<std::string, std::size_t> IndexByName(const std::vector<T>& entries,
                                                         NameOf nameOf) {
  // emplace keeps the first entry of a name: lookups give the first match in file order.
  std::unordered_map<std::string, std::size_t> index;
  index.reserve(entries.size());
  // If entries 0 and 2 fold to the same name, the map keeps 0 and entry 2 is reachable only
  // through the list.
  for (std::size_t i = 0; i < entries.size(); ++i) index.emplace(FoldCase(nameOf(entries[i])), i);
  return index;
}

// The result points into entries, so it is good only while that directory is neither replaced nor
// destroyed.
template <typename T>
const T* Lookup(const std::unordered_map<std::string, std::size_t>& index,
                const std::vector<T>& entries, std::string_view name) {
  const auto found = index.find(FoldCase(name));
  return found == index.end() ? nullptr : &entries[found->second];
}

}  // namespace

UserDirectory::UserDirectory(std::vector<DirectoryUser> users,
                             std::vector<std::string> workstations,
                             std::vector<MobilePhone> mobiles)
    : users_(std::move(users)),
      workstations_(std::move(workstations)),
      mobiles_(std::move(mobiles)) {
  // The indexes are built from the members, since the parameters were moved from above.
  userByName_ = IndexByName(users_, [](const DirectoryUser& u) { return u.login; });
  mobileByName_ = IndexByName(mobiles_, [](const MobilePhone& m) { return m.name; });
  workstationByName_ = IndexByName(workstations_, [](const std::string& w) { return w; });

  std::vector<std::string> names;
  names.reserve(users_.size());
  // A user without an alias still puts an empty name in the list.
  for (const DirectoryUser& user : users_) names.push_back(user.alias);
  allUsersField_ = wire::BuildNameList(names, wire::kUserListMark);
  names.clear();
  for (const MobilePhone& phone : mobiles_) names.push_back(phone.name);
  mobilesField_ = wire::BuildNameList(names, wire::kUserListMark);
}

const DirectoryUser* UserDirectory::FindUser(std::string_view login) const {
  return Lookup(userByName_, users_, login);
}

bool UserDirectory::HasWorkstation(std::string_view name) const {
  return Lookup(workstationByName_, workstations_, name) != nullptr;
}

const MobilePhone* UserDirectory::FindMobile(std::string_view name) const {
  return Lookup(mobileByName_, mobiles_, name);
}

// Pieces are not trimmed: "A,,B, C" gives "A", "B" and " C".
std::vector<std::string> SplitWorkstations(std::string_view text) {
  std::vector<std::string> names;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view piece = text.substr(0, comma);
    if (!piece.empty()) names.emplace_back(piece);
    // This must come before the cut: npos + 1 wraps to 0, nothing would be removed and the loop
    // would never end.
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return names;
}

}  // namespace tovalo::doriradu
