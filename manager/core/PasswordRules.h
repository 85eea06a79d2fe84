#pragma once
#include <optional>
#include <string>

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

}  // namespace tovalo::manager
