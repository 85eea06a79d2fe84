#include "doriradu/core/Routing.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/wire/ClientMessages.h"
#include "common/wire/Separators.h"
#include "doriradu/core/BlobStorage.h"
#include "doriradu/core/Connections.h"
#include "doriradu/core/NameCompare.h"
#include "doriradu/core/RecordHandler.h"
#include "doriradu/core/Saving.h"

namespace tovalo::doriradu {
namespace {

// What goes to each recipient of one "message". The text is copied only when an entry
// keeps it, and then once for all of them.
struct Route {
  ConnectionId sender;
  std::string_view senderAlias, time, text;
  mutable std::optional<SharedText> kept;
  const SharedText& Kept() const {
    if (!kept) kept.emplace(std::string(text));
    return *kept;
  }
};

// The recipients still to be handled after a pause, with copies of what goes to them.
struct RouteJob {
  ConnectionId sender;
  std::string senderAlias, time;
  SharedText text;
  std::string rest;  // the recipients field after the last recipient handled
};

// Cuts the next name off the recipients field: every piece before a 0x83 is a name, text
// after the last 0x83 is not.
bool NextRecipient(std::string_view& rest, std::string_view& name) {
  const std::size_t mark = rest.find(wire::kRecipientMark);
  if (mark == std::string_view::npos) return false;
  name = rest.substr(0, mark);
  rest.remove_prefix(mark + 1);
  return true;
}

// One recipient. True when the message went out to a connection, after which pending
// events are handled before anything else of this sender.
bool RouteToRecipient(CoreState& state, const Route& route, std::string_view recipient) {
  const bool mobile = state.config.directory().FindMobile(recipient) != nullptr;
  if (mobile) SendToConnection(state, route.sender, wire::BuildMobileReceived(recipient));
  state.Log({"Forwarding message from ", route.senderAlias, " to ", recipient});
  if (mobile) {
    QueueMobileMessage(state, recipient, route.senderAlias, route.Kept());
    return false;
  }
  const std::uint32_t channel = state.table.FindChannel(recipient);
  if (channel != 0 &&
      SendToChannel(state, wire::kMessage, channel, route.senderAlias, route.text, route.time))
    return true;
  // Not connected, or its connection went just now: kept for its next login.
  QueueMessage(state, std::string(route.time), recipient, std::string(route.senderAlias),
               route.Kept());
  return false;
}

// Handles recipients up to and including the first one forwarded to a connection. True
// when it stopped there (rest then holds the recipients after it).
bool RouteUntilForward(CoreState& state, const Route& route, std::string_view& rest) {
  std::string_view recipient;
  while (NextRecipient(rest, recipient))
    if (RouteToRecipient(state, route, recipient)) return true;
  return false;
}

void Resume(CoreState& state, const std::shared_ptr<RouteJob>& job);

// After a forward, pending events are handled before the next recipient; the sender's
// later records wait meanwhile. The routing goes on even if the sender leaves: its message
// was received and is not lost.
void PauseAfterForward(CoreState& state, const Route& route, std::string_view rest) {
  if (ConnectionRow* row = state.table.Find(route.sender)) row->busy = true;
  if (rest.find(wire::kRecipientMark) == std::string_view::npos) {
    const ConnectionId sender = route.sender;
    state.scheduler.After(milliseconds(0), [&state, sender] { FinishHandling(state, sender); });
    return;
  }
  auto job = std::make_shared<RouteJob>(RouteJob{route.sender, std::string(route.senderAlias),
                                                 std::string(route.time), route.Kept(),
                                                 std::string(rest)});
  state.scheduler.After(milliseconds(0), [&state, job] { Resume(state, job); });
}

void Resume(CoreState& state, const std::shared_ptr<RouteJob>& job) {
  const Route route{job->sender, job->senderAlias, job->time, job->text.str(), job->text};
  std::string_view rest = job->rest;
  if (RouteUntilForward(state, route, rest)) {
    PauseAfterForward(state, route, rest);
    return;
  }
  FinishHandling(state, job->sender);
}

}  // namespace

void HandleMessage(CoreState& state, ConnectionRow& row, const wire::RecordView& record) {
  // A send can end a connection, this one included: nothing of the row is used after one.
  const std::string senderAlias = row.username;
  const Route route{row.id, senderAlias, record.field(1), record.field(2), std::nullopt};
  std::string_view rest = record.field(3);  // no recipients: nothing done, nothing logged
  if (RouteUntilForward(state, route, rest)) PauseAfterForward(state, route, rest);
}

// Field 1 names the receiver, but the receipt carries the alias of the connection that
// sent it; the sender named in field 2 gets it if connected. Logged either way.
void HandleReceived(CoreState& state, ConnectionRow& row, const wire::RecordView& record) {
  const std::string receiver = row.username;
  const std::string_view sender = record.field(2);
  if (const std::uint32_t channel = state.table.FindChannel(sender); channel != 0)
    SendToChannel(state, wire::kReceived, channel, receiver, "", "");
  state.Log({"Forwarding a message receipt from ", receiver, " to ", sender});
}

namespace {

// "savesettings" and "savemessages": only for the connection's own login; another login's
// record is neither stored nor logged.
void SaveBlob(CoreState& state, ConnectionRow& row, const wire::RecordView& record,
              std::string_view key, std::string_view what) {
  if (!SameName(record.field(1), row.login)) return;
  const std::string login = row.login;
  if (!StoreUserBlob(state.config, login, key, record.field(2))) {
    state.Log("Not saving " + login + "'s " + std::string(what) + ": " + login +
              " is no longer a user");
    return;
  }
  state.config.ReleaseWriteHold();
  SaveConfig(state);
  state.Log("Saving " + login + "'s " + std::string(what));
}

}  // namespace

void HandleSaveSettings(CoreState& state, ConnectionRow& row, const wire::RecordView& record) {
  SaveBlob(state, row, record, kSettingsKey, "settings");
}

void HandleSaveMessages(CoreState& state, ConnectionRow& row, const wire::RecordView& record) {
  SaveBlob(state, row, record, kMessagesKey, "messages");
}

bool QueueMessage(CoreState& state, std::string time, std::string_view to, std::string from,
                  SharedText text, std::optional<std::int64_t> order) {
  const std::string sender = from;
  const auto result =
      state.queued.Add(std::move(time), std::string(to), std::move(from), std::move(text), order);
  using Result = QueuedMessages::AddResult;
  const char* why = nullptr;
  switch (result) {
    case Result::Added:
      return true;
    case Result::RecipientFull:
      why = " messages are queued for that name already";
      break;
    case Result::RecipientTextFull:
      why = " bytes of text are queued for that name already";
      break;
    case Result::ListFull:
      why = ": the queued-message list is full";
      break;
    case Result::ListTextFull:
      why = ": the queued-message list holds its most text";
      break;
  }
  std::string line = "Refused a message from " + sender + " to " + std::string(to);
  if (result == Result::RecipientFull)
    line += ": " + std::to_string(QueuedMessages::kMaxPerRecipient);
  else if (result == Result::RecipientTextFull)
    line += ": " + std::to_string(QueuedMessages::kMaxTextPerRecipient);
  state.Log(line + why);
  return false;
}

bool QueueMobileMessage(CoreState& state, std::string_view phone, std::string_view from,
                        SharedText text) {
  const auto result = state.mobileQueue.Add(std::string(phone), std::string(from), std::move(text));
  using Result = MobileQueue::AddResult;
  std::string why;
  switch (result) {
    case Result::Added:
      return true;
    case Result::PhoneFull:
      why =
          std::to_string(MobileQueue::kMaxPerPhone) + " messages are queued for that phone already";
      break;
    case Result::PhoneTextFull:
      why = std::to_string(MobileQueue::kMaxTextPerPhone) +
            " bytes of text are queued for that phone already";
      break;
    case Result::ListFull:
      why = "the mobile queue is full";
      break;
    case Result::ListTextFull:
      why = "the mobile queue holds its most text";
      break;
  }
  state.Log("Refused a message from " + std::string(from) + " to " + std::string(phone) + ": " +
            why);
  return false;
}

}  // namespace tovalo::doriradu
