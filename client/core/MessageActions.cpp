// The inbox and the queued list: their menus, Send Later, and Timer3, which sends the
// queued entries that have fallen due.
#include <algorithm>

#include "client/core/BannerMenu.h"
#include "client/core/ClientCore.h"
#include "client/core/QueuedTime.h"
#include "client/core/PeopleOrder.h"
#include "common/text/FieldText.h"
#include "common/wire/CommandWords.h"
#include "common/wire/Separators.h"

namespace tovalo::client {
namespace {

std::optional<std::size_t> IndexOf(const std::vector<MessageEntry>& list, const EntryRef& ref) {
  if (ref.index < list.size() && list[ref.index] == ref.entry) return ref.index;
  const auto it = std::find(list.begin(), list.end(), ref.entry);
  if (it == list.end()) return std::nullopt;
  return static_cast<std::size_t>(it - list.begin());
}

std::string BlobSafe(std::string_view text) {
  return text::MakeSafe(text::FieldKind::BlobPiece, text);
}

// "Send to me": the name the Doriradu accepted; before the first acceptance the login name,
// which the Doriradu routes to the same person, never an empty name.
const std::string& SelfName(const ClientState& state) {
  return state.acceptedName.empty() ? state.loginName : state.acceptedName;
}

constexpr char kGoneMeanwhile[] =
    "The queued message was sent or deleted meanwhile and was not changed";

}  // namespace

// ---- finding entries again -------------------------------------------------------------

std::optional<std::size_t> ClientCore::InboxIndex(const EntryRef& ref) const {
  return IndexOf(inbox_, ref);
}

// An entry Timer3 has sent is on its way out: it is no longer there for the menu.
std::optional<std::size_t> ClientCore::QueuedIndex(const EntryRef& ref) const {
  if (ref.entry.tag == kDeleteTag) return std::nullopt;
  return IndexOf(queued_, ref);
}

const MessageEntry* ClientCore::FindInbox(const EntryRef& ref) const {
  const auto i = InboxIndex(ref);
  return i ? &inbox_[*i] : nullptr;
}

const MessageEntry* ClientCore::FindQueued(const EntryRef& ref) const {
  const auto i = QueuedIndex(ref);
  return i ? &queued_[*i] : nullptr;
}

std::size_t ClientCore::QueuedRecordBytes(const MessageEntry& entry) {
  std::string recipient = entry.name;
  recipient += wire::kRecipientMark;
  return MessageRecordBytes(entry.dateTime, entry.text, recipient);
}

std::size_t ClientCore::TickedInList(bool personal) const {
  const RecipientList& list = personal ? personalList_ : fullList_;
  return static_cast<std::size_t>(std::count_if(list.entries().begin(), list.entries().end(),
                                                [](const Recipient& r) { return r.checked; }));
}

// ---- the inbox menu ---------------------------------------------------------------------

void ClientCore::DisplayInboxMessage(const EntryRef& ref) {
  const MessageEntry* e = FindInbox(ref);
  if (!e) return;
  AddBanner("At " + e->dateTime + " from " + e->name + "; " + e->text);
}

void ClientCore::ForwardMessage(const EntryRef& ref, bool toAll) {
  const MessageEntry* e = FindInbox(ref);
  if (!e) return;
  const MessageEntry message = *e;
  RecipientList& list = state_.personalCurrent ? personalList_ : fullList_;
  if (toAll)
    for (Recipient& r : list.entries())
      if (r.presence == Presence::Connected) r.checked = true;
  if (Recipient* sender = list.Find(message.name)) sender->checked = false;
  events_->OnPeopleChanged();
  events_->OnEntryText(message.text);
  events_->OnEntrySelectAll();
}

void ClientCore::ReplyToMessage(const EntryRef& ref) {
  const MessageEntry* e = FindInbox(ref);
  if (!e) return;
  if (e->name == kDoriraduName) {
    ShowStatus("Reply to Doriradu not allowed");
  } else if (e->name == state_.acceptedName) {
    ShowStatus("Reply to self is not allowed");
  } else {
    SelectOnlyRecipient(std::string(e->name));
  }
}

void ClientCore::DeleteInboxMessage(const EntryRef& ref) {
  const auto i = InboxIndex(ref);
  if (!i) return;
  inbox_.erase(inbox_.begin() + static_cast<std::ptrdiff_t>(*i));
  events_->OnInboxChanged(ListChange{ListChange::Kind::Removed, *i, 1});
  if (config_.switches.inKeep) SaveMessages();
}

void ClientCore::DeleteAllInbox() {
  inbox_.clear();
  events_->OnInboxChanged(ListChange{});
  if (config_.switches.inKeep) SaveMessages();
}

// ---- Send Later -------------------------------------------------------------------------

void ClientCore::SendLater(std::string text, const AskTimeFn& askTime) {
  if (!TakeEntryText(text)) return;
  const bool personal = state_.personalCurrent;
  const TimeAnswer answer = askTime(TimeRequest{host_.Now(), false});
  if (exiting_) return;
  const TimeOutcome outcome = CloseTimeForm(answer, false, TickedInList(personal));
  if (outcome.noRecipients) ShowStatus(kNoRecipients);
  if (outcome.cancelled) return;

  const std::string when = wire::DateTimeText(outcome.when);
  // Kept as it is saved, so the list reads the same after a restart.
  const std::string safeText = BlobSafe(text);
  const std::string command(wire::kMessage);
  std::vector<MessageEntry> added;
  if (outcome.sendToMe) {
    added.push_back(MessageEntry{when, SelfName(state_), safeText, command});
  } else {
    // In the order the list shows its people: by name.
    for (const Recipient* r : ShownOrder(personal ? personalList_ : fullList_))
      if (r->checked) added.push_back(MessageEntry{when, r->name, safeText, command});
  }
  // Timer3 could never send a longer one: the text stays in the entry for shortening.
  for (const MessageEntry& e : added)
    if (const std::size_t size = QueuedRecordBytes(e); size > kMaxSentRecordBytes) {
      ShowStatus(TooLongText(size));
      events_->OnEntrySelectAll();
      return;
    }
  if (queued_.size() + added.size() > kMaxQueuedEntries) {
    ShowStatus("The Queued Messages box is full: at most " + std::to_string(kMaxQueuedEntries) +
               " messages can wait");
    return;
  }
  queued_.insert(queued_.end(), std::make_move_iterator(added.begin()),
                 std::make_move_iterator(added.end()));
  events_->OnQueuedChanged(
      ListChange{ListChange::Kind::Inserted, queued_.size() - added.size(), added.size()});
  events_->OnQueuedEntryAdded(queued_.size() - 1);
  AppendHistory(text);
  events_->OnEntryText("");
  events_->OnExpandMainWindow();
  ShowStatus("Your message has been placed in the Queued Messages box");
  SaveMessages();
}

// ---- the queued menu --------------------------------------------------------------------

void ClientCore::EditQueuedTime(const EntryRef& ref, const AskTimeFn& askTime) {
  const MessageEntry* e = FindQueued(ref);
  if (!e) return;
  const wire::LocalDateTime shown = ParseQueuedTime(e->dateTime).value_or(host_.Now());
  const TimeAnswer answer = askTime(TimeRequest{shown, true});
  if (exiting_) return;
  const TimeOutcome outcome = CloseTimeForm(answer, true, TickedInList(state_.personalCurrent));
  if (outcome.cancelled) return;
  // Timer3 may have sent it while the dialog was open.
  const auto i = QueuedIndex(ref);
  if (!i) {
    ShowStatus(kGoneMeanwhile);
    return;
  }
  MessageEntry edited = queued_[*i];
  if (outcome.sendToMe) edited.name = SelfName(state_);
  edited.dateTime = EditedTimeText(outcome.when);
  ReplaceQueued(*i, std::move(edited));
}

void ClientCore::EditQueuedMessage(const EntryRef& ref, const std::string& answer) {
  if (answer == kInputCancelled) return;
  const auto i = QueuedIndex(ref);
  if (!i) {
    ShowStatus(kGoneMeanwhile);
    return;
  }
  MessageEntry edited = queued_[*i];
  edited.text = BlobSafe(answer);
  ReplaceQueued(*i, std::move(edited));
}

// An edit Timer3 could never send is refused; the entry stays as it was.
void ClientCore::ReplaceQueued(std::size_t index, MessageEntry edited) {
  if (const std::size_t size = QueuedRecordBytes(edited); size > kMaxSentRecordBytes) {
    ShowStatus(TooLongText(size));
    return;
  }
  queued_[index] = std::move(edited);
  events_->OnQueuedChanged(ListChange{ListChange::Kind::Changed, index, 1});
  SaveMessages();
}

void ClientCore::DisplayQueuedMessage(const EntryRef& ref) {
  const MessageEntry* e = FindQueued(ref);
  if (!e) return;
  AddBanner("Scheduled to be sent at " + e->dateTime + " to " + e->name + "; " + e->text);
}

// Saved at once: otherwise the Doriradu's copy brings it back at the next login.
void ClientCore::DeleteQueuedMessage(const EntryRef& ref) {
  const auto i = QueuedIndex(ref);
  if (!i) return;
  queued_.erase(queued_.begin() + static_cast<std::ptrdiff_t>(*i));
  events_->OnQueuedChanged(ListChange{ListChange::Kind::Removed, *i, 1});
  SaveMessages();
}

// ---- Timer3 -----------------------------------------------------------------------------

void ClientCore::StartQueuedSending() {
  queuedTimer_ = host_.Schedule(kQueuedSendingTick, [this] { OnQueuedSendingTick(); });
}

// A run lasts 100 ms per due entry and may outlast the interval: a firing meanwhile does
// nothing. Not connected, the due entries wait for the first firing after acceptance.
void ClientCore::OnQueuedSendingTick() {
  StartQueuedSending();
  if (sendingRun_ || !state_.accepted) return;
  sendingRun_ = true;
  sentInRun_ = 0;
  SendNextDue();
}

// The first due entry not yet sent, in list order; the list is searched again after every
// pause because the user may have changed it meanwhile.
void ClientCore::SendNextDue() {
  if (!state_.accepted) {
    EndSendingRun();
    return;
  }
  const wire::LocalDateTime now = host_.Now();
  for (MessageEntry& e : queued_) {
    if (e.tag == kDeleteTag) continue;
    const auto when = ParseQueuedTime(e.dateTime);
    if (!when || !AtOrBefore(*when, now)) continue;
    // Restored too long to send (the user was told): it waits to be edited or deleted.
    if (QueuedRecordBytes(e) > kMaxSentRecordBytes) continue;
    std::string recipient = e.name;
    recipient += wire::kRecipientMark;
    if (!SendRecord(wire::kMessage, e.dateTime, e.text, recipient)) break;
    e.tag = std::string(kDeleteTag);
    ++sentInRun_;
    Pause(kQueuedSendPause, [this] { SendNextDue(); });
    return;
  }
  EndSendingRun();
}

// The sent entries leave the list, and the Doriradu's copy at once.
void ClientCore::EndSendingRun() {
  sendingRun_ = false;
  if (sentInRun_ == 0) return;
  sentInRun_ = 0;
  // Each sent entry leaves its row, the last first, so the rows before it keep their places.
  for (std::size_t i = queued_.size(); i-- > 0;) {
    if (queued_[i].tag != kDeleteTag) continue;
    queued_.erase(queued_.begin() + static_cast<std::ptrdiff_t>(i));
    events_->OnQueuedChanged(ListChange{ListChange::Kind::Removed, i, 1});
  }
  if (state_.accepted) SaveMessages();
}

}  // namespace tovalo::client
