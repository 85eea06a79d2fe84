// The inbox and the queued list over the fake host: the menus, Send Later, Timer3 and the
// messages blob.
#include <gtest/gtest.h>

#include <algorithm>

#include "ClientCoreFixture.h"
#include "client/core/QueuedTime.h"
#include "common/text/FieldText.h"
#include "common/wire/ClientMessages.h"

namespace tovalo::client::testing {
namespace {

using wire::LocalDateTime;

// A settings blob whose first piece is the personal list, with \x83 after each name and \x86 after
// each piece. The literals are split because a hex escape takes in all hex digits that follow:
// "\x86" directly before "1" or "False" would read as a longer escape.
constexpr char kPersonalCarol[] =
    "Carol\x83\x86"
    "1\x86"
    "2\x86"
    "False\x86"
    "100\x86";
// The same settings with an empty personal list.
constexpr char kNoPersonal[] =
    "\x86"
    "1\x86"
    "2\x86"
    "False\x86"
    "100\x86";

// A queued entry of a saved blob.
std::string Queued(std::string_view when, std::string_view to, std::string_view text,
                   std::string_view tag = "message") {
  // Five pieces, each ended by \x8f, with the fixed "QUEUED" last, and \x90 to end the entry.
  // Entries can therefore simply be joined into a blob.
  std::string e;
  for (std::string_view piece : {when, to, text, tag, std::string_view("QUEUED")}) {
    e += piece;
    e += '\x8f';
  }
  return e + '\x90';
}

// Works on a logged-in core with a small set of people. Requests to the time dialog and the texts
// put on screen are collected, so a test can check both what was stored and what the user saw.
class MessagesTest : public ClientCoreTest {
 protected:
  // Alice logs in; Bob and Carol are connected, Dan is not.
  void LogInWithPeople(std::string_view messages = "", std::string_view settings = kNoPersonal) {
    LogIn(settings, messages, false);
    // The first list names the connected people and the second everybody, so Dan is known but not
    // connected.
    Bytes(wire::BuildUserList({"Bob", "Carol"}, {"Alice", "Bob", "Carol", "Dan"}, {}));
  }
  // Alice logs in again with a second client over its own host; the Doriradu returns the
  // messages blob the first one saved.
  std::unique_ptr<ClientCore> LogInElsewhere(FakeClientHost& other, const std::string& saved) {
    // The returned core keeps using the given host, so the caller must declare the host before the
    // core for it to be destroyed later. The second field of "accepted" is settings, messages and
    // a flag, joined by \xa4.
    auto next = std::make_unique<ClientCore>(other, config);
    next->Start();
    other.state = SocketState::Connected;
    next->OnConnected();
    next->OnBytes(Rec("identify") +
                  Rec("accepted", std::string(kNoPersonal) + "\xa4" + saved + "\xa4True", "Alice"));
    return next;
  }
  // Ticks a person as the user's click would.
  void Tick(std::string_view name, bool checked = true, bool personal = false) {
    const RecipientList& list = personal ? core->personalList() : core->fullList();
    // A failed assertion leaves this helper only; the test itself goes on.
    ASSERT_TRUE(list.Contains(name)) << name;
    core->SetChecked(personal, std::string(name), checked);
  }
  // Names come in the order of the list, whatever the order of ticking.
  std::vector<std::string> Ticked(bool personal = false) const {
    std::vector<std::string> names;
    for (const Recipient& r : (personal ? core->personalList() : core->fullList()).entries())
      if (r.checked) names.push_back(r.name);
    return names;
  }
  // frmTime answering with the given button and time; the requests are kept.
  AskTimeFn Answer(TimeButton button, LocalDateTime when = {2026, 12, 16, 10, 0, 0}) {
    // Answers within the call, as a modal dialog would. The function keeps a pointer to the
    // fixture and must not outlive the test.
    return [this, button, when](const TimeRequest& request) {
      timeRequests.push_back(request);
      return TimeAnswer{button, when};
    };
  }
  // Every status text, the waiting ones too.
  std::vector<std::string> Statuses() {
    // The line shows one text at a time, so each is finished by hand until none waits; the bound
    // of 200 stops a line that never gets free. The host keeps all texts since the test began, so
    // a text found once is found by later checks too.
    for (int i = 0; i < 200 && core->statusLine().busy(); ++i) StatusDone();
    std::vector<std::string> texts;
    for (const auto& [text, colour] : host.statusTexts) texts.push_back(text);
    return texts;
  }
  bool ShowedStatus(std::string_view text) {
    const auto all = Statuses();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  // Pairs the row number with the entry as it looked, which lets the core recognise it after the
  // rows have moved. An index out of range throws.
  EntryRef Inbox(std::size_t i) const { return EntryRef{i, core->inbox().at(i)}; }
  EntryRef QueuedRef(std::size_t i) const { return EntryRef{i, core->queued().at(i)}; }
  // The lists the last "savemessages" carried.
  MessageLists LastSaved() const {
    // With nothing saved, the failure is noted and empty lists are returned, so the caller's
    // checks can still run.
    const auto saves = host.Sent("savemessages");
    EXPECT_FALSE(saves.empty());
    return saves.empty() ? MessageLists{} : ParseMessagesBlob(saves.back().fields[2]);
  }

  std::vector<TimeRequest> timeRequests;
};

// ---- Send Later ---------------------------------------------------------------------------

TEST_F(MessagesTest, SendLaterWithThreeRecipients) {
  LogInWithPeople();
  // Ticked in another order than the list's, to show that the entries follow the list.
  for (const char* name : {"Dan", "Bob", "Carol"}) Tick(name);
  core->SendLater("see you", Answer(TimeButton::Ok));

  ASSERT_EQ(timeRequests.size(), 1u);
  EXPECT_FALSE(timeRequests[0].editingTime);
  // The dialog is opened with the host's current wall time.
  EXPECT_EQ(timeRequests[0].shown, host.localNow);
  ASSERT_EQ(core->queued().size(), 3u);
  const char* order[] = {"Bob", "Carol", "Dan"};  // as the list shows them
  for (std::size_t i = 0; i < 3; ++i) {
    const MessageEntry& e = core->queued()[i];
    EXPECT_EQ(e.dateTime, "2026/12/16 10:00:00");
    EXPECT_EQ(e.name, order[i]);
    EXPECT_EQ(e.text, "see you");
    EXPECT_EQ(e.tag, "message");
  }
  // One selection is made for the three new entries, on the last of them: index 2.
  EXPECT_EQ(queuedSelected, std::vector<std::size_t>{2});
  EXPECT_EQ(history, std::vector<std::string>{"see you"});
  EXPECT_EQ(entryTexts, std::vector<std::string>{""});
  EXPECT_EQ(expands, 1);
  EXPECT_TRUE(ShowedStatus("Your message has been placed in the Queued Messages box"));
  EXPECT_EQ(LastSaved().queued, core->queued());
  EXPECT_TRUE(host.Sent("message").empty());  // nothing goes out before its time
  EXPECT_EQ(Ticked().size(), 3u);             // marks stay for the next message
}

TEST_F(MessagesTest, SendToMeWithNobodyTicked) {
  LogInWithPeople();
  // This button needs no tick: the entry is addressed to the user's own accepted name.
  core->SendLater("remind me", Answer(TimeButton::SendToMe, {2027, 1, 2, 3, 4, 5}));
  ASSERT_EQ(core->queued().size(), 1u);
  EXPECT_EQ(core->queued()[0].name, "Alice");
  EXPECT_EQ(core->queued()[0].dateTime, "2027/01/02 03:04:05");
  EXPECT_EQ(host.Sent("savemessages").size(), 1u);
}

TEST_F(MessagesTest, OkWithNobodyTickedCreatesNothing) {
  LogInWithPeople();
  // Marks count in the list on display. Bob's is in the full list, which the next line puts behind
  // the personal one.
  Tick("Bob", true, false);
  core->SetCurrentList(true);  // Bob is ticked in the list that is not shown
  core->SendLater("hello", Answer(TimeButton::Ok));
  EXPECT_TRUE(core->queued().empty());
  EXPECT_TRUE(ShowedStatus("No recipients selected"));
  EXPECT_TRUE(entryTexts.empty());  // the text stays in the entry
  EXPECT_TRUE(history.empty());
  EXPECT_TRUE(host.Sent("savemessages").empty());
}

TEST_F(MessagesTest, EmptyTextCancelAndTheFRule) {
  LogInWithPeople();
  Tick("Bob");
  // An empty text is refused before the time dialog is opened.
  core->SendLater("", Answer(TimeButton::Ok));
  EXPECT_TRUE(timeRequests.empty());
  EXPECT_TRUE(ShowedStatus("No message entered"));
  EXPECT_EQ(selectAlls, 1);

  core->SendLater("kept", Answer(TimeButton::Cancel));
  EXPECT_TRUE(core->queued().empty());
  EXPECT_TRUE(entryTexts.empty());

  // A text ending in "f" is stored with a space added: "self" becomes "self ". The entry box first
  // receives the changed text and is then cleared, which gives the two values below; the history
  // keeps the changed form.
  core->SendLater("self", Answer(TimeButton::Ok));
  ASSERT_EQ(core->queued().size(), 1u);
  EXPECT_EQ(core->queued()[0].text, "self ");
  EXPECT_EQ(entryTexts, (std::vector<std::string>{"self ", ""}));
  EXPECT_EQ(history, std::vector<std::string>{"self "});
}

TEST_F(MessagesTest, QueuedListHasABound) {
  std::string blob;
  // Five more than fit. Restoring keeps the first ones, so the last text kept is "x" followed by
  // the bound minus one.
  for (std::size_t i = 0; i < kMaxQueuedEntries + 5; ++i)
    blob += Queued("2030/01/01 00:00:00", "Bob", "x" + std::to_string(i));
  LogInWithPeople(blob);
  ASSERT_EQ(core->queued().size(), kMaxQueuedEntries);
  EXPECT_EQ(core->queued().back().text, "x" + std::to_string(kMaxQueuedEntries - 1));
  Tick("Bob");
  // A full list refuses a new entry and drops no old one to make room.
  core->SendLater("one more", Answer(TimeButton::Ok));
  EXPECT_EQ(core->queued().size(), kMaxQueuedEntries);
  EXPECT_TRUE(entryTexts.empty());  // refused: the text stays
  const auto all = Statuses();
  EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                          [](const std::string& s) { return s.find("is full") != s.npos; }));
}

// Every byte the records and blobs use as a mark, typed into a message: after the
// look-alike replacement the text survives the save and the restore, entries unshifted,
// and Timer3 sends it in a record of four fields.
TEST_F(MessagesTest, SeparatorBytesSurviveSendLaterAndRestore) {
  // The zero byte is why each text is built with += on a string: a C literal would end there.
  const char bytes[] = {'\x8f', '\x90', '\xa4', '\x83', '\x86', '\xde', '\x9c', '\0'};
  LogInWithPeople();
  Tick("Bob");
  Tick("Carol");
  std::vector<std::string> texts;
  for (char b : bytes) {
    std::string text = "a";
    text += b;
    text += "b";
    texts.push_back(text);
    // 09:00:00 lies before the host's 09:05:03, so the entries are due already. The first host's
    // clock is not advanced, so they stay queued there.
    core->SendLater(text, Answer(TimeButton::Ok, {2026, 12, 16, 9, 0, 0}));
  }
  // Two recipients for each of 8 texts give 16 entries. Text i is at 2 * i for Bob and at 2 * i +
  // 1 for Carol.
  ASSERT_EQ(core->queued().size(), 2 * std::size(bytes));
  const std::string blob = host.Sent("savemessages").back().fields[2];

  FakeClientHost other;
  const std::unique_ptr<ClientCore> second = LogInElsewhere(other, blob);
  ClientCore& restored = *second;
  ASSERT_EQ(restored.queued(), core->queued());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string safe = text::MakeSafe(text::FieldKind::BlobPiece, texts[i]);
    EXPECT_EQ(restored.queued()[2 * i].text, safe) << i;
    EXPECT_EQ(restored.queued()[2 * i + 1].name, "Carol") << i;
  }

  // The run starts at 15 s and sends one entry per 100 ms. The last of the 16 goes at 16.5 s and
  // its pause ends at 16.6 s, within the 17 s.
  other.AdvanceSeconds(15 + 2);
  const auto sent = other.Sent("message");
  ASSERT_EQ(sent.size(), 2 * texts.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    ASSERT_EQ(sent[i].fields.size(), 4u);
    EXPECT_EQ(sent[i].fields[2], text::MakeSafe(text::FieldKind::BlobPiece, texts[i / 2])) << i;
    EXPECT_EQ(sent[i].fields[3], std::string(i % 2 ? "Carol" : "Bob") + "\x83") << i;
  }
}

// Timer3 sends a queued entry in one "message" record: one the Doriradu would refuse as too
// long is refused when it is made, and one restored that long waits, unsent, to be edited.
TEST_F(MessagesTest, QueuedTextsTooLongForOneRecordAreNeverSent) {
  // The size of a record with an empty text. The time has the length of a stored one and the
  // recipient is Bob, so the limit minus this size is the longest text that fits for him.
  const std::size_t frame =
      wire::BuildRecord("message", "2026/12/16 10:00:00", "", "Bob\x83").size();
  const std::string longest(ClientCore::kMaxSentRecordBytes - frame, 'x');
  const std::string restoredTooLong(ClientCore::kMaxSentRecordBytes, 'r');
  // Both restored entries are already due. Carol's text alone is as long as a whole record may be,
  // so its record is over the limit; Dan's fits.
  LogInWithPeople(Queued("2026/12/16 09:00:00", "Carol", restoredTooLong) +
                  Queued("2026/12/16 09:00:00", "Dan", "short"));
  ASSERT_EQ(core->queued().size(), 2u);
  EXPECT_TRUE(ShowedStatus("1 queued message(s) are too long to be sent; edit or delete them"));
  Tick("Bob");

  // "\x9c" becomes "oe" in the saved text: one byte more than the record holds.
  core->SendLater(longest.substr(1) + "\x9c", Answer(TimeButton::Ok));
  EXPECT_EQ(core->queued().size(), 2u);
  // One byte too many disappears in whole KiB, so both figures read 1024.
  EXPECT_TRUE(ShowedStatus("Your message is too long to be sent (1024 KiB, at most 1024 KiB)"));
  EXPECT_TRUE(entryTexts.empty());  // the text stays for shortening
  EXPECT_TRUE(history.empty());

  core->SendLater(longest, Answer(TimeButton::Ok));
  ASSERT_EQ(core->queued().size(), 3u);
  // Editing follows the same limit as creating: one character more is refused and the old text
  // stays.
  core->EditQueuedMessage(QueuedRef(2), longest + "y");
  EXPECT_EQ(core->queued()[2].text, longest);
  // Dan's name is as long as Bob's, so the same longest text applies, and the two bytes of "oe" go
  // over it.
  core->EditQueuedMessage(QueuedRef(1), "\x9c" + longest);
  EXPECT_EQ(core->queued()[1].text, "short");

  // Bob's entry is due at 10:00:00. Advancing the timers does not move the wall clock, so it is
  // set by hand.
  host.localNow = {2026, 12, 16, 10, 0, 0};
  host.AdvanceSeconds(15 + 1);
  const auto sent = host.Sent("message");
  // Carol's entry is first in the list and due, yet it is passed over and does not hold up the two
  // behind it.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].fields[3], "Dan\x83");
  EXPECT_EQ(sent[1].fields[3], "Bob\x83");
  // The record as read is one byte shorter than the record as built, so this is exactly the limit.
  EXPECT_EQ(sent[1].raw.size() + 1, ClientCore::kMaxSentRecordBytes);
  ASSERT_EQ(core->queued().size(), 1u);
  EXPECT_EQ(core->queued()[0].name, "Carol");

  // Shortened, it goes with the next firing.
  core->EditQueuedMessage(QueuedRef(0), "shorter");
  host.AdvanceSeconds(15 + 1);
  ASSERT_EQ(host.Sent("message").size(), 3u);
  EXPECT_TRUE(core->queued().empty());
}

// ---- Timer3 -------------------------------------------------------------------------------

TEST_F(MessagesTest, TwoEntriesDueAtOneFiringEachFollowedByAPause) {
  // The wall clock stands at 09:05:03. The second entry is due at that very second and counts as
  // due; the third is one second later and does not.
  LogInWithPeople(Queued("2026/12/16 09:00:00", "Bob", "first") +
                  Queued("2026/12/16 09:05:03", "Carol", "second") +
                  Queued("2026/12/16 09:05:04", "Dan", "later"));
  host.AdvanceBy(std::chrono::milliseconds(15'000));
  auto sent = host.Sent("message");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].fields[1], "2026/12/16 09:00:00");
  EXPECT_EQ(sent[0].fields[2], "first");
  EXPECT_EQ(sent[0].fields[3], "Bob\x83");
  // A sent entry is marked and not removed at once, so the rows keep their places while the run
  // goes on.
  EXPECT_EQ(core->queued()[0].tag, "delete");
  EXPECT_TRUE(core->sendingQueued());

  // The pause is tested at its edge: nothing at 99 ms, the second entry at 100 ms.
  host.AdvanceBy(std::chrono::milliseconds(99));
  EXPECT_EQ(host.Sent("message").size(), 1u);
  host.AdvanceBy(std::chrono::milliseconds(1));
  sent = host.Sent("message");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].fields[3], "Carol\x83");
  EXPECT_EQ(core->queued().size(), 3u);  // both still there, marked, until the pause is over
  EXPECT_TRUE(host.Sent("savemessages").empty());

  // The run ends after the pause that follows the last entry; the marked ones are then removed
  // together and the list is saved once.
  host.AdvanceBy(std::chrono::milliseconds(100));
  EXPECT_FALSE(core->sendingQueued());
  ASSERT_EQ(core->queued().size(), 1u);
  EXPECT_EQ(core->queued()[0].text, "later");
  // Saved at once, so the sent ones do not come back with the next login.
  const MessageLists saved = LastSaved();
  ASSERT_EQ(saved.queued.size(), 1u);
  EXPECT_EQ(saved.queued[0].text, "later");

  host.localNow = {2026, 12, 16, 9, 5, 4};
  // From 15.2 s this reaches 30.2 s and passes the firing at 30 s. The extra second below lets the
  // last pause end, so the sent entry is removed.
  host.AdvanceSeconds(15);
  EXPECT_EQ(host.Sent("message").size(), 3u);
  host.AdvanceSeconds(1);
  EXPECT_TRUE(core->queued().empty());
}

TEST_F(MessagesTest, TwoHundredDueEntriesAreEachSentOnce) {
  std::string blob;
  for (int i = 0; i < 200; ++i)
    blob += Queued("2026/12/16 09:00:00", "Bob", "m" + std::to_string(i));
  LogInWithPeople(blob);
  host.AdvanceSeconds(15);  // the run starts; it lasts 20 s
  // Stops at 30.05 s, just after a second firing falls into the run. A second run beside the first
  // would send entries twice.
  host.AdvanceBy(std::chrono::milliseconds(15'050));
  // The firing at 30 s started nothing: still one entry per 100 ms since 15 s.
  EXPECT_TRUE(core->sendingQueued());
  // Sends at 15.0, 15.1 and so on up to 30.0 s make 150 steps plus the first one: 151.
  EXPECT_EQ(host.Sent("message").size(), 151u);
  host.AdvanceSeconds(30);
  const auto sent = host.Sent("message");
  ASSERT_EQ(sent.size(), 200u);
  // The order of the queue is kept, with no gaps and no repeats.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(sent[i].fields[2], "m" + std::to_string(i));
  EXPECT_TRUE(core->queued().empty());
  EXPECT_EQ(host.Sent("savemessages").size(), 1u);
}

TEST_F(MessagesTest, BothStoredTimeFormsAreRead) {
  // A time without seconds counts from the start of its minute: 09:05 is due at 09:05:03, while
  // 09:06 is not.
  LogInWithPeople(
      Queued("2026/12/16 09:05", "Bob", "edited") + Queued("2026/12/16 09:05:03", "Carol", "made") +
      Queued("2026/12/16 09:06", "Dan", "not yet") + Queued("someday", "Dan", "never due"));
  host.AdvanceSeconds(16);
  const auto sent = host.Sent("message");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].fields[2], "edited");
  EXPECT_EQ(sent[1].fields[2], "made");
  ASSERT_EQ(core->queued().size(), 2u);  // an unreadable time stays for the user to edit
}

TEST_F(MessagesTest, DueWhileDisconnectedWaitsForTheConnection) {
  LogInWithPeople(Queued("2026/12/16 09:00:00", "Bob", "waits"));
  PeerCloses();
  // Long enough for two firings, at 15 s and 30 s, so the entry is passed over twice without being
  // marked or lost.
  host.AdvanceSeconds(31);
  EXPECT_TRUE(host.Sent("message").empty());
  ASSERT_EQ(core->queued().size(), 1u);
  EXPECT_EQ(core->queued()[0].tag, "message");
  const auto all = Statuses();
  // Waiting for a connection must not bring up a warning at each firing.
  EXPECT_TRUE(std::none_of(all.begin(), all.end(),
                           [](const std::string& s) { return s.rfind("Warning!", 0) == 0; }));

  core->ConnectNow();
  Connects();
  // The messages part is empty here, yet the waiting entry survives: at a reconnection the
  // client's own queue is kept and not replaced by the saved one.
  Bytes(Rec("identify") + Rec("accepted", std::string(kNoPersonal) + "\xa4\xa4True", "Alice"));
  host.AdvanceSeconds(15);
  const auto sent = host.Sent("message");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].fields[2], "waits");
  host.AdvanceSeconds(1);
  EXPECT_TRUE(core->queued().empty());
}

TEST_F(MessagesTest, ConnectionLostMidRunKeepsTheRest) {
  LogInWithPeople(Queued("2026/12/16 09:00:00", "Bob", "one") +
                  Queued("2026/12/16 09:00:00", "Carol", "two"));
  host.AdvanceSeconds(15);
  // The first entry has been sent and its pause is still running; the second has not been tried.
  PeerCloses();
  host.AdvanceSeconds(1);
  // The run must end properly without a connection. Otherwise the flag would stay set, and entry
  // "one" would remain in the list although it was sent.
  EXPECT_FALSE(core->sendingQueued());
  ASSERT_EQ(core->queued().size(), 1u);  // the sent one left, the other waits
  EXPECT_EQ(core->queued()[0].text, "two");
  EXPECT_EQ(host.Sent("message").size(), 1u);
}

TEST_F(MessagesTest, RestoredEntryTaggedIamIsDroppedNotSent) {
  // The tag is compared without regard to case and stored in lower case, so "MESSAGE" is kept.
  // "iam" is a command of the login and "delete" is the mark of a sent entry; neither may come
  // back as something to send.
  LogInWithPeople(Queued("2026/12/16 09:00:00", "Bob", "x", "iam") +
                  Queued("2026/12/16 09:00:00", "Carol", "y", "MESSAGE") +
                  Queued("2026/12/16 09:00:00", "Dan", "z", "delete"));
  ASSERT_EQ(core->queued().size(), 1u);
  EXPECT_EQ(core->queued()[0].name, "Carol");
  EXPECT_EQ(core->queued()[0].tag, "message");
  EXPECT_TRUE(ShowedStatus("2 saved queued message(s) with an unknown kind were dropped"));
  host.AdvanceSeconds(16);
  EXPECT_EQ(host.Sent("iam").size(), 1u);  // only the answer to "identify"
  ASSERT_EQ(host.Sent("message").size(), 1u);
  EXPECT_EQ(host.Sent("message")[0].fields[0], "message");
}

// ---- the queued menu -----------------------------------------------------------------------

TEST_F(MessagesTest, EditTimeStoresMinutesAndSaves) {
  LogInWithPeople(Queued("2027/03/04 05:06:07", "Bob", "x"));
  // Cancel changes and saves nothing, but the request shows that the dialog starts from the
  // entry's own time.
  core->EditQueuedTime(QueuedRef(0), Answer(TimeButton::Cancel));
  ASSERT_EQ(timeRequests.size(), 1u);
  EXPECT_TRUE(timeRequests[0].editingTime);
  EXPECT_EQ(timeRequests[0].shown, (LocalDateTime{2027, 3, 4, 5, 6, 7}));
  EXPECT_EQ(core->queued()[0].dateTime, "2027/03/04 05:06:07");
  EXPECT_TRUE(host.Sent("savemessages").empty());

  // Nobody ticked: Edit Time still takes OK.
  core->EditQueuedTime(QueuedRef(0), Answer(TimeButton::Ok, {2027, 8, 9, 10, 11, 12}));
  // The edited form ends with the minutes; the 12 seconds are dropped.
  EXPECT_EQ(core->queued()[0].dateTime, "2027/08/09 10:11");
  EXPECT_EQ(core->queued()[0].name, "Bob");
  EXPECT_EQ(LastSaved().queued, core->queued());

  // Send to me works here too, and changes the recipient along with the time.
  core->EditQueuedTime(QueuedRef(0), Answer(TimeButton::SendToMe, {2027, 8, 9, 10, 12, 0}));
  EXPECT_EQ(core->queued()[0].name, "Alice");
  // Read back from the form without seconds, the time has 0 seconds and not the 12 given before.
  EXPECT_EQ(timeRequests.back().shown, (LocalDateTime{2027, 8, 9, 10, 11, 0}));
}

TEST_F(MessagesTest, EditTimeOfAnEntrySentWhileTheDialogWasOpen) {
  LogInWithPeople(Queued("2026/12/16 09:00:00", "Bob", "x"));
  // The entry is sent and removed inside the dialog's call. The core has to look it up again after
  // the answer, as the row it started from may be gone or hold another entry.
  core->EditQueuedTime(QueuedRef(0), [this](const TimeRequest&) {
    host.AdvanceSeconds(16);  // Timer3 runs while the dialog is open
    return TimeAnswer{TimeButton::Ok, {2030, 1, 1, 0, 0, 0}};
  });
  EXPECT_TRUE(core->queued().empty());
  EXPECT_EQ(host.Sent("message").size(), 1u);
  EXPECT_TRUE(ShowedStatus("The queued message was sent or deleted meanwhile and was not changed"));
}

TEST_F(MessagesTest, EditMessage) {
  LogInWithPeople(Queued("2030/01/01 00:00:00", "Bob", "old"));
  // This exact text is how a cancelled edit is reported, so it is never stored as a message.
  core->EditQueuedMessage(QueuedRef(0), "*cancelled*");
  EXPECT_EQ(core->queued()[0].text, "old");
  EXPECT_TRUE(host.Sent("savemessages").empty());
  // \x90 ends an entry in the blob and is replaced before storing, or the saved list would split
  // at this point.
  core->EditQueuedMessage(QueuedRef(0), "new\x90text");
  EXPECT_EQ(core->queued()[0].text, "new?text");
  EXPECT_EQ(LastSaved().queued, core->queued());
  // An edit may empty the text, although Send Later refuses an empty one.
  core->EditQueuedMessage(QueuedRef(0), "");
  EXPECT_EQ(core->queued()[0].text, "");
  // Two edits changed the entry; the cancelled one saved nothing.
  EXPECT_EQ(host.Sent("savemessages").size(), 2u);
}

TEST_F(MessagesTest, DisplayAndStaleReferences) {
  LogInWithPeople(Queued("2030/01/01 00:00", "Bob", "one") +
                  Queued("2030/01/02 00:00", "Carol", "two"));
  // Taken while "two" is in row 1 and used again after the rows have moved.
  EntryRef second = QueuedRef(1);
  core->DisplayQueuedMessage(second);
  EXPECT_EQ(bannerTexts.back(), "Scheduled to be sent at 2030/01/02 00:00 to Carol; two");
  core->DeleteQueuedMessage(QueuedRef(0));
  // The windows still showed "two" in the second row: it is found where it is now.
  core->DisplayQueuedMessage(second);
  // The second banner proves that the entry was found in row 0 by its content, not by its old row
  // number.
  EXPECT_EQ(bannerTexts.size(), 2u);
  core->DeleteQueuedMessage(second);
  EXPECT_TRUE(core->queued().empty());
  core->DeleteQueuedMessage(second);  // gone: nothing
  core->DisplayQueuedMessage(second);
  EXPECT_EQ(bannerTexts.size(), 2u);
  // The two real deletions were saved; the request for an entry already gone was not.
  EXPECT_EQ(host.Sent("savemessages").size(), 2u);
}

// Deleting saves at once: neither a reconnection nor the next login brings it back.
TEST_F(MessagesTest, DeletedQueuedEntryDoesNotComeBack) {
  const std::string blob =
      Queued("2030/01/01 00:00:00", "Bob", "keep") + Queued("2030/01/01 00:00:00", "Carol", "drop");
  LogInWithPeople(blob);
  core->DeleteQueuedMessage(QueuedRef(1));
  const std::string saved = host.Sent("savemessages").back().fields[2];
  // What is saved is exactly the blob of the remaining entry, in the same form the tests build by
  // hand.
  EXPECT_EQ(saved, Queued("2030/01/01 00:00:00", "Bob", "keep"));

  PeerCloses();
  core->ConnectNow();
  Connects();
  // The Doriradu answers with the old blob that still holds "drop". The client has its own queue
  // from before the break and keeps to that.
  Bytes(Rec("identify") +
        Rec("accepted", std::string(kNoPersonal) + "\xa4" + blob + "\xa4True", "Alice"));
  ASSERT_EQ(core->queued().size(), 1u);
  EXPECT_EQ(core->queued()[0].text, "keep");

  FakeClientHost other;
  // A new client has no queue of its own and takes the saved blob, so here the save itself is
  // tested.
  const std::unique_ptr<ClientCore> second = LogInElsewhere(other, saved);
  const ClientCore& next = *second;
  ASSERT_EQ(next.queued().size(), 1u);
  EXPECT_EQ(next.queued()[0].text, "keep");
}

// ---- the inbox menu -------------------------------------------------------------------------

TEST_F(MessagesTest, ReplyRefusalsChangeNoMarks) {
  LogInWithPeople("", kPersonalCarol);
  Bytes(Rec("message", "Tovalo2 Doriradu", "notice", "2026/12/16 09:00:00"));
  Bytes(Rec("message", "Alice", "mine", "2026/12/16 09:00:01"));
  Bytes(Rec("message", "Bob", "hi", "2026/12/16 09:00:02"));
  Bytes(Rec("message", "Carol", "yo", "2026/12/16 09:00:03"));
  Tick("Dan");
  Tick("Carol", true, true);
  // The login may already have shown the full list, so later checks count from here.
  const int fullBefore = fullShows;

  // The first message bears the Doriradu's name and the second the user's own. Both are refused
  // before marks or the entry box are touched.
  core->ReplyToMessage(Inbox(0));
  core->ReplyToMessage(Inbox(1));
  EXPECT_TRUE(ShowedStatus("Reply to Doriradu not allowed"));
  EXPECT_TRUE(ShowedStatus("Reply to self is not allowed"));
  EXPECT_EQ(Ticked(), std::vector<std::string>{"Dan"});
  EXPECT_EQ(Ticked(true), std::vector<std::string>{"Carol"});
  EXPECT_TRUE(entryTexts.empty());

  // Bob is not in the personal list: the full list comes to the front with only him ticked.
  core->ReplyToMessage(Inbox(2));
  EXPECT_EQ(Ticked(), std::vector<std::string>{"Bob"});
  EXPECT_TRUE(Ticked(true).empty());
  EXPECT_EQ(fullShows, fullBefore + 1);
  EXPECT_EQ(entryTexts, std::vector<std::string>{""});
  EXPECT_EQ(selectAlls, 1);

  // Carol is: ticked in both lists, no switch.
  core->ReplyToMessage(Inbox(3));
  EXPECT_EQ(Ticked(), std::vector<std::string>{"Carol"});
  EXPECT_EQ(Ticked(true), std::vector<std::string>{"Carol"});
  EXPECT_EQ(fullShows, fullBefore + 1);
  EXPECT_EQ(selectAlls, 2);
}

TEST_F(MessagesTest, ForwardAndForwardToAll) {
  LogInWithPeople();
  Bytes(Rec("message", "Carol", "pass it on", "2026/12/16 09:00:00"));
  Tick("Carol");
  Tick("Dan");
  // The sender's mark is taken off, as Carol knows the text already; Dan's mark stays.
  core->ForwardMessage(Inbox(0), false);
  EXPECT_EQ(Ticked(), std::vector<std::string>{"Dan"});
  EXPECT_EQ(entryTexts, std::vector<std::string>{"pass it on"});
  EXPECT_EQ(selectAlls, 1);
  EXPECT_TRUE(host.Sent("message").empty());  // sending is left to the user

  Tick("Carol");
  // Forwarding to all adds the connected people to the marks already set. Dan is not connected and
  // is in the result because he was ticked before.
  core->ForwardMessage(Inbox(0), true);
  EXPECT_EQ(Ticked(), (std::vector<std::string>{"Bob", "Dan"}));  // connected, minus Carol
  EXPECT_EQ(selectAlls, 2);
}

TEST_F(MessagesTest, DisplayDeleteAndDeleteAll) {
  for (bool inKeep : {false, true}) {
    SCOPED_TRACE(inKeep);
    // Both passes share one fixture, so the records of the first must go or the counts below would
    // include them.
    host.sent.clear();
    // The old core is removed before the switch changes, so that the next login works with a core
    // made from the new setting.
    core.reset();
    config.switches.inKeep = inKeep;
    LogInWithPeople();
    Bytes(Rec("message", "Bob", "one", "2026/12/16 09:00:00"));
    Bytes(Rec("message", "Carol", "two\x90\x8f", "2026/12/16 09:00:01"));
    Bytes(Rec("message", "Dan", "three", "2026/12/16 09:00:02"));
    core->DisplayInboxMessage(Inbox(1));
    EXPECT_EQ(bannerTexts.back(), "At 2026/12/16 09:00:01 from Carol; two\x90\x8f");

    core->DeleteInboxMessage(Inbox(0));
    ASSERT_EQ(core->inbox().size(), 2u);
    EXPECT_EQ(core->inbox()[0].name, "Carol");
    if (inKeep) {
      const MessageLists saved = LastSaved();
      ASSERT_EQ(saved.inbox.size(), 2u);  // the marks in Carol's text shift nothing
      EXPECT_EQ(saved.inbox[0].text, "two??");
      EXPECT_EQ(saved.inbox[1].text, "three");
    } else {
      // Without the switch the inbox is not part of what is kept, so deleting from it sends
      // nothing.
      EXPECT_TRUE(host.Sent("savemessages").empty());
    }
    core->DeleteAllInbox();
    EXPECT_TRUE(core->inbox().empty());
    // With the switch on there are two saves, one for the single deletion and one for deleting the
    // rest.
    EXPECT_EQ(host.Sent("savemessages").size(), inKeep ? 2u : 0u);
  }
}

}  // namespace
}  // namespace tovalo::client::testing
