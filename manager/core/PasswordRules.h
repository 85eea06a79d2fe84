#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "manager/core/Refusal.h"

namespace tovalo::manager {

// The password dialog's boxes a refusal selects.
enum class PasswordBox { Old, New };

struct PasswordRefusal {
  Refusal message;
  PasswordBox select = PasswordBox::Old;
};

// The Change Password dialog's checks, in order: the old password against the reference
// (the login password, or the last one applied), the confirmation, an empty new password,
// and bytes an upload line cannot carry. Nothing when the change may be queued.
std::optional<PasswordRefusal> CheckPasswordChange(const std::string& reference,
                                                   const std::string& oldPassword,
                                                   const std::string& newPassword,
                                                   const std::string& confirmation);

// "Set Password…" for a user: the confirmation and bytes an upload line cannot carry; an
// empty password is allowed (it clears the user's password).
std::optional<PasswordRefusal> CheckUserPassword(const std::string& password,
                                                 const std::string& confirmation);

inline constexpr std::string_view kPlainConnectionPassword =
    "Users' passwords can only be set over an encrypted connection to the Tovalo2 Doriradu. "
    "Log in to the Doriradu's encrypted manager port to set them.";

}  // namespace tovalo::manager
