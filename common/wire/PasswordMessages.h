#pragma once
// The records of users' passwords and remembered workstations: the credential in field 3
// of "iam", "token", the password change of a logged-in user, the Manager's
// "setuserpassword" line and "passwordusers".
#include <string>
#include <string_view>
#include <vector>

#include "common/wire/Record.h"

namespace tovalo::wire {

// Command words. Client -> Doriradu.
inline constexpr std::string_view kSetPassword = "setpassword";
// Doriradu -> client.
inline constexpr std::string_view kToken = "token";
inline constexpr std::string_view kPasswordChanged = "passwordchanged";
inline constexpr std::string_view kPasswordRefused = "passwordrefused";
// Doriradu -> Manager.
inline constexpr std::string_view kPasswordUsers = "passwordusers";
namespace setting {
// Upload line, compared exactly like the other setting lines.
inline constexpr std::string_view kSetUserPassword = "setuserpassword";
}  // namespace setting

// The reasons of "rejected" and "passwordrefused" about users' passwords.
inline constexpr std::string_view kPasswordRequiredText =
    "Ask your administrator for a Tovalo2 password.";
inline constexpr std::string_view kEncryptionNeededText =
    "Your Tovalo2 password can only be sent over an encrypted connection.";
inline constexpr std::string_view kPasswordNeededText = "Password needed";
inline constexpr std::string_view kIncorrectUserPasswordText = "Incorrect password";
// A new password refused (the rules of the Change Password dialog).
inline constexpr std::string_view kEmptyNewPasswordText =
    "It is unsafe not to set a password. Please enter a password.";
inline constexpr std::string_view kNewPasswordBytesText =
    "The new password may not contain line breaks, NUL or the record's own separator "
    "characters.";

// Whether reason is one of the texts above that ask for a password (the client shows its
// Login dialog with the password box instead of the "rejected" box).
bool IsPasswordReason(std::string_view reason);

// Field 3 of "iam": nothing, a password or a token, each behind its prefix.
inline constexpr std::string_view kPasswordPrefix = "pw:";
inline constexpr std::string_view kTokenPrefix = "tk:";
struct Credential {
  enum class Kind { None, Password, Token };
  Kind kind = Kind::None;
  std::string secret;  // without the prefix
  friend bool operator==(const Credential&, const Credential&) = default;
};
std::string BuildCredentialField(const Credential& credential);
// Anything that is not behind one of the prefixes (also a prefix in other letter case)
// reads as None.
Credential ParseCredential(std::string_view field3);

// "iam" with field 3 filled; an empty credential gives the old "iam" exactly.
std::string BuildIamWith(std::string_view login, std::string_view workstation,
                         const Credential& credential);
Credential ParseIamCredential(const Record& record);
Credential ParseIamCredential(const RecordView& record);

// Doriradu -> client: the token (64 hex digits) and when it expires, "yyyy/mm/dd hh:mm:ss".
std::string BuildToken(std::string_view token, std::string_view expiry);
struct TokenRecord {
  std::string token, expiry;
};
TokenRecord ParseToken(const Record& record);

// Client -> Doriradu.
std::string BuildSetPassword(std::string_view oldPassword, std::string_view newPassword);
struct PasswordChange {
  std::string oldPassword, newPassword;
};
PasswordChange ParseSetPassword(const Record& record);
PasswordChange ParseSetPassword(const RecordView& record);

// Doriradu -> client.
std::string BuildPasswordChanged();
std::string BuildPasswordRefused(std::string_view reason);
std::string ParsePasswordRefused(const Record& record);

// Manager upload line (BuildLine form): an empty password clears the user's password.
std::string BuildSetUserPasswordLine(std::string_view login, std::string_view password);

// Doriradu -> Manager: each login that has a password followed by 0x83.
std::string BuildPasswordUsers(const std::vector<std::string>& logins);
std::vector<std::string> ParsePasswordUsers(const Record& record);

}  // namespace tovalo::wire
