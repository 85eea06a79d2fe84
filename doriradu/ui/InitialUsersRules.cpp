/*
 * Judges the two logins and aliases entered for the first users. The checks run in a fixed order
 * and the first that fails decides the message and the box to focus: reserved name, repeated
 * login, login against alias, repeated alias, then the form of the names. Users are added to the
 * verdict only after all of them, so a refusal comes with an empty list.
 */
#include "doriradu/ui/InitialUsersRules.h"

#include "common/platform/MachineNames.h"
#include "common/text/FieldText.h"
#include "common/text/UiText.h"
#include "doriradu/core/Configuration.h"
#include "doriradu/core/NameCompare.h"

namespace tovalo::doriradu::ui {
namespace {

// Works on a copy of the verdict, so the aliases filled so far go back with the refusal.
InitialUsersVerdict Refuse(InitialUsersVerdict verdict, std::string text, EntryBox focus) {
  verdict.refusal = std::move(text);
  verdict.focus = focus;
  return verdict;
}

// A name a config.tvl section or a user list cannot carry; empty when it can.
std::string NameRefusal(const std::string& name, const char* what, EntryBox& box, EntryBox at) {
  const std::string problem = text::NameProblem(name);
  if (problem.empty()) return {};
  box = at;
  return std::string(what) + " \"" + name + "\" cannot be used: " + problem + ".";
}

std::string FirstNameRefusal(const InitialUsersEntry& e, EntryBox& box) {
  struct Box {
    const std::string& login;
    const std::string& text;
    const char* what;
    EntryBox at;
  };
  // Each text is paired with the login that decides whether its user counts: with login2 empty,
  // alias2 is not tested even if it has text.
  const Box boxes[] = {{e.login1, e.login1, "The Windows Login of User 1", EntryBox::Login1},
                       {e.login1, e.alias1, "The Alias of User 1", EntryBox::Alias1},
                       {e.login2, e.login2, "The Windows Login of User 2", EntryBox::Login2},
                       {e.login2, e.alias2, "The Alias of User 2", EntryBox::Alias2}};
  for (const Box& b : boxes) {
    if (b.login.empty()) continue;  // a user without a login is not added
    if (std::string refusal = NameRefusal(b.text, b.what, box, b.at); !refusal.empty())
      return refusal;
  }
  return {};
}

}  // namespace

InitialUsersVerdict CheckInitialUsers(const InitialUsersEntry& entry) {
  InitialUsersVerdict verdict;
  verdict.filled = entry;
  // A reference into the verdict: the aliases filled in below are what the dialog gets back in
  // filled.
  InitialUsersEntry& e = verdict.filled;
  if (e.login1.empty() && e.login2.empty()) {
    verdict.nothingEntered = true;
    return verdict;
  }
  if (SameName(e.login1, kGeneralSection) || SameName(e.login2, kGeneralSection))
    return Refuse(verdict, "'#General' is a Tovalo2 reserved name and may not be defined as a user",
                  EntryBox::None);
  // An empty alias takes the login, so "ann" without an alias is listed as "ann".
  if (e.alias1.empty()) e.alias1 = e.login1;
  if (e.alias2.empty()) e.alias2 = e.login2;
  if (SameName(e.login1, e.login2))
    return Refuse(verdict, "You cannot use the same Login name twice.", EntryBox::Login2);
  // Before the alias test: User 2's alias follows its login, so a login 2 that is alias 1
  // would otherwise always be reported as the same alias twice.
  if (SameName(e.login2, e.alias1))
    return Refuse(verdict, "User name 2 already exists as an alias for User 1.", EntryBox::Login2);
  if (SameName(e.alias1, e.alias2))
    return Refuse(verdict, "You cannot use the same Alias twice.", EntryBox::Alias2);
  EntryBox box = EntryBox::None;
  if (std::string refusal = FirstNameRefusal(e, box); !refusal.empty())
    return Refuse(verdict, std::move(refusal), box);
  if (!e.login1.empty()) verdict.users.emplace_back(e.login1, e.alias1);
  if (!e.login2.empty()) verdict.users.emplace_back(e.login2, e.alias2);
  return verdict;
}

std::string DefaultInitialLogin() {
  const QString login = platform::RemoveBlanksAndNuls(platform::UserName());
  // A name of nothing but blanks ends up empty here and becomes "Me".
  return login.isEmpty() ? std::string("Me") : text::ToWire(login);
}

}  // namespace tovalo::doriradu::ui
