#pragma once
// What the initial-users dialog's OK accepts: the boxes' texts (Windows-1252 bytes) in,
// the refusal to show or the users to add out.
#include <string>
#include <vector>

#include "doriradu/core/DoriraduCore.h"

namespace tovalo::doriradu::ui {

struct InitialUsersEntry {
  std::string login1, alias1, login2, alias2;
};

enum class EntryBox { None, Login1, Alias1, Login2, Alias2 };

struct InitialUsersVerdict {
  bool nothingEntered = false;      // both logins empty: OK does nothing more
  std::string refusal;              // shown in red in place of the note; empty when accepted
  EntryBox focus = EntryBox::None;  // the box to put the focus in, its text selected
  InitialUsersEntry filled;         // the boxes after empty aliases took their logins
  std::vector<InitialUser> users;   // to add, User 1 first; only users with a login
};

InitialUsersVerdict CheckInitialUsers(const InitialUsersEntry& entry);

// The login the dialog offers for User 1: the user running the Doriradu without blanks and
// NULs, or "Me".
std::string DefaultInitialLogin();

}  // namespace tovalo::doriradu::ui
