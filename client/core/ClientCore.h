#pragma once
// The client's behaviour: socket events and records in, actions out through ClientHost,
// changes announced through ClientEvents. Plain C++ over common/; never touches a socket,
// a timer, a window or the clock itself.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/Banners.h"
#include "client/core/ClientEvents.h"
#include "client/core/ClientHost.h"
#include "client/core/ClientState.h"
#include "client/core/MessageList.h"
#include "client/core/RecipientList.h"
#include "client/core/RetryPlan.h"
#include "client/core/StatusLine.h"
#include "client/core/TimeForm.h"
#include "client/core/TokenKeeper.h"
#include "common/wire/Record.h"

namespace tovalo::client {

// Limits of what the Doriradu can make the client hold.
inline constexpr std::size_t kMaxRecordBytes =
    16u * 1024u * 1024u;  // a "userlist" of a large directory
inline constexpr std::size_t kMaxInboxEntries = 10'000;
// The inbox's texts together: a sender of many long messages cannot fill the memory.
inline constexpr std::size_t kMaxInboxBytes = 64u * 1024u * 1024u;
inline constexpr std::size_t kMaxWaitingMessages = 1'000;  // behind the beeps
// Their texts together, as for the waiting banners.
inline constexpr std::size_t kMaxWaitingMessageBytes = 32u * 1024u * 1024u;
inline constexpr std::size_t kMaxBlobBytes = 512u * 1024u;  // what the Doriradu stores

// The keep-alive: Timer5 ticks every 10 s and counts seconds; at 500 "stillhere" goes out.
inline constexpr std::chrono::milliseconds kKeepAliveTick{10'000};
inline constexpr int kKeepAliveSeconds = 500;

// The three rising tones of an incoming message.
inline constexpr int kToneMs = 50;
inline constexpr int kToneGapMs = 30;

class ClientCore {
 public:
  // random: numbers in [0, 1) for the spread of the retry delays; empty: a seeded generator.
  ClientCore(ClientHost& host, ClientConfig config, std::function<double()> random = {});
  ~ClientCore();
  ClientCore(const ClientCore&) = delete;
  ClientCore& operator=(const ClientCore&) = delete;

  void setEvents(ClientEvents* events) { events_ = events ? events : &noEvents_; }

  // Starts Timer5 and the first connection.
  void Start();

  // Socket events (the adapter reports no close the core asked for itself).
  void OnConnected();
  void OnPeerClosed();
  void OnSocketError(int errorNumber);
  // The Doriradu's certificate was refused (message: why, naming both fingerprints): the
  // connection is lost as after an error and the automatic tries go on. The message box
  // shows once until a connection succeeds again, not at every try.
  void OnTrustRefused(std::string message);
  // The user did not trust the Doriradu: the reconnect dialog opens without an automatic
  // try (its Connect asks again).
  void OnTrustDeclined();
  void OnBytes(std::string_view bytes);
  void HandleRecord(const wire::RecordView& record);

  // Sends the record when the socket is connected; otherwise shows the warning. The fields
  // have the framing bytes replaced.
  bool SendRecord(std::string_view command, std::string_view field1 = {},
                  std::string_view field2 = {}, std::string_view field3 = {});
  // Queues a text for the status line.
  void ShowStatus(std::string text);
  // The status line's animation has finished.
  void OnStatusLineFree();
  // Waits on the host's monotonic clock, other events going on meanwhile, then runs then.
  void Pause(std::chrono::milliseconds ms, std::function<void()> then);

  // The user's actions.
  void ConnectNow();  // the reconnect dialog's Connect
  void ExitClient();  // the closing sequence, then OnExit
  // The Options dialog's new address (taken by the next connection).
  void SetServer(std::string name, std::uint16_t port);
  // The Options dialog's OK outside editing mode: a socket in its error state is closed.
  void CloseIfInError();
  // A queued entry (Send Later); SaveMessages is the caller's.
  void AddQueued(MessageEntry entry);
  // Sends the queued list (and with "-inkeep" the inbox) to the Doriradu.
  void SaveMessages();
  // Sends the personal list and the banner options to the Doriradu.
  void SaveSettings();
  // The name becomes the only ticked recipient in both lists (none when it is in neither).
  void SelectOnlyRecipient(const std::string& name);

  // The list shown in front changed (the radio buttons); the core does not announce it back.
  void SetCurrentList(bool personal) { state_.personalCurrent = personal; }

  // ---- choosing recipients, Send, the personal list ----

  // The longest record the Doriradu's reader takes from a client; a longer message is
  // refused here instead of being cut off there.
  static constexpr std::size_t kMaxSentRecordBytes = 1024u * 1024u;
  // The size of the "message" record that carries the text (the fields made safe).
  static std::size_t MessageRecordBytes(std::string_view dateTime, std::string_view text,
                                        std::string_view recipients);

  // The user ticked or cleared a person's box in the full list or the personal list.
  void SetChecked(bool personal, const std::string& name, bool checked);
  // "All": the first press ticks the connected people, the next all listed people, and so
  // on alternately (AllToggle).
  void PressAll();
  bool AllToggle() const { return allToggle_; }
  // "None": every mark in both lists cleared; AllToggle stays.
  void PressNone();
  // Send (Command1, or Enter in the message entry) with the entry's text: one "message"
  // record to the ticked people of the current list.
  void Send(std::string text);
  // A sent or queued text joins the message entry's history.
  void AppendHistory(std::string text);
  const std::vector<std::string>& history() const { return history_; }
  // Whether the full list's menu offers to add the person: a name the personal list does not
  // hold yet.
  bool CanAddPersonal(const std::string& name) const;
  // mnuAddPersonal with the full list's selected person; mnuRemovePersonal with the personal
  // list's. Both save the settings at the Doriradu.
  void AddPersonal(const std::string& name);
  void RemovePersonal(const std::string& name);

  // ---- inbox, queued list, Send Later, scheduled sending ----

  // The entry the windows showed, if it is still in its list.
  const MessageEntry* FindInbox(const EntryRef& ref) const;
  const MessageEntry* FindQueued(const EntryRef& ref) const;

  // The inbox menu. Forward puts the text into the message entry and clears the sender's
  // mark in the current list; Forward to all also ticks every connected person there.
  void DisplayInboxMessage(const EntryRef& ref);
  void ForwardMessage(const EntryRef& ref, bool toAll);
  void ReplyToMessage(const EntryRef& ref);
  void DeleteInboxMessage(const EntryRef& ref);
  void DeleteAllInbox();  // after the user said Yes

  // "Send Later" with the message entry's text; askTime shows frmTime.
  void SendLater(std::string text, const AskTimeFn& askTime);

  // The queued menu. answer: the input box's text, or "*cancelled*".
  void EditQueuedTime(const EntryRef& ref, const AskTimeFn& askTime);
  void EditQueuedMessage(const EntryRef& ref, const std::string& answer);
  void DisplayQueuedMessage(const EntryRef& ref);
  void DeleteQueuedMessage(const EntryRef& ref);

  // Timer3 is sending due entries (a firing meanwhile does nothing).
  bool sendingQueued() const { return sendingRun_; }

  // ---- banner options from the options panel ----
  // "Apply": the options come into force and are saved at the Doriradu, which also applies
  // them to the banners.
  void ApplyBannerOptions(const BannerOptions& options);

  // ---- passwords and the kept token ----
  // Where the token is kept between runs; none: nothing is kept. Set before Start.
  void setTokenKeeper(TokenKeeper* keeper) { tokens_ = keeper; }
  // The Login dialog's OK after a password reason: logs in again as name with the password
  // (sent only over an encrypted connection). A refusal text when the password cannot
  // travel (nothing done then), empty when the new try started.
  std::string LogInWithPassword(std::string name, std::string password);
  // The Login dialog was closed without a password: the program ends as after "rejected".
  void DeclinePassword();
  // Options' "Change Password…": "setpassword" [old, new]. A refusal text when the change
  // cannot be sent (nothing sent then), empty when it went out.
  std::string ChangePassword(const std::string& oldPassword, const std::string& newPassword);
  // The Doriradu asked for a password: the Login dialog with its password box is open.
  bool passwordAsked() const { return passwordAsked_; }
  const std::string& passwordReason() const { return passwordReason_; }
  bool hasToken() const { return !token_.empty(); }

  // State for the windows.
  const ClientState& state() const { return state_; }
  const ClientConfig& config() const { return config_; }
  const RecipientList& userList() const { return userList_; }
  const RecipientList& fullList() const { return fullList_; }
  const RecipientList& personalList() const { return personalList_; }
  const std::vector<MessageEntry>& inbox() const { return inbox_; }
  const std::vector<MessageEntry>& queued() const { return queued_; }
  const Banners& banners() const { return banners_; }
  // frmMessage renders, ticks and edits the banners.
  Banners& banners() { return banners_; }
  const StatusLine& statusLine() const { return status_; }
  std::string caption() const;
  bool reconnectDialogOpen() const { return reconnectOpen_; }
  // The open dialog comes to the front (true only for the first loss after a connection
  // was in use, and at start).
  bool reconnectDialogToFront() const { return reconnectToFront_; }
  // "replaced": the user's client started elsewhere on this computer has the connection;
  // no automatic try until the user presses Connect.
  bool replacedElsewhere() const { return replaced_; }
  bool exiting() const { return exiting_; }
  int keepAliveSeconds() const { return keepAliveSeconds_; }
  std::size_t waitingMessages() const { return waitingMessages_.size(); }
  std::size_t waitingMessageBytes() const { return waitingBytes_; }

 private:
  struct IncomingMessage {
    std::string sender, text, dateTime;
    std::size_t Bytes() const { return sender.size() + text.size() + dateTime.size(); }
  };

  void HandleCommand(const wire::RecordView& record);
  void OnKeepAliveTick();
  void LostConnection();
  void OpenReconnectDialog();
  void OnReplaced();
  void PlanRetry();
  void RetryNow();
  void CancelRetry();
  void CloseReconnectDialog();

  void OnAccepted(const wire::RecordView& record);
  // True when entries made here before were kept (they need saving).
  bool RestoreMessages(std::string_view blob);
  void RestorePersonal(const std::vector<std::string>& names);
  void OnUserList(const wire::RecordView& record);
  void OnMessage(const wire::RecordView& record);
  void PlayTonesThenDeliver(int step);
  void Deliver(const IncomingMessage& message);
  void DeliverWaiting();
  // The queue behind the tones, its bytes counted.
  void Wait(IncomingMessage message);
  IncomingMessage TakeWaiting();
  void AddBanner(std::string text);
  // Drops the oldest inbox entries beyond the bounds; the newest always stays. How many
  // went.
  std::size_t TrimInbox();
  // Brings a list to the front and tells the windows.
  void ShowList(bool personal);

  ClientHost& host_;
  ClientConfig config_;
  ClientEvents noEvents_;
  ClientEvents* events_ = &noEvents_;
  ClientState state_;
  wire::RecordReader reader_{kMaxRecordBytes};
  std::uint64_t skippedSeen_ = 0;

  RecipientList userList_, fullList_, personalList_;
  std::vector<MessageEntry> inbox_, queued_;
  Banners banners_;
  StatusLine status_;

  int keepAliveSeconds_ = 0;
  TimerHandle keepAliveTimer_ = 0;

  bool reconnectOpen_ = false;
  bool reconnectToFront_ = false;
  bool frontOnNextLoss_ = true;
  bool replaced_ = false;
  TimerHandle retryTimer_ = 0;
  std::string refusalShown_;  // the last certificate refusal shown, until a connection works
  RetryPlan retries_;

  bool beeping_ = false;
  std::deque<IncomingMessage> waitingMessages_;
  std::size_t waitingBytes_ = 0;
  bool exiting_ = false;

  // ---- passwords and the kept token ----
  // Field 3 of "iam": the token, else the password given to the Login dialog, and either
  // only over an encrypted connection.
  std::string Credential() const;
  // "rejected" with one of the password reasons: the Login dialog instead of the exit.
  bool OnPasswordRejected(std::string_view reason);
  // "token", "passwordchanged", "passwordrefused"; false for any other record.
  bool HandlePasswordRecord(const wire::RecordView& record);
  void LoadToken();
  TokenKeeper* tokens_ = nullptr;
  std::string token_;     // the kept token, as the keeper has it
  std::string password_;  // what the Login dialog gave, until the next acceptance
  bool passwordAsked_ = false;
  std::string passwordReason_;
  bool tokenSent_ = false;  // the last "iam" carried the token

  // ---- compose ----
  // The message entry's text as Send and Send Later take it: false (with the status text)
  // when it is empty; a final "f" gets a space.
  bool TakeEntryText(std::string& text);
  // "savesettings" with the personal list and the options in force; false when it could
  // not go out.
  bool SendSettingsBlob();
  // Changed by the user and not yet at the Doriradu (the connection was down or not yet
  // accepted): at the next acceptance these win over the Doriradu's older copy.
  bool personalUnsaved_ = false;
  bool optionsUnsaved_ = false;
  // The person's mark in the other list, where it has an entry of that name.
  static void MarkPartner(RecipientList& list, const std::string& name, bool checked);
  bool allToggle_ = false;
  std::vector<std::string> history_;  // Combo1's drop-down part: sent in this run, no limit

  // ---- inbox, queued list, Send Later, scheduled sending ----
  void StartQueuedSending();
  void OnQueuedSendingTick();
  void SendNextDue();
  void EndSendingRun();
  std::size_t TickedInList(bool personal) const;
  // The edited entry takes the place of the one at index, then the list is saved.
  void ReplaceQueued(std::size_t index, MessageEntry edited);
  // The record Timer3 sends the queued entry in; the status text when it is too long.
  static std::size_t QueuedRecordBytes(const MessageEntry& entry);
  static std::string TooLongText(std::size_t recordBytes);
  // Where the entry is now; none when it is gone or (queued) already sent.
  std::optional<std::size_t> InboxIndex(const EntryRef& ref) const;
  std::optional<std::size_t> QueuedIndex(const EntryRef& ref) const;

  TimerHandle queuedTimer_ = 0;
  bool sendingRun_ = false;
  std::size_t sentInRun_ = 0;
};

}  // namespace tovalo::client
