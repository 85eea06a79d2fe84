#pragma once
#include <optional>
#include <string>

#include "manager/core/Directory.h"
#include "manager/core/Refusal.h"

namespace tovalo::manager {

// What the add-user dialog hands back when it is not cancelled.
struct AddUserResult {
  std::string login, alias;
  bool sms = false;
};

// The add-user dialog's checks, in order: an empty user name (refused silently), the reserved
// name, names the directory cannot hold, then the rows of the grid (a user name or alias
// already taken, as login or as alias, letter case ignored). An empty alias becomes the user
// name first. Nothing when the user may be added.
std::optional<Refusal> CheckNewUser(const Directory& directory, AddUserResult& user);

}  // namespace tovalo::manager
