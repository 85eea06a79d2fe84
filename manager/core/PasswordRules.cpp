/*
 * Runs the tests on typed passwords one after another and returns the first refusal, which carries
 * both the message and the box to select. No value means that every test passed. Both functions
 * leave the test of single bytes to PasswordProblem and store nothing, so the caller supplies the
 * reference password and acts on the result.
 */
#include "manager/core/PasswordRules.h"

#include "manager/core/NameRules.h"

namespace tovalo::manager {

std::optional<PasswordRefusal> CheckPasswordChange(const std::string& reference,
                                                   const std::string& oldPassword,
                                                   const std::string& newPassword,
                                                   const std::string& confirmation) {
  if (oldPassword != reference)
    return PasswordRefusal{{MessageIcon::Critical, "Incorrect password",
                            "Your password is incorrect. Please enter it again."},
                           PasswordBox::Old};
  // The match is tested before emptiness: a new password "" with the confirmation "x" is reported
  // as a mismatch, and only two empty boxes reach the next test.
  if (newPassword != confirmation)
    return PasswordRefusal{{MessageIcon::Critical, "Passwords don't match",
                            "The two passwords that you entered are not the same. Please "
                            "re-enter both passwords."},
                           PasswordBox::New};
  if (newPassword.empty())
    return PasswordRefusal{{MessageIcon::Critical, kProgramTitle,
                            "It is unsafe not to set a password. Please enter a password."},
                           PasswordBox::Old};
  // The confirmation is known to be equal by now, so testing one of the two covers both.
  if (std::string problem = PasswordProblem(newPassword); !problem.empty())
    return PasswordRefusal{{MessageIcon::Critical, kProgramTitle, problem}, PasswordBox::New};
  return std::nullopt;
}

std::optional<PasswordRefusal> CheckUserPassword(const std::string& password,
                                                 const std::string& confirmation) {
  if (password != confirmation)
    return PasswordRefusal{{MessageIcon::Critical, "Passwords don't match",
                            "The two passwords that you entered are not the same. Please "
                            "re-enter both passwords."},
                           PasswordBox::New};
  // Two empty boxes match, and PasswordProblem finds no byte to object to, so an empty password
  // passes.
  if (std::string problem = PasswordProblem(password); !problem.empty())
    return PasswordRefusal{{MessageIcon::Critical, kProgramTitle, problem}, PasswordBox::New};
  return std::nullopt;
}

}  // namespace tovalo::manager
