#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/wire/ManagerMessages.h"

namespace tovalo::manager {

inline constexpr std::string_view kConnectedYes = "Yes";
inline constexpr std::string_view kConnectedNo = "No";
inline constexpr std::string_view kAddPending = "Add Pending";

// One row of the users grid, keyed by login name.
struct UserRow {
  std::string login, alias;
  std::string sms;        // "Yes" or "No"
  std::string connected;  // "Yes", "No" or "Add Pending"
  std::string password = std::string(kConnectedNo);  // "Yes" when the user has a password
  friend bool operator==(const UserRow&, const UserRow&) = default;
};

// The users and allowed workstations as the grids show them: the dump of "accepted", then
// the administrator's edits and the Doriradu's "connectedusers".
class Directory {
 public:
  // Both lists from the dump, every user "No", then the connected marks by alias.
  void Fill(const wire::DirectoryDump& dump);
  // Every row "Yes" when its alias (or, byName, its login too) is in the list, letter case
  // ignored; "No" otherwise. "Add Pending" rows are overwritten like the others.
  void MarkConnected(const std::vector<std::string>& connected, bool byName);

  // Every row "Yes" when its login is in the list ("passwordusers"), letter case ignored;
  // "No" otherwise.
  void MarkPasswords(const std::vector<std::string>& logins);

  const std::vector<UserRow>& users() const { return users_; }
  const std::vector<std::string>& workstations() const { return workstations_; }

  // Rows are found by login name and workstations by name, exactly as the grids key them.
  const UserRow* FindUser(std::string_view login) const;
  void AddUser(UserRow row);
  bool RemoveUser(std::string_view login);
  bool SetAlias(std::string_view login, std::string alias);

  // Letter case ignored.
  bool HasWorkstation(std::string_view name) const;
  void AddWorkstation(std::string name);
  bool RemoveWorkstation(std::string_view name);

 private:
  std::vector<UserRow> users_;
  std::vector<std::string> workstations_;
};

}  // namespace tovalo::manager
