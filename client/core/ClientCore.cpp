#include "client/core/ClientCore.h"

#include <algorithm>
#include <memory>
#include <random>

#include "client/core/BannerOptions.h"
#include "common/text/FieldText.h"
#include "common/wire/ClientMessages.h"
#include "common/wire/CommandWords.h"
#include "common/wire/NameList.h"
#include "common/wire/PasswordMessages.h"
#include "common/wire/Separators.h"
#include "common/wire/TrueFalse.h"

namespace tovalo::client {
namespace {

std::function<double()> SeededRandom() {
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The names of one "userlist" field, empty ones left out.
std::vector<std::string> Names(std::string_view field) {
  std::vector<std::string> names = wire::ReadNameList(field, wire::kUserListMark);
  std::erase_if(names, [](const std::string& n) { return n.empty(); });
  return names;
}

}  // namespace

ClientCore::ClientCore(ClientHost& host, ClientConfig config, std::function<double()> random)
    : host_(host),
      config_(std::move(config)),
      retries_(random ? std::move(random) : SeededRandom(), config_.retryDelay) {
  state_.serverName = config_.serverName;
  state_.serverPort = config_.serverPort;
  state_.loginName = config_.loginName;
  state_.workstationName = config_.workstationName;
}

ClientCore::~ClientCore() { host_.CancelAll(); }

std::string ClientCore::caption() const {
  return "Tovalo2 - " + (state_.acceptedName.empty() ? state_.loginName : state_.acceptedName);
}

void ClientCore::Start() {
  LoadToken();
  keepAliveTimer_ = host_.Schedule(kKeepAliveTick, [this] { OnKeepAliveTick(); });
  StartQueuedSending();
  host_.Connect(state_.serverName, state_.serverPort);
}

// Timer5: counts seconds in steps of 10, also while not connected.
void ClientCore::OnKeepAliveTick() {
  keepAliveTimer_ = host_.Schedule(kKeepAliveTick, [this] { OnKeepAliveTick(); });
  keepAliveSeconds_ += 10;
  if (keepAliveSeconds_ < kKeepAliveSeconds) return;
  SendRecord(wire::kStillHere);
  keepAliveSeconds_ = 0;
}

// ---- socket events -------------------------------------------------------------------

void ClientCore::OnConnected() {
  if (exiting_) return;
  state_.connected = true;
  state_.accepted = false;
  refusalShown_.clear();
  reader_.Clear();
  // A try that connects ends the reconnect dialog; the client now waits for "identify".
  CloseReconnectDialog();
}

void ClientCore::OnPeerClosed() {
  // Refused for a password: the Login dialog is open and its answer connects again.
  if (state_.rejected || exiting_ || passwordAsked_) return;
  LostConnection();
}

// Every error means the connection is gone or never came: each opens the reconnect dialog,
// not only the numbers the system once listed.
void ClientCore::OnSocketError(int /*errorNumber*/) {
  if (state_.rejected || exiting_ || passwordAsked_) return;
  LostConnection();
}

void ClientCore::OnTrustRefused(std::string message) {
  if (state_.rejected || exiting_) return;
  LostConnection();
  if (message == refusalShown_) return;
  refusalShown_ = message;
  events_->OnNotice(Notice{std::move(message), "Tovalo2", true, false});
}

void ClientCore::OnTrustDeclined() {
  if (state_.rejected || exiting_) return;
  LostConnection();
  CancelRetry();
  events_->OnRetryPlanned(-1);
}

void ClientCore::LostConnection() {
  state_.connected = false;
  state_.accepted = false;
  reader_.Clear();
  OpenReconnectDialog();
  if (retryTimer_ == 0 && !replaced_) PlanRetry();
}

void ClientCore::OpenReconnectDialog() {
  if (reconnectOpen_) return;
  reconnectOpen_ = true;
  // Only the first loss after a connection in use comes to the front; the dialog's later
  // returns must not take the keyboard from whatever the user is typing in.
  reconnectToFront_ = frontOnNextLoss_;
  frontOnNextLoss_ = false;
  retries_.Reset();
  events_->OnReconnectDialog(true);
}

// A newer login of this user at this computer took the connection over. Trying again by
// itself would take it back, round after round: the dialog says so and a person decides.
void ClientCore::OnReplaced() {
  replaced_ = true;
  host_.Close();  // our own close: no event
  state_.connected = false;
  state_.accepted = false;
  CancelRetry();
  OpenReconnectDialog();
  events_->OnRetryPlanned(-1);
}

void ClientCore::PlanRetry() {
  const std::chrono::milliseconds delay = retries_.NextDelay();
  retryTimer_ = host_.Schedule(delay, [this] {
    retryTimer_ = 0;
    RetryNow();
  });
  events_->OnRetryPlanned(delay.count());
}

void ClientCore::RetryNow() {
  if (exiting_ || !reconnectOpen_) return;
  // The adapter drops a try still under way; its failure plans the next one.
  host_.Connect(state_.serverName, state_.serverPort);
}

void ClientCore::CancelRetry() {
  if (retryTimer_ != 0) host_.Cancel(retryTimer_);
  retryTimer_ = 0;
}

void ClientCore::CloseReconnectDialog() {
  CancelRetry();
  if (!reconnectOpen_) return;
  reconnectOpen_ = false;
  events_->OnRetryPlanned(-1);
  events_->OnReconnectDialog(false);
}

void ClientCore::ConnectNow() {
  if (exiting_) return;
  replaced_ = false;  // the user chose this computer's client over the other one
  host_.Close();  // our own close: no event, no dialog
  state_.connected = false;
  state_.accepted = false;
  CloseReconnectDialog();
  retries_.Reset();
  host_.Connect(state_.serverName, state_.serverPort);
}

void ClientCore::SetServer(std::string name, std::uint16_t port) {
  state_.serverName = std::move(name);
  state_.serverPort = port;
}

void ClientCore::CloseIfInError() {
  if (host_.State() == SocketState::Error) host_.Close();
}

void ClientCore::ExitClient() {
  if (exiting_) return;
  // Messages still waiting behind the tones reach the inbox (and are answered) first.
  while (!waitingMessages_.empty()) Deliver(TakeWaiting());
  // The closing sequence: the lists go to the Doriradu first.
  SaveMessages();
  exiting_ = true;
  CancelRetry();
  reconnectOpen_ = false;
  host_.CancelAll();
  keepAliveTimer_ = 0;
  host_.Close();
  state_.connected = false;
  events_->OnExit();
}

// ---- records --------------------------------------------------------------------------

void ClientCore::OnBytes(std::string_view bytes) {
  if (exiting_) return;
  reader_.FeedViews(bytes, [this](const wire::RecordView& record) { HandleRecord(record); });
  if (reader_.skipped() != skippedSeen_) {
    skippedSeen_ = reader_.skipped();
    ShowStatus("A record longer than 16 MiB from the Doriradu was skipped");
  }
}

void ClientCore::HandleRecord(const wire::RecordView& record) {
  // A record with fewer than the four fields every record has is not one of ours.
  if (exiting_ || !record.wellFormed()) return;
  HandleCommand(record);
  std::string command(record.field(0));
  for (char& c : command)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  events_->OnRecordHandled(command);
}

void ClientCore::HandleCommand(const wire::RecordView& record) {
  const std::string_view f1 = record.field(1);
  if (HandlePasswordRecord(record)) return;
  if (record.isCommand(wire::kIdentify)) {
    const std::string credential = Credential();
    tokenSent_ = credential.starts_with(wire::kTokenPrefix);
    SendRecord(wire::kIam, state_.loginName, state_.workstationName, credential);
  } else if (record.isCommand(wire::kAccepted)) {
    OnAccepted(record);
  } else if (record.isCommand(wire::kMessage)) {
    OnMessage(record);
  } else if (record.isCommand(wire::kUserList)) {
    OnUserList(record);
  } else if (record.isCommand(wire::kRejected)) {
    if (OnPasswordRejected(f1)) return;
    state_.rejected = true;
    if (f1.empty()) {
      ExitClient();
    } else {
      events_->OnNotice(Notice{std::string(f1), "Tovalo2", false, true});
    }
  } else if (record.isCommand(wire::kPopupMessage)) {
    events_->OnNotice(Notice{std::string(f1), "A message from the Tovalo2 Doriradu", true, false});
  } else if (record.isCommand(wire::kReceived)) {
    ShowStatus("Message received by " + std::string(f1));
  } else if (record.isCommand(wire::kReplaced)) {
    OnReplaced();
  } else if (record.isCommand(wire::kReload)) {
    events_->OnReload();
    ExitClient();
  } else if (record.isCommand(wire::kMobileReceived)) {
    ShowStatus("The message to " + std::string(f1) + " has been queued");
  } else if (record.isCommand(wire::kMobileSent)) {
    ShowStatus("Your message to " + std::string(f1) + " has now been sent");
  }
  // Anything else ("information" among them) is ignored.
}

bool ClientCore::SendRecord(std::string_view command, std::string_view field1,
                            std::string_view field2, std::string_view field3) {
  const SocketState socket = host_.State();
  if (socket != SocketState::Connected) {
    ShowStatus("Warning! Socket not connected, state=" + std::to_string(static_cast<int>(socket)));
    return false;
  }
  using text::FieldKind;
  host_.Send(wire::BuildRecord(command, text::MakeSafe(FieldKind::RecordField, field1),
                               text::MakeSafe(FieldKind::RecordField, field2),
                               text::MakeSafe(FieldKind::RecordField, field3)));
  return true;
}

void ClientCore::ShowStatus(std::string text) {
  StatusLine::Text now;
  if (status_.Show(std::move(text), false, now)) host_.StartStatusText(now.text, now.statusColour);
}

void ClientCore::Pause(std::chrono::milliseconds ms, std::function<void()> then) {
  host_.Schedule(ms, [this, then = std::move(then)] {
    if (!exiting_) then();
  });
}

void ClientCore::OnStatusLineFree() {
  StatusLine::Text next;
  if (status_.Finished(next)) host_.StartStatusText(next.text, next.statusColour);
}

// ---- acceptance -----------------------------------------------------------------------

void ClientCore::OnAccepted(const wire::RecordView& record) {
  state_.accepted = true;
  password_.clear();  // from here on the token the Doriradu sends next logs in
  state_.acceptedName = std::string(record.field(2));

  // Settings end at the first 0xA4, the beep switch starts after the last; a piece that is
  // missing keeps what the client had.
  const std::string_view pieces = record.field(1);
  const std::size_t first = pieces.find(wire::kAcceptedSeparator);
  const std::size_t last = pieces.rfind(wire::kAcceptedSeparator);
  const std::string_view settings = pieces.substr(0, first);
  std::string_view messages;
  if (first != std::string_view::npos) {
    const std::size_t end = last > first ? last : pieces.size();
    messages = pieces.substr(first + 1, end - first - 1);
  }
  if (last != first) state_.globalBeep = wire::IsTrueText(pieces.substr(last + 1));

  // One rule for every list: what the user changed while the Doriradu could not take it is
  // newer than the Doriradu's copy, wins, and is saved right after this acceptance. The
  // first acceptance of a run restores the message lists (keeping what was queued before
  // it); after a reconnection the local ones are kept.
  bool messagesChanged = state_.everAccepted;
  if (!state_.everAccepted) messagesChanged = RestoreMessages(messages);

  const SettingsBlob blob = ParseSettingsBlob(settings);
  const bool settingsChanged = personalUnsaved_ || optionsUnsaved_;
  if (!personalUnsaved_) RestorePersonal(blob.personal);
  if (!optionsUnsaved_) state_.banner = blob.options;
  events_->OnBannerOptionsChanged();

  state_.everAccepted = true;
  replaced_ = false;
  frontOnNextLoss_ = true;
  retries_.Reset();
  events_->OnCaptionChanged(caption());
  if (!config_.switches.hide || !config_.trayAvailable) events_->OnShowMainWindow();
  if (personalUnsaved_ ? !personalList_.empty() : !blob.personalText.empty()) ShowList(true);
  if (messagesChanged) SaveMessages();
  if (settingsChanged) SaveSettings();

  StatusLine::Text now;
  if (status_.Show("Connected to Tovalo2 Doriradu " + Upper(state_.serverName), true, now))
    host_.StartStatusText(now.text, now.statusColour);
}

bool ClientCore::RestoreMessages(std::string_view blob) {
  MessageLists lists = ParseMessagesBlob(blob);
  // Entries made before this first acceptance (Send Later, a message that came early) are
  // newer than the Doriradu's copy: they follow it.
  const bool local = !queued_.empty() || !inbox_.empty();
  lists.queued.insert(lists.queued.end(), std::make_move_iterator(queued_.begin()),
                      std::make_move_iterator(queued_.end()));
  lists.inbox.insert(lists.inbox.end(), std::make_move_iterator(inbox_.begin()),
                     std::make_move_iterator(inbox_.end()));
  // Queued entries go out as "message" only: any other command word in a saved list would
  // be sent to the Doriradu as that command.
  const std::size_t before = lists.queued.size();
  std::erase_if(lists.queued, [](const MessageEntry& e) { return !IsMessageTag(e.tag); });
  if (lists.queued.size() < before)
    ShowStatus(std::to_string(before - lists.queued.size()) +
               " saved queued message(s) with an unknown kind were dropped");
  if (lists.queued.size() > kMaxQueuedEntries) {
    ShowStatus("Only the first " + std::to_string(kMaxQueuedEntries) + " of " +
               std::to_string(lists.queued.size()) + " queued messages were restored");
    lists.queued.resize(kMaxQueuedEntries);
  }
  for (MessageEntry& e : lists.queued) e.tag = std::string(wire::kMessage);
  // Kept, but Timer3 cannot send these until they are shortened.
  const auto tooLong = std::count_if(lists.queued.begin(), lists.queued.end(), [](const auto& e) {
    return QueuedRecordBytes(e) > kMaxSentRecordBytes;
  });
  if (tooLong > 0)
    ShowStatus(std::to_string(tooLong) +
               " queued message(s) are too long to be sent; edit or delete them");
  queued_ = std::move(lists.queued);
  inbox_ = std::move(lists.inbox);
  TrimInbox();
  events_->OnInboxChanged(ListChange{});
  events_->OnQueuedChanged(ListChange{});
  return local;
}

// Every restored entry is grey until the next "userlist"; a person the full list knows as a
// phone stays a phone.
void ClientCore::RestorePersonal(const std::vector<std::string>& names) {
  personalList_.Clear();
  for (const std::string& name : names) {
    Recipient entry{name, false, false, Presence::NotConnected};
    if (const Recipient* known = fullList_.Find(name)) {
      entry.mobile = known->mobile;
      entry.presence = known->presence;
    }
    personalList_.Add(std::move(entry));
  }
  events_->OnPeopleChanged();
}

// ---- user list --------------------------------------------------------------------------

void ClientCore::OnUserList(const wire::RecordView& record) {
  // Before acceptance the list was meant for someone being validated, and it would list the
  // user among the people they can write to.
  if (!state_.accepted) return;
  const std::vector<std::string> connectedNames = Names(record.field(1));
  const std::vector<std::string> userNames = Names(record.field(2));
  const std::vector<std::string> mobileNames = Names(record.field(3));
  const NameSet connected(connectedNames);
  const NameSet users(userNames);
  const NameSet mobiles(mobileNames);

  // 1. The user list: every user, then every phone; a name given as both is a phone, as
  // the Doriradu routes it.
  userList_.Clear();
  for (const std::string& name : userNames)
    if (!mobiles.Contains(name))
      userList_.Add(Recipient{name, false, false, Presence::NotConnected});
  for (const std::string& name : mobileNames)
    userList_.Add(Recipient{name, true, false, Presence::Mobile});

  // 2. The full list is made once, from the first "userlist".
  if (fullList_.empty() && !userList_.empty()) {
    const std::string self = FoldName(state_.acceptedName);
    for (const Recipient& person : userList_.entries()) {
      if (FoldName(person.name) == self) continue;
      const Presence presence = person.mobile ? Presence::Mobile : Presence::NotConnected;
      fullList_.Add(Recipient{person.name, person.mobile, false, presence});
      if (Recipient* own = personalList_.Find(person.name)) {
        own->mobile = person.mobile;
        if (person.mobile) own->presence = Presence::Mobile;
      }
    }
  }

  // 3. Who is connected, by whole names.
  for (Recipient& person : fullList_.entries()) {
    if (person.mobile) continue;
    person.presence =
        connected.Contains(person.name) ? Presence::Connected : Presence::NotConnected;
    if (Recipient* own = personalList_.Find(person.name)) own->presence = person.presence;
  }

  // 4. People of the personal list the Doriradu no longer knows.
  for (Recipient& own : personalList_.entries())
    if (!own.mobile && !users.Contains(own.name)) own.presence = Presence::NotAUser;

  events_->OnPeopleChanged();
}

// ---- incoming messages --------------------------------------------------------------------

void ClientCore::OnMessage(const wire::RecordView& record) {
  IncomingMessage message{std::string(record.field(1)), std::string(record.field(2)),
                          std::string(record.field(3))};
  // Messages that come while the tones of an earlier one play wait their turn.
  if (beeping_ || !waitingMessages_.empty()) {
    // A flood skips the tones of its oldest messages rather than losing any: they go to
    // the inbox (and are answered) at once, so the waiting ones stay within their bounds.
    const std::size_t bytes = message.Bytes();
    while (!waitingMessages_.empty() && (waitingMessages_.size() >= kMaxWaitingMessages ||
                                         waitingBytes_ + bytes > kMaxWaitingMessageBytes))
      Deliver(TakeWaiting());
    Wait(std::move(message));
    return;
  }
  if (state_.banner.beepOn && state_.globalBeep) {
    Wait(std::move(message));
    beeping_ = true;
    PlayTonesThenDeliver(1);
    return;
  }
  Deliver(message);
}

void ClientCore::Wait(IncomingMessage message) {
  waitingBytes_ += message.Bytes();
  waitingMessages_.push_back(std::move(message));
}

ClientCore::IncomingMessage ClientCore::TakeWaiting() {
  IncomingMessage message = std::move(waitingMessages_.front());
  waitingMessages_.pop_front();
  waitingBytes_ -= message.Bytes();
  return message;
}

// 200, 400 and 800 Hz, 50 ms each, 30 ms apart; then the message is delivered.
void ClientCore::PlayTonesThenDeliver(int step) {
  if (exiting_) return;
  if (step > 3) {
    beeping_ = false;
    DeliverWaiting();
    return;
  }
  host_.Tone(100 << step, kToneMs);
  // The tone plays for its length, then the gap.
  Pause(std::chrono::milliseconds(kToneMs + kToneGapMs),
        [this, step] { PlayTonesThenDeliver(step + 1); });
}

void ClientCore::DeliverWaiting() {
  if (waitingMessages_.empty()) return;
  Deliver(TakeWaiting());
  if (waitingMessages_.empty()) return;
  if (state_.banner.beepOn && state_.globalBeep) {
    beeping_ = true;
    PlayTonesThenDeliver(1);
  } else {
    DeliverWaiting();
  }
}

void ClientCore::Deliver(const IncomingMessage& message) {
  AddBanner("At " + message.dateTime + " from " + message.sender + "; " + message.text);
  inbox_.push_back(MessageEntry{message.dateTime, message.sender, message.text, ""});
  events_->OnInboxChanged(ListChange{ListChange::Kind::Inserted, inbox_.size() - 1, 1});
  if (const std::size_t dropped = TrimInbox())
    events_->OnInboxChanged(ListChange{ListChange::Kind::Removed, 0, dropped});
  events_->OnInboxEntryAdded(inbox_.size() - 1);
  SendRecord(wire::kReceived, state_.acceptedName, message.sender, "");
}

std::size_t ClientCore::TrimInbox() {
  std::size_t keep = 0, bytes = 0;
  for (auto it = inbox_.rbegin(); it != inbox_.rend() && keep < kMaxInboxEntries; ++it) {
    bytes += it->dateTime.size() + it->name.size() + it->text.size();
    if (keep > 0 && bytes > kMaxInboxBytes) break;
    ++keep;
  }
  const std::size_t dropped = inbox_.size() - keep;
  inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(dropped));
  return dropped;
}

void ClientCore::AddBanner(std::string text) {
  banners_.Add(text);
  events_->OnBannerAdded(text);
}

void ClientCore::ShowList(bool personal) {
  state_.personalCurrent = personal;
  if (personal)
    events_->OnShowPersonalList();
  else
    events_->OnShowFullList();
}

// The inbox's and the banner's Reply: a name in the personal list is ticked in both lists
// and the lists stay as they are; any other name is ticked in the full list, brought to
// the front. The entry is emptied for the reply.
void ClientCore::SelectOnlyRecipient(const std::string& name) {
  const bool personal = personalList_.Contains(name);
  if (!personal) ShowList(false);
  for (RecipientList* list : {&fullList_, &personalList_})
    for (Recipient& r : list->entries()) r.checked = false;
  if (Recipient* r = fullList_.Find(name)) r->checked = true;
  if (personal) personalList_.Find(name)->checked = true;
  events_->OnPeopleChanged();
  events_->OnEntryText("");
  events_->OnEntrySelectAll();
}

// ---- saving at the Doriradu -----------------------------------------------------------------

void ClientCore::AddQueued(MessageEntry entry) {
  if (entry.tag.empty()) entry.tag = std::string(wire::kMessage);
  queued_.push_back(std::move(entry));
  events_->OnQueuedChanged(ListChange{ListChange::Kind::Inserted, queued_.size() - 1, 1});
}

void ClientCore::SaveMessages() {
  // Before the first acceptance the lists never held the Doriradu's copy: saving them
  // would wipe it.
  if (!state_.everAccepted) return;
  // Entries Timer3 has sent (tagged "delete") are not saved.
  std::vector<MessageEntry> queued;
  queued.reserve(queued_.size());
  for (const MessageEntry& e : queued_)
    if (e.tag != kDeleteTag) queued.push_back(e);
  const std::string blob = BuildMessagesBlob(queued, inbox_, config_.switches.inKeep);
  if (blob.size() > kMaxBlobBytes) {
    ShowStatus("Your messages are too large to be saved at the Doriradu (" +
               std::to_string(blob.size() / 1024) + " KiB, at most 512 KiB)");
    return;
  }
  SendRecord(wire::kSaveMessages, state_.loginName, blob, "");
}

void ClientCore::SaveSettings() {
  // Before the first acceptance the list never held the Doriradu's copy: saving it would
  // wipe it. What could not reach an accepting Doriradu goes right after the next
  // acceptance.
  if (state_.everAccepted && SendSettingsBlob() && state_.accepted)
    personalUnsaved_ = optionsUnsaved_ = false;
  // The options in force reach the banners at once, also when nothing could be sent.
  events_->OnBannerOptionsChanged();
}

}  // namespace tovalo::client
