/*
 * Holds the rows behind the users and workstations grids in two plain vectors, in the order they
 * arrived. Fill replaces both lists from a dump, the Mark methods then rewrite one column over all
 * the users, and the remaining methods look up, add, change or remove single rows by linear
 * search. Names are not checked here and duplicates are not refused; ManagerCore does both before
 * it adds a row.
 */
#include "manager/core/Directory.h"

#include <algorithm>
#include <unordered_set>

#include "manager/core/NameRules.h"

namespace tovalo::manager {

void Directory::Fill(const wire::DirectoryDump& dump) {
  users_.clear();
  users_.reserve(dump.users.size());
  // The initializer leaves out the password column, so it takes its default "No" until
  // MarkPasswords runs.
  for (const wire::DumpUser& user : dump.users)
    users_.push_back({user.login, user.alias, user.sms, std::string(kConnectedNo)});
  workstations_ = dump.workstations;
  MarkConnected(dump.connected, false);
}

void Directory::MarkConnected(const std::vector<std::string>& connected, bool byName) {
  // Folding the list into a set first costs one pass, after which each row needs a lookup or two
  // instead of a scan of the whole list.
  std::unordered_set<std::string> folded;
  for (const std::string& name : connected) folded.insert(FoldName(name));
  for (UserRow& row : users_) {
    const bool on =
        folded.contains(FoldName(row.alias)) || (byName && folded.contains(FoldName(row.login)));
    row.connected = on ? kConnectedYes : kConnectedNo;
  }
}

void Directory::MarkPasswords(const std::vector<std::string>& logins) {
  std::unordered_set<std::string> folded;
  for (const std::string& name : logins) folded.insert(FoldName(name));
  for (UserRow& row : users_)
    row.password = folded.contains(FoldName(row.login)) ? kConnectedYes : kConnectedNo;
}

// The pointer leads into users_, so it must not be kept across Fill, AddUser or RemoveUser;
// SetAlias changes the row in place and leaves it valid.
const UserRow* Directory::FindUser(std::string_view login) const {
  auto it = std::find_if(users_.begin(), users_.end(),
                         [&](const UserRow& row) { return row.login == login; });
  return it == users_.end() ? nullptr : &*it;
}

void Directory::AddUser(UserRow row) { users_.push_back(std::move(row)); }

bool Directory::RemoveUser(std::string_view login) {
  auto it = std::find_if(users_.begin(), users_.end(),
                         [&](const UserRow& row) { return row.login == login; });
  if (it == users_.end()) return false;
  users_.erase(it);
  return true;
}

bool Directory::SetAlias(std::string_view login, std::string alias) {
  auto it = std::find_if(users_.begin(), users_.end(),
                         [&](const UserRow& row) { return row.login == login; });
  if (it == users_.end()) return false;
  it->alias = std::move(alias);
  return true;
}

bool Directory::HasWorkstation(std::string_view name) const {
  return std::any_of(workstations_.begin(), workstations_.end(),
                     [&](const std::string& row) { return SameName(row, name); });
}

void Directory::AddWorkstation(std::string name) { workstations_.push_back(std::move(name)); }

// Needs the exact spelling, unlike HasWorkstation: with "Lab1" listed, "LAB1" counts as present
// but removes nothing.
bool Directory::RemoveWorkstation(std::string_view name) {
  auto it = std::find(workstations_.begin(), workstations_.end(), name);
  if (it == workstations_.end()) return false;
  workstations_.erase(it);
  return true;
}

}  // namespace tovalo::manager
