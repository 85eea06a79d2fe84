// The user's password and the kept token: field 3 of "iam", the password reasons of
// "rejected", the token the Doriradu hands out and the user's password change.
#include <algorithm>

#include "client/core/ClientCore.h"
#include "common/text/FieldText.h"
#include "common/wire/PasswordMessages.h"
#include "common/wire/Separators.h"

namespace tovalo::client {
namespace {

constexpr std::size_t kTokenDigits = 64;

bool IsTokenText(std::string_view token) {
  return token.size() == kTokenDigits && std::all_of(token.begin(), token.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

// A password travels in one field, unchanged: a byte the field cannot carry would be
// replaced on the way and make another password, so it is refused instead.
std::string PasswordProblem(std::string_view password) {
  for (char b : password)
    if (text::IsForbidden(text::FieldKind::RecordField, b) || b == '\r' || b == '\n' || b == '\0')
      return std::string(wire::kNewPasswordBytesText);
  return {};
}

}  // namespace

void ClientCore::LoadToken() {
  token_.clear();
  if (!tokens_) return;
  std::string kept = tokens_->Load(state_.serverName, state_.loginName);
  if (IsTokenText(kept)) token_ = std::move(kept);
}

std::string ClientCore::Credential() const {
  // Neither leaves the machine in the clear.
  if (!host_.Encrypted()) return {};
  if (!token_.empty()) return wire::BuildCredentialField({wire::Credential::Kind::Token, token_});
  if (!password_.empty())
    return wire::BuildCredentialField({wire::Credential::Kind::Password, password_});
  return {};
}

bool ClientCore::OnPasswordRejected(std::string_view reason) {
  if (!wire::IsPasswordReason(reason)) return false;
  // A token the Doriradu no longer takes is of no use at the next start either.
  if (tokenSent_ && reason == wire::kIncorrectUserPasswordText && tokens_)
    tokens_->Forget(state_.serverName, state_.loginName);
  if (tokenSent_) token_.clear();
  password_.clear();
  passwordAsked_ = true;
  passwordReason_ = std::string(reason);
  // The Doriradu closes the connection: no reconnect dialog, the Login dialog answers.
  state_.connected = false;
  state_.accepted = false;
  host_.Close();
  CancelRetry();
  events_->OnPasswordNeeded(passwordReason_);
  return true;
}

std::string ClientCore::LogInWithPassword(std::string name, std::string password) {
  if (exiting_) return {};
  if (std::string problem = PasswordProblem(password); !problem.empty()) return problem;
  passwordAsked_ = false;
  passwordReason_.clear();
  if (!name.empty() && name != state_.loginName) {
    state_.loginName = std::move(name);
    LoadToken();
  }
  token_.clear();  // the password decides; the Doriradu sends a fresh token
  password_ = std::move(password);
  ConnectNow();
  return {};
}

void ClientCore::DeclinePassword() {
  passwordAsked_ = false;
  state_.rejected = true;
  ExitClient();
}

std::string ClientCore::ChangePassword(const std::string& oldPassword,
                                       const std::string& newPassword) {
  if (!host_.Encrypted()) return std::string(wire::kEncryptionNeededText);
  if (newPassword.empty()) return std::string(wire::kEmptyNewPasswordText);
  for (const std::string* p : {&oldPassword, &newPassword})
    if (std::string problem = PasswordProblem(*p); !problem.empty()) return problem;
  if (!state_.accepted) return "Not connected to the Tovalo2 Doriradu.";
  SendRecord(wire::kSetPassword, oldPassword, newPassword, "");
  return {};
}

bool ClientCore::HandlePasswordRecord(const wire::RecordView& record) {
  if (record.isCommand(wire::kToken)) {
    // Kept only when it came over an encrypted connection and looks like one of ours.
    const std::string_view token = record.field(1);
    if (!host_.Encrypted() || !IsTokenText(token)) return true;
    token_ = std::string(token);
    if (tokens_) tokens_->Save(state_.serverName, state_.loginName, token_);
    return true;
  }
  if (record.isCommand(wire::kPasswordChanged)) {
    events_->OnPasswordChangeAnswer(true, {});
    return true;
  }
  if (record.isCommand(wire::kPasswordRefused)) {
    events_->OnPasswordChangeAnswer(false, std::string(record.field(1)));
    return true;
  }
  return false;
}

}  // namespace tovalo::client
