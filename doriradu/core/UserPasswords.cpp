/*
 * Decides whether a login's credential is good, and issues, renews and forgets the tokens of
 * remembered workstations. A password goes through QueueCheck, TryCheck and RunCheck to a Judged
 * callback, while a token is settled in CheckToken by a lookup. Both wait out the guessing delays
 * in state.passwords, whose map of running checks also gives each user one turn at a time. Work
 * that finishes later finds its connection again by id, since the row may have gone. A newly made
 * hash is stored through StoreNewHash, which also drops the user's tokens, so a new token must be
 * issued after it.
 */
#include "doriradu/core/UserPasswords.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#include "common/text/FieldText.h"
#include "common/wire/ClientMessages.h"
#include "common/wire/NameList.h"
#include "common/wire/Separators.h"
#include "doriradu/core/Connections.h"
#include "doriradu/core/LoginLimit.h"
#include "doriradu/core/ManagerConnection.h"
#include "doriradu/core/ManagerPassword.h"
#include "doriradu/core/NameCompare.h"
#include "doriradu/core/PeerLog.h"
#include "doriradu/core/RecordHandler.h"
#include "doriradu/core/Saving.h"
#include "doriradu/security/GuessingSource.h"
#include "doriradu/security/TokenCrypto.h"

namespace tovalo::doriradu {
namespace {

using Judged = std::function<void(CoreState&, ConnectionRow*, bool matches)>;

// Time for the guessing delays, taken from the checker's steady clock; without a checker it stays
// at 0.
milliseconds Steady(CoreState& state) {
  PasswordChecker* checker = state.manager.checker;
  return checker != nullptr ? checker->SteadyNow() : milliseconds(0);
}

std::string SourceOf(const ConnectionRow& row) { return GuessingSource(row.peerAddress); }

void Refuse(CoreState& state, ConnectionId id, std::string_view reason) {
  SendToConnection(state, id, wire::BuildRejected(reason));
  RemoveAfterPendingEvents(state, id);
}

// One password check of a user at a time, each after the delays its source and its user
// have earned; the result counts for both even when the connection has gone meanwhile.
struct Check {
  // An id, not a row pointer: the row can vanish while the check waits or runs.
  ConnectionId id;
  // Both are copied at the start, so a result can still be recorded after the row is gone. The
  // folded login makes differently cased spellings share one delay and one turn.
  std::string source, user;  // user: folded login
  // RunCheck moves the candidate out, so a Check can be run only once.
  std::string candidate, stored;
  Judged judged;
};
using CheckPtr = std::shared_ptr<Check>;

void TryCheck(CoreState& state, const CheckPtr& check);

// Ends the user's turn. With B and C waiting, B's retry may start its check and put the entry
// back; C then finds it and queues again. If the finished check earned a delay, both wait that out
// first.
void NextInTurn(CoreState& state, const std::string& user) {
  auto found = state.passwords.checking.find(user);
  if (found == state.passwords.checking.end()) return;
  std::deque<ConnectionId> waiting = std::move(found->second);
  // The entry has to go before the retries run: as long as it exists, TryCheck takes the user for
  // busy and would only queue them again.
  state.passwords.checking.erase(found);
  // Every waiting connection tries again; the first to reach its check takes the turn and
  // the others queue behind it once more.
  for (ConnectionId id : waiting)
    ContinueWith(state, id, milliseconds(0), [](CoreState&, ConnectionRow& row) {
      if (row.resumeCheck) row.resumeCheck();
    });
}

void RunCheck(CoreState& state, const CheckPtr& check) {
  // The entry itself marks the turn as taken, even with an empty queue; finish gives it back
  // through NextInTurn.
  state.passwords.checking.emplace(check->user, std::deque<ConnectionId>{});
  auto finish = [&state, check, alive = state.manager.alive](bool matches) {
    // The result may arrive after the state has ended, so this flag is tested before state is
    // touched.
    if (!*alive) return;
    const milliseconds now = Steady(state);
    // Recorded before the turn passes on, so that the waiting connections meet the new delays when
    // they try again.
    state.passwords.bySource.RecordResult(check->source, matches, now);
    state.passwords.byUser.RecordResult(check->user, matches, now);
    NextInTurn(state, check->user);
    ConnectionRow* row = state.table.Find(check->id);
    // A row that is no longer usable is treated like one that is gone: judged gets null and has
    // nobody to answer.
    if (row != nullptr && !row->usable()) row = nullptr;
    // A row that once queued still holds a function that keeps this Check alive; dropping it also
    // keeps a later turn from running the check again.
    if (row != nullptr) row->resumeCheck = nullptr;
    check->judged(state, row, matches);
  };
  PasswordChecker* checker = state.manager.checker;
  // Without a checker or a stored hash the answer is a mismatch, and it counts as one. It goes
  // through the scheduler, so judged never runs inside the caller's own call, and finish still
  // frees the turn.
  if (checker == nullptr || check->stored.empty()) {
    state.scheduler.After(milliseconds(0), [finish] { finish(false); });
    return;
  }
  checker->Check(std::move(check->candidate), check->stored, std::move(finish));
}

// Passes three gates in order: the row still exists, the delay is over, the user's turn is free.
// Each retry starts from the top, because another check may have added a delay in the meantime.
void TryCheck(CoreState& state, const CheckPtr& check) {
  ConnectionRow* row = state.table.Find(check->id);
  if (row == nullptr || !row->usable()) return;  // gone before its check: nothing counted
  const milliseconds now = Steady(state);
  // The longer delay counts, not the sum: 2 s for the source and 5 s for the user make a wait of 5
  // s.
  const milliseconds delay =
      std::max(state.passwords.bySource.DelayBeforeNextCheck(check->source, now),
               state.passwords.byUser.DelayBeforeNextCheck(check->user, now));
  if (delay.count() > 0) {
    ContinueWith(state, check->id, delay,
                 [check](CoreState& s, ConnectionRow&) { TryCheck(s, check); });
    return;
  }
  auto running = state.passwords.checking.find(check->user);
  if (running != state.passwords.checking.end()) {
    // The queue holds just the id; what to resume lies in the row, so it disappears with the
    // connection.
    row->resumeCheck = [&state, check] { TryCheck(state, check); };
    running->second.push_back(check->id);
    return;
  }
  RunCheck(state, check);
}

// Entry to the password check. When the login limit has ended the connection, no check is made and
// judged is never called.
void QueueCheck(CoreState& state, ConnectionRow& row, const std::string& section,
                std::string candidate, std::string stored, Judged judged) {
  if (EndedPastLoginLimit(state, row)) return;
  auto check =
      std::make_shared<Check>(Check{row.id, SourceOf(row), FoldCase(section), std::move(candidate),
                                    std::move(stored), std::move(judged)});
  TryCheck(state, check);
}

// The first token login starts the timer and later ones join it: logins at 0, 10 and 50 s lead to
// one write at 60 s.
void ScheduleTouchSave(CoreState& state) {
  if (state.passwords.touchSave != 0) return;
  state.passwords.touchSave = state.scheduler.After(kTokenTouchSave, [&state] {
    // Cleared first, so the next token login can start a new timer.
    state.passwords.touchSave = 0;
    SaveTouchedTokens(state);
  });
}

// False means the file was not written. IssueToken relies on this to hold back a token that is not
// on disk.
bool StoreTokens(CoreState& state) {
  if (const std::error_code error = SaveTokens(
          state.passwords.tokens, TokensPath(state.options.dataDir), WallSeconds(state))) {
    state.Log("Tokens.dat could not be written (" + error.message() + ")");
    return false;
  }
  return true;
}

}  // namespace

void ForgetUserTokens(CoreState& state, const std::string& login) {
  if (state.passwords.tokens.ForgetUser(login)) StoreTokens(state);
}

namespace {

// A token login: one hash lookup once the source's delay has passed. A wrong token counts
// for its source only, so it never slows the user's right password from elsewhere.
void CheckToken(CoreState& state, ConnectionRow& row, const std::string& section,
                const std::string& workstation, const std::string& token, ProceedLogin proceed) {
  const std::string source = SourceOf(row);
  const milliseconds delay = state.passwords.bySource.DelayBeforeNextCheck(source, Steady(state));
  if (delay.count() > 0) {
    if (EndedPastLoginLimit(state, row)) return;
    // The texts are captured by value, since the caller's references do not last until the delay
    // is over. The whole function then runs again, delay test included.
    ContinueWith(state, row.id, delay,
                 [section, workstation, token, proceed](CoreState& s, ConnectionRow& r) {
                   CheckToken(s, r, section, workstation, token, proceed);
                 });
    return;
  }
  // An empty token is turned away before the lookup. Use also compares user and workstation, and
  // on success renews the token's 30 days.
  const bool right = !token.empty() && state.passwords.tokens.Use(Sha256Hex(token), section,
                                                                  workstation, WallSeconds(state));
  if (right) {
    // The renewed last use is so far only in memory. The false below means no new token: the
    // client goes on using the one it has.
    ScheduleTouchSave(state);
    proceed(state, row, false);
    return;
  }
  // Only failures are recorded here; a right token leaves the source's record as it was.
  state.passwords.bySource.RecordResult(source, false, Steady(state));
  LogFromPeer(
      state, row.peerAddress,
      "Rejected " + section + ": unknown, expired or misplaced token from " + row.peerAddress);
  Refuse(state, row.id, wire::kIncorrectUserPasswordText);
}

// Returns the text to refuse with, or an empty string when the password is allowed.
std::string NewPasswordProblem(std::string_view password) {
  if (password.empty()) return std::string(wire::kEmptyNewPasswordText);
  for (char b : password)
    if (text::IsForbidden(text::FieldKind::RecordField, b) || b == wire::kLineSeparator ||
        b == '\r' || b == '\n' || b == '\0')
      return std::string(wire::kNewPasswordBytesText);
  return {};
}

// For answers given after row.busy was set: FinishHandling has to follow, or the connection's
// later records would keep waiting.
void Answer(CoreState& state, ConnectionId id, const std::string& bytes) {
  SendToConnection(state, id, bytes);
  FinishHandling(state, id);
}

void StoreNewHash(CoreState& state, const std::string& section, const std::string& hash) {
  state.config.ReleaseWriteHold();
  state.config.SetUserValue(section, kPasswordHashKey, hash);
  SaveConfig(state);
  ForgetUserTokens(state, section);
}

}  // namespace

std::string UserPasswordHash(CoreState& state, std::string_view section) {
  return state.config.UserValue(section, kPasswordHashKey);
}

// Token ages need wall time because they are compared across restarts; the guessing delays use
// Steady instead.
std::int64_t WallSeconds(CoreState& state) { return SecondsOf(state.host.Now()); }

void VerifyCredential(CoreState& state, ConnectionRow& row, const std::string& section,
                      const std::string& workstation, const wire::Credential& credential,
                      ProceedLogin proceed) {
  const std::string stored = UserPasswordHash(state, section);
  using Kind = wire::Credential::Kind;
  // With no password set the credential is not looked at at all: the login goes ahead without a
  // token, unless passwords are required.
  if (stored.empty()) {
    if (!state.settings.requirePasswords) {
      proceed(state, row, false);
      return;
    }
    LogFromPeer(state, row.peerAddress,
                "Rejected " + section + ": passwords are required and none is set");
    Refuse(state, row.id, wire::kPasswordRequiredText);
    return;
  }
  // Tested before the kind of credential, so a plain connection is told about encryption even when
  // it sent no password.
  if (!row.encrypted) {
    LogFromPeer(state, row.peerAddress,
                "Rejected " + section + ": a password login on a plain connection");
    Refuse(state, row.id, wire::kEncryptionNeededText);
    return;
  }
  if (credential.kind == Kind::None) {
    LogFromPeer(state, row.peerAddress, "Rejected " + section + ": password needed");
    Refuse(state, row.id, wire::kPasswordNeededText);
    return;
  }
  if (credential.kind == Kind::Token) {
    CheckToken(state, row, section, workstation, credential.secret, std::move(proceed));
    return;
  }
  QueueCheck(state, row, section, credential.secret, stored,
             [section, proceed = std::move(proceed)](CoreState& s, ConnectionRow* r, bool matches) {
               // The result has already been counted for source and user; only the answer is
               // dropped.
               if (r == nullptr) return;
               if (matches) {
                 proceed(s, *r, true);
                 return;
               }
               LogFromPeer(s, r->peerAddress,
                           "Rejected " + section + ": incorrect password from " + r->peerAddress);
               Refuse(s, r->id, wire::kIncorrectUserPasswordText);
             });
}

// A failure here just means that no token is sent; the login or password change it follows stands.
// The store gets the hash, and only the client gets the token itself.
void IssueToken(CoreState& state, ConnectionRow& row, const std::string& section,
                const std::string& workstation) {
  std::string token;
  try {
    token = NewTokenHex();
  } catch (const std::exception&) {
    state.Log("No token for " + section + ": no random bytes");
    return;
  }
  const std::int64_t now = WallSeconds(state);
  state.passwords.tokens.Add(Sha256Hex(token), section, workstation, now);
  // Durable before it is sent: a token the client keeps must survive a crash right after.
  if (!StoreTokens(state)) return;
  // Uses the same now as Add, so the expiry sent matches the stored last use: 1000 gives 1000 +
  // 2592000 = 2593000, which is 30 days later.
  SendToConnection(
      state, row.id,
      wire::BuildToken(token, wire::DateTimeText(LocalOf(now + TokenStore::kValidSeconds))));
}

// Checks the old password, hashes the new one, stores it and then issues a token for this
// workstation. The early refusals come before busy is set and so need no FinishHandling.
void HandleSetPassword(CoreState& state, ConnectionRow& row, const wire::RecordView& record) {
  wire::PasswordChange change = wire::ParseSetPassword(record);
  const DirectoryUser* user = state.config.directory().FindUser(row.login);
  const std::string section = user != nullptr ? user->login : row.login;
  if (!row.encrypted) {
    state.Log("Password change of " + section + " refused: plain connection");
    SendToConnection(state, row.id, wire::BuildPasswordRefused(wire::kEncryptionNeededText));
    return;
  }
  if (const std::string problem = NewPasswordProblem(change.newPassword); !problem.empty()) {
    state.Log("Password change of " + section + " refused: the new password is not allowed");
    SendToConnection(state, row.id, wire::BuildPasswordRefused(problem));
    return;
  }
  row.busy = true;
  const std::string stored = UserPasswordHash(state, section);
  // Mutable because the new password is moved out into the hashing call; it can be judged only
  // once.
  auto judged = [section, workstation = row.workstation,
                 newPassword = std::move(change.newPassword)](CoreState& s, ConnectionRow* r,
                                                              bool matches) mutable {
    if (r == nullptr) return;
    if (!matches) {
      LogFromPeer(
          s, r->peerAddress,
          "Password change of " + section + " refused: incorrect password from " + r->peerAddress);
      Answer(s, r->id, wire::BuildPasswordRefused(wire::kIncorrectUserPasswordText));
      return;
    }
    // Reached by a user without a password yet: with a stored hash, RunCheck has already turned a
    // missing checker into a mismatch.
    if (s.manager.checker == nullptr) {
      Answer(s, r->id, wire::BuildPasswordRefused(wire::kIncorrectUserPasswordText));
      return;
    }
    s.manager.checker->Hash(std::move(newPassword), [&s, id = r->id, section, workstation,
                                                     alive = s.manager.alive](std::string hash) {
      if (!*alive) return;
      ConnectionRow* row = s.table.Find(id);
      if (hash.empty()) {
        s.Log("The new password of " + section + " could not be hashed: the old one stays");
        if (row != nullptr)
          Answer(s, id, wire::BuildPasswordRefused(wire::kIncorrectUserPasswordText));
        return;
      }
      // The change is stored even if the connection has closed since, as the old password was
      // already proven.
      StoreNewHash(s, section, hash);
      s.Log("Password of " + section + " changed by the user");
      if (row == nullptr || !row->usable()) return;
      SendToConnection(s, id, wire::BuildPasswordChanged());
      // Must come after StoreNewHash, which forgets every token of the user and would take this
      // one too.
      IssueToken(s, *row, section, workstation);
      FinishHandling(s, id);
    });
  };
  if (stored.empty()) {
    // No password yet: the old one is the empty text, and nothing needs checking.
    const bool matches = change.oldPassword.empty();
    // Posted rather than called, so judged runs after this handler has returned, with the row
    // looked up afresh as in RunCheck.
    state.scheduler.After(milliseconds(0), [&state, id = row.id, matches, judged]() mutable {
      ConnectionRow* r = state.table.Find(id);
      judged(state, r != nullptr && r->usable() ? r : nullptr, matches);
    });
    return;
  }
  QueueCheck(state, row, section, std::move(change.oldPassword), stored, std::move(judged));
}

void SetUserPassword(CoreState& state, const std::string& section, std::string password) {
  // Forgotten at once, without waiting for the hash. StoreNewHash does it again, because a login
  // with the old password may have earned a token in between.
  ForgetUserTokens(state, section);
  if (password.empty()) {
    state.config.SetUserValue(section, kPasswordHashKey, "");
    state.Log("(" + state.manager.managerName + ") Password of " + section + " cleared");
    return;
  }
  if (state.manager.checker == nullptr) {
    state.Log("The password of " + section + " was not set: no password hashing is available");
    return;
  }
  // Hashes are made in the order asked, so the last line for a user wins.
  state.manager.checker->Hash(
      std::move(password), [&state, section, alive = state.manager.alive](std::string hash) {
        if (!*alive) return;
        if (hash.empty()) {
          state.Log("The password of " + section + " could not be hashed: it stays as it was");
          return;
        }
        StoreNewHash(state, section, hash);
        state.Log("(" + state.manager.managerName + ") Password of " + section + " set");
        // The hash is ready some time after the command, so the Manager gets the new list from
        // here, if it is still connected and accepted.
        if (state.manager.link != nullptr && state.manager.link->accepted) SendPasswordUsers(state);
      });
}

std::vector<std::string> PasswordUsers(CoreState& state) {
  std::vector<std::string> logins;
  for (const DirectoryUser& user : state.config.directory().users())
    if (!UserPasswordHash(state, user.login).empty()) logins.push_back(user.login);
  return logins;
}

void SendPasswordUsers(CoreState& state) {
  SendToManager(state, wire::kPasswordUsers,
                wire::BuildNameList(PasswordUsers(state), wire::kRecipientMark), "", "");
}

// Writes the file only when a token was really dropped.
void ForgetTokensOfRemovedUsers(CoreState& state) {
  const UserDirectory& directory = state.config.directory();
  if (state.passwords.tokens.ForgetUsersUnless(
          [&directory](std::string_view login) { return directory.FindUser(login) != nullptr; }))
    StoreTokens(state);
}

void LoadUserTokens(CoreState& state) {
  LoadTokens(state.passwords.tokens, TokensPath(state.options.dataDir), WallSeconds(state));
}

void SaveTouchedTokens(CoreState& state) {
  if (state.passwords.tokens.changed) StoreTokens(state);
}

}  // namespace tovalo::doriradu
