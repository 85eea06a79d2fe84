/*
 * Builds and reads the records about users' passwords and tokens. The builders put texts in fixed
 * fields through BuildRecord, and the parsers copy the same positions out into strings. Texts go
 * in unescaped, so callers must keep the separator and terminator bytes out of them. The parsers
 * do not check the command word or the field count; a missing field reads as empty text.
 */
#include "common/wire/PasswordMessages.h"

#include "common/wire/ManagerMessages.h"
#include "common/wire/NameList.h"
#include "common/wire/Separators.h"

namespace tovalo::wire {

// The match is exact. The two texts that turn down a new password are not in the set, so they
// answer false.
bool IsPasswordReason(std::string_view reason) {
  return reason == kPasswordRequiredText || reason == kEncryptionNeededText ||
         reason == kPasswordNeededText || reason == kIncorrectUserPasswordText;
}

std::string BuildCredentialField(const Credential& credential) {
  switch (credential.kind) {
    case Credential::Kind::Password:
      return std::string(kPasswordPrefix) + credential.secret;
    case Credential::Kind::Token:
      return std::string(kTokenPrefix) + credential.secret;
    case Credential::Kind::None:
      break;
  }
  // None gives an empty field, which ParseCredential reads back as None.
  return {};
}

Credential ParseCredential(std::string_view field3) {
  // Only the leading prefix is cut: "pw:tk:x" is the password "tk:x". A bare "pw:" is still a
  // Password, with an empty secret.
  if (field3.starts_with(kPasswordPrefix))
    return {Credential::Kind::Password, std::string(field3.substr(kPasswordPrefix.size()))};
  if (field3.starts_with(kTokenPrefix))
    return {Credential::Kind::Token, std::string(field3.substr(kTokenPrefix.size()))};
  return {};
}

std::string BuildIamWith(std::string_view login, std::string_view workstation,
                         const Credential& credential) {
  return BuildRecord(kIam, login, workstation, BuildCredentialField(credential));
}

Credential ParseIamCredential(const Record& record) { return ParseCredential(record.field(3)); }

Credential ParseIamCredential(const RecordView& record) { return ParseCredential(record.field(3)); }

std::string BuildToken(std::string_view token, std::string_view expiry) {
  return BuildRecord(kToken, token, expiry);
}

TokenRecord ParseToken(const Record& record) {
  return {std::string(record.field(1)), std::string(record.field(2))};
}

std::string BuildSetPassword(std::string_view oldPassword, std::string_view newPassword) {
  return BuildRecord(kSetPassword, oldPassword, newPassword);
}

PasswordChange ParseSetPassword(const Record& record) {
  return {std::string(record.field(1)), std::string(record.field(2))};
}

PasswordChange ParseSetPassword(const RecordView& record) {
  // The copies matter here: a view's fields point into bytes that are valid only while the sink
  // runs.
  return {std::string(record.field(1)), std::string(record.field(2))};
}

std::string BuildPasswordChanged() { return BuildRecord(kPasswordChanged); }

std::string BuildPasswordRefused(std::string_view reason) {
  return BuildRecord(kPasswordRefused, reason);
}

std::string ParsePasswordRefused(const Record& record) { return std::string(record.field(1)); }

std::string BuildSetUserPasswordLine(std::string_view login, std::string_view password) {
  return BuildLine(setting::kSetUserPassword, login, password, "");
}

std::string BuildPasswordUsers(const std::vector<std::string>& logins) {
  // {"ann", "bob"} fills field 1 with ann, 0x83, bob, 0x83; no logins leave it empty, which reads
  // back as an empty list.
  return BuildRecord(kPasswordUsers, BuildNameList(logins, kRecipientMark));
}

std::vector<std::string> ParsePasswordUsers(const Record& record) {
  return ReadNameList(record.field(1), kRecipientMark);
}

}  // namespace tovalo::wire
