/*
 * Stands in for the dialogs: a call takes its next answer from the front of a queue that the test
 * fills beforehand, and what the user would have been shown goes into logs that the test reads
 * afterwards. With an empty queue the yes/no question is answered yes, while the other dialogs
 * behave as cancelled. Dialogs that receive a check run it on the scripted entry and log a refusal
 * as a message, next to those from Message().
 */
#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "common/text/UiText.h"
#include "manager/ui/Dialogs.h"

namespace tovalo::manager::testing {

// Answers the main window's questions from scripts and records every message.
class FakeDialogs : public ui::Dialogs {
 public:
  struct Shown {
    MessageIcon icon;
    QString title, text;
  };

  void Message(MessageIcon icon, const QString& title, const QString& text) override {
    messages.push_back({icon, title, text});
  }
  bool Ask(const QString& title, const QString& question) override {
    questions.push_back(title + "|" + question);
    // A No has to be queued: answers = {false} refuses the first question and agrees to the
    // second.
    if (answers.empty()) return true;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  QString Input(const QString& prompt, const QString& title) override {
    questions.push_back(title + "|" + prompt);
    if (inputs.empty()) return {};
    QString text = inputs.front();
    inputs.pop_front();
    return text;
  }
  // The user typed into frmAddName and pressed Add (or cancelled, when nothing is scripted).
  std::optional<AddUserResult> AddUser(const AddUserCheck& check) override {
    // One entry serves one call. It leaves the queue before the check, so a refused entry is not
    // tried again.
    if (users.empty()) return std::nullopt;
    AddUserResult user = users.front();
    users.pop_front();
    if (auto refusal = check(user)) {
      messages.push_back(
          {refusal->icon, text::FromWire(refusal->title), text::FromWire(refusal->text)});
      return std::nullopt;
    }
    return user;
  }
  // "Set Password…": the password and its confirmation typed, then OK until it is taken.
  bool SetUserPassword(const QString& login, const PasswordCheck& check) override {
    // Logged before the script is looked at, so an empty passwordLogins proves that the dialog was
    // never opened.
    passwordLogins.push_back(login);
    if (userPasswords.empty()) return false;
    const auto [password, confirmation] = userPasswords.front();
    userPasswords.pop_front();
    // No old password is asked for here, hence the empty first argument.
    if (auto refusal = check("", password, confirmation)) {
      messages.push_back({refusal->message.icon, text::FromWire(refusal->message.title),
                          text::FromWire(refusal->message.text)});
      return false;
    }
    return true;
  }
  std::deque<std::pair<std::string, std::string>> userPasswords;
  std::vector<QString> passwordLogins;

  bool ChangePassword(const PasswordCheck& check) override {
    if (passwords.empty()) return false;
    const auto [oldPassword, newPassword] = passwords.front();
    passwords.pop_front();
    // The new password doubles as its own confirmation, so a mismatch cannot be scripted through
    // this dialog.
    if (auto refusal = check(oldPassword, newPassword, newPassword)) {
      messages.push_back({refusal->message.icon, text::FromWire(refusal->message.title),
                          text::FromWire(refusal->message.text)});
      return false;
    }
    return true;
  }

  std::vector<Shown> messages;
  std::vector<QString> questions;
  std::deque<bool> answers;
  std::deque<QString> inputs;
  std::deque<AddUserResult> users;
  std::deque<std::pair<std::string, std::string>> passwords;
};

}  // namespace tovalo::manager::testing
