#include "doriradu/core/InitialUsers.h"

#include <string>

#include "common/text/FieldText.h"
#include "doriradu/core/NameCompare.h"
#include "doriradu/core/Saving.h"

namespace tovalo::doriradu {
namespace {

struct Added {
  std::string login, alias;
  std::size_t position;  // 1-based, in the order given
};

// Why this user cannot be added after the ones already added; empty when it can. The
// texts are the dialog's own where it has one.
std::string Problem(const std::string& login, const std::string& alias, std::size_t position,
                    const std::vector<Added>& added) {
  if (login.empty()) return "a Windows Login must be given";
  if (SameName(login, kGeneralSection))
    return "'#General' is a Tovalo2 reserved name and may not be defined as a user";
  if (login.find(' ') != std::string::npos) return "a Windows Login cannot hold blanks";
  if (std::string problem = text::NameProblem(login); !problem.empty()) return problem;
  if (std::string problem = text::NameProblem(alias); !problem.empty()) return problem;
  for (const Added& earlier : added) {
    if (SameName(login, earlier.login)) return "You cannot use the same Login name twice.";
    if (SameName(alias, earlier.alias)) return "You cannot use the same Alias twice.";
    if (SameName(login, earlier.alias))
      return "User name " + std::to_string(position) + " already exists as an alias for User " +
             std::to_string(earlier.position) + ".";
  }
  return {};
}

}  // namespace

// Unlike the dialog, no pause between two users: nothing else runs during a headless start.
void AddInitialUsers(CoreState& state, const std::vector<InitialUser>& users) {
  if (users.empty()) return;
  if (state.config.HasUsers()) {
    state.Log("config.tvl already has users: the initial users were not added");
    return;
  }
  std::vector<Added> added;
  for (std::size_t i = 0; i < users.size(); ++i) {
    const std::string& login = users[i].first;
    const std::string alias = users[i].second.empty() ? login : users[i].second;
    if (const std::string problem = Problem(login, alias, i + 1, added); !problem.empty()) {
      state.Log("Initial user " + login + " was not added: " + problem);
      continue;
    }
    state.config.ReleaseWriteHold();
    state.config.AddUser(login, alias, "no");
    state.Log("(Doriradu) User " + login + " alias " + alias + " added");
    SaveConfig(state);
    added.push_back({login, alias, i + 1});
  }
}

}  // namespace tovalo::doriradu
