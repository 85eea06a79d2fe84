#pragma once
// Users' passwords: the credential of "iam", tokens for remembered workstations, a user's
// own password change and the Manager's "setuserpassword".
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/wire/PasswordMessages.h"
#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

inline constexpr std::string_view kPasswordHashKey = "PasswordHash";
// A touched token's new last use reaches Tokens.dat this long after the login at most.
inline constexpr milliseconds kTokenTouchSave{60000};

// The marked hash of the user (section name); empty: the user has no password.
std::string UserPasswordHash(CoreState& state, std::string_view section);
// Whole seconds of the host's wall clock, for token ages.
std::int64_t WallSeconds(CoreState& state);

using ProceedLogin = std::function<void(CoreState&, ConnectionRow&, bool issueToken)>;
// The credential check of a login of a known user: refuses (with "rejected" and removal) or
// calls proceed, perhaps later, with the row still in verification meanwhile.
void VerifyCredential(CoreState& state, ConnectionRow& row, const std::string& section,
                      const std::string& workstation, const wire::Credential& credential,
                      ProceedLogin proceed);

// A new token for the user at this workstation: stored durably, then sent as "token".
void IssueToken(CoreState& state, ConnectionRow& row, const std::string& section,
                const std::string& workstation);

// "setpassword" from a logged-in user.
void HandleSetPassword(CoreState& state, ConnectionRow& row, const wire::RecordView& record);

// The Manager's "setuserpassword" (already known to come over an encrypted connection):
// an empty password clears it. Tokens of the user are forgotten either way.
void SetUserPassword(CoreState& state, const std::string& section, std::string password);

// The logins that have a password, in directory order; "passwordusers" to the Manager.
std::vector<std::string> PasswordUsers(CoreState& state);
void SendPasswordUsers(CoreState& state);

// A token is bound to its login name: a user who is removed loses them at once, so a user
// given the name later never logs in with them. Tokens.dat is replaced durably.
void ForgetUserTokens(CoreState& state, const std::string& login);
// The same for every login the directory no longer has (after a rebuild, at start).
void ForgetTokensOfRemovedUsers(CoreState& state);

// Tokens.dat at start and at stop.
void LoadUserTokens(CoreState& state);
void SaveTouchedTokens(CoreState& state);

}  // namespace tovalo::doriradu
