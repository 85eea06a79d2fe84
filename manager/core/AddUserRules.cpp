/*
 * Checks a new user against the reserved name, the name rules and then the directory, returning
 * the first refusal found or nothing when the user may be added.
 */
#include "manager/core/AddUserRules.h"

#include "manager/core/NameRules.h"

namespace tovalo::manager {
namespace {

Refusal Critical(std::string text) {
  Refusal refusal;
  refusal.text = std::move(text);
  return refusal;
}

}  // namespace

std::optional<Refusal> CheckNewUser(const Directory& directory, AddUserResult& user) {
  if (user.login.empty()) return Refusal{MessageIcon::None, kProgramTitle, ""};
  if (SameName(user.login, "#general"))
    return Refusal{MessageIcon::None, kProgramTitle,
                   "'#General' is a Tovalo2 reserved name and may not be defined as a user"};
  // Filled in before the checks, so the copied login must also pass the alias rules. The caller's
  // user keeps it even when refused.
  if (user.alias.empty()) user.alias = user.login;
  if (std::string problem = NameProblem(NameRole::Login, user.login); !problem.empty())
    return Critical(std::move(problem));
  if (std::string problem = NameProblem(NameRole::Alias, user.alias); !problem.empty())
    return Critical(std::move(problem));
  // Logins and aliases share one name space: a new login "bob" is refused if someone's alias is
  // "bob". The first clashing row picks the message.
  for (const UserRow& row : directory.users()) {
    if (SameName(user.login, row.login))
      return Critical("The user name that you entered already exists.");
    if (SameName(user.login, row.alias))
      return Critical(
          "The user name that you entered already exists as an alias for someone "
          "else.");
    if (SameName(user.alias, row.login) || SameName(user.alias, row.alias))
      return Critical("The alias that you entered already exists.");
  }
  return std::nullopt;
}

}  // namespace tovalo::manager
