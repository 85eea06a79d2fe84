// Choosing recipients, Send, the message entry's completion and the personal list, over the
// fake connection and clock.
#include <gtest/gtest.h>

#include <map>

#include "ClientCoreFixture.h"
#include "client/core/EntryCompletion.h"
#include "client/core/PeopleOrder.h"
#include "common/wire/ClientMessages.h"

namespace tovalo::client::testing {
namespace {

// Personal list: Bob (connected), Carol (not connected), Ghost (not a user), Van (a phone).
// Full list: Bob, Carol, Dave, Van.
constexpr std::string_view kSettings =
    "Bob\x83"
    "Carol\x83"
    "Ghost\x83"
    "Van\x83\x86"
    "255\x86"
    "0\x86"
    "False\x86"
    "50\x86";

using Marks = std::map<std::string, bool>;

class ComposeTest : public ClientCoreTest {
 protected:
  void OnBannerOptionsChanged() override { ++optionChanges; }

  void LogInWithLists(std::string_view settings = kSettings) {
    LogIn(settings);
    Bytes(wire::BuildUserList({"Bob"}, {"Alice", "Bob", "Carol", "Dave"}, {"Van"}));
  }
  Marks FullMarks() const { return MarksOf(core->fullList()); }
  Marks OwnMarks() const { return MarksOf(core->personalList()); }
  static Marks MarksOf(const RecipientList& list) {
    Marks marks;
    for (const Recipient& r : list.entries()) marks[r.name] = r.checked;
    return marks;
  }
  // Every status text, the waiting ones included, in the order they were shown.
  std::vector<std::string> StatusTexts() {
    while (core->statusLine().busy()) StatusDone();
    std::vector<std::string> texts;
    for (const auto& [text, colour] : host.statusTexts) texts.push_back(text);
    return texts;
  }
  std::vector<std::string> StatusTextsAfter(std::size_t from) {
    std::vector<std::string> all = StatusTexts();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
  }

  int optionChanges = 0;
};

// ---- "All" and "None" ----------------------------------------------------------------------

TEST_F(ComposeTest, AllAlternatesInTheFullList) {
  LogInWithLists();
  core->SetCurrentList(false);
  const Marks connectedFull{{"Bob", true}, {"Carol", false}, {"Dave", false}, {"Van", false}};
  const Marks connectedOwn{{"Bob", true}, {"Carol", false}, {"Ghost", false}, {"Van", false}};

  core->PressAll();
  EXPECT_TRUE(core->AllToggle());
  EXPECT_EQ(FullMarks(), connectedFull);
  EXPECT_EQ(OwnMarks(), connectedOwn);

  core->PressAll();  // everyone listed but the phones, in both lists
  EXPECT_FALSE(core->AllToggle());
  EXPECT_EQ(FullMarks(), (Marks{{"Bob", true}, {"Carol", true}, {"Dave", true}, {"Van", false}}));
  EXPECT_EQ(OwnMarks(), (Marks{{"Bob", true}, {"Carol", true}, {"Ghost", true}, {"Van", false}}));

  core->PressAll();
  EXPECT_EQ(FullMarks(), connectedFull);
  EXPECT_EQ(OwnMarks(), connectedOwn);
}

TEST_F(ComposeTest, AllAlternatesInThePersonalList) {
  LogInWithLists();
  EXPECT_TRUE(core->state().personalCurrent);  // a personal list came back
  core->SetChecked(false, "Dave", true);
  core->SetChecked(false, "Van", true);
  core->SetChecked(true, "Van", true);

  // The personal people who are connected, marked alike in the full list; Dave, not in the
  // personal list, keeps his mark; Ghost has no partner to mark.
  core->PressAll();
  EXPECT_EQ(OwnMarks(), (Marks{{"Bob", true}, {"Carol", false}, {"Ghost", false}, {"Van", false}}));
  EXPECT_EQ(FullMarks(), (Marks{{"Bob", true}, {"Carol", false}, {"Dave", true}, {"Van", false}}));

  // The full list cleared, then every personal person but the phone, with the partners.
  core->SetChecked(true, "Van", true);
  core->PressAll();
  EXPECT_EQ(OwnMarks(), (Marks{{"Bob", true}, {"Carol", true}, {"Ghost", true}, {"Van", true}}));
  EXPECT_EQ(FullMarks(), (Marks{{"Bob", true}, {"Carol", true}, {"Dave", false}, {"Van", false}}));

  core->PressAll();  // the third press: as the first
  EXPECT_EQ(OwnMarks(), (Marks{{"Bob", true}, {"Carol", false}, {"Ghost", false}, {"Van", false}}));
  EXPECT_EQ(FullMarks(), (Marks{{"Bob", true}, {"Carol", false}, {"Dave", false}, {"Van", false}}));
}

TEST_F(ComposeTest, NoneClearsBothListsAndKeepsTheToggle) {
  LogInWithLists();
  core->PressAll();
  core->SetChecked(false, "Dave", true);
  core->PressNone();
  for (const auto& [name, checked] : FullMarks()) EXPECT_FALSE(checked) << name;
  for (const auto& [name, checked] : OwnMarks()) EXPECT_FALSE(checked) << name;
  EXPECT_TRUE(core->AllToggle());
}

// ---- Send -------------------------------------------------------------------------------

TEST_F(ComposeTest, SendWalksTheShownListInNameOrder) {
  LogIn();
  Bytes(wire::BuildUserList({"bob"}, {"alice", "bob", "Carol", "dave", "Eve"}, {"Van"}));
  for (const char* name : {"dave", "Van", "Carol", "bob"}) core->SetChecked(false, name, true);
  const std::size_t before = StatusTexts().size();

  core->Send("hello all");
  const auto sent = host.Sent("message");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].fields[1], "2026/12/16 09:05:03");
  EXPECT_EQ(sent[0].fields[2], "hello all");
  // One record for all; by name without regard to case, each name ended by 0x83.
  EXPECT_EQ(sent[0].fields[3],
            "bob\x83"
            "Carol\x83"
            "dave\x83"
            "Van\x83");
  // Only the people not connected get the notice: not bob (connected), not Van (a phone).
  EXPECT_EQ(
      StatusTextsAfter(before),
      (std::vector<std::string>{"The message to Carol will be delivered when he/she is connected",
                                "The message to dave will be delivered when he/she is connected"}));
  EXPECT_EQ(history, std::vector<std::string>{"hello all"});
  EXPECT_EQ(core->history(), history);
  ASSERT_FALSE(entryTexts.empty());
  EXPECT_EQ(entryTexts.back(), "");
  EXPECT_TRUE(core->fullList().Find("Carol")->checked);  // ready for the next message
}

TEST_F(ComposeTest, RefusedSendsSayWhyAndSendNothing) {
  LogInWithLists();
  core->SetCurrentList(false);
  const std::size_t before = StatusTexts().size();
  core->Send("");
  EXPECT_EQ(selectAlls, 1);
  core->Send("nobody ticked");
  EXPECT_EQ(selectAlls, 2);
  EXPECT_EQ(StatusTextsAfter(before),
            (std::vector<std::string>{"No message entered", "No recipients selected"}));
  EXPECT_TRUE(host.Sent("message").empty());
  EXPECT_TRUE(history.empty());
  EXPECT_TRUE(entryTexts.empty());  // the text stays for the user
}

TEST_F(ComposeTest, OnlyTheCurrentListsMarksCount) {
  LogInWithLists();
  core->SetChecked(false, "Dave", true);
  core->SetChecked(true, "Bob", true);
  core->SetCurrentList(true);
  core->Send("to the personal one");
  core->SetCurrentList(false);
  core->Send("to the full one");
  const auto sent = host.Sent("message");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].fields[3], "Bob\x83");
  EXPECT_EQ(sent[1].fields[3], "Dave\x83");
}

TEST_F(ComposeTest, TextEndingInFGetsASpace) {
  struct Case {
    std::string typed, sent;
  };
  const Case cases[] = {{"Stuff", "Stuff "}, {"OFF", "OFF "}, {"of ", "of "}, {"fa", "fa"}};
  LogInWithLists();
  core->SetChecked(true, "Bob", true);
  for (const Case& c : cases) {
    entryTexts.clear();
    core->Send(c.typed);
    EXPECT_EQ(host.sent.back().fields[2], c.sent) << c.typed;
    EXPECT_EQ(core->history().back(), c.sent) << c.typed;
    // The entry shows the space before it is emptied.
    const std::vector<std::string> shown =
        c.typed == c.sent ? std::vector<std::string>{""} : std::vector<std::string>{c.sent, ""};
    EXPECT_EQ(entryTexts, shown) << c.typed;
  }
}

TEST_F(ComposeTest, NotConnectedKeepsTheTextInTheEntry) {
  LogInWithLists();
  core->SetChecked(true, "Carol", true);
  host.state = SocketState::Closed;
  const std::size_t before = StatusTexts().size();
  core->Send("wait for me");
  EXPECT_TRUE(host.Sent("message").empty());
  EXPECT_EQ(StatusTextsAfter(before),
            std::vector<std::string>{"Warning! Socket not connected, state=0"});
  EXPECT_TRUE(entryTexts.empty());  // never emptied
  EXPECT_TRUE(history.empty());     // it was not sent
}

TEST_F(ComposeTest, AMessageTheDoriraduWouldRefuseStaysInTheEntry) {
  LogInWithLists();
  core->SetChecked(true, "Bob", true);
  // The record's size around the text: command, date and time, recipients, framing.
  const std::size_t frame =
      wire::BuildRecord("message", "2026/12/16 09:05:03", "", "Bob\x83").size();
  const std::string longest(ClientCore::kMaxSentRecordBytes - frame, 'x');
  core->Send(longest);
  ASSERT_EQ(host.Sent("message").size(), 1u);

  const std::size_t before = StatusTexts().size();
  entryTexts.clear();
  core->Send(longest + "y");
  EXPECT_EQ(host.Sent("message").size(), 1u);
  EXPECT_EQ(StatusTextsAfter(before),
            std::vector<std::string>{"Your message is too long to be sent (1024 KiB, at "
                                     "most 1024 KiB)"});
  EXPECT_TRUE(entryTexts.empty());
  EXPECT_EQ(core->history().size(), 1u);
}

TEST_F(ComposeTest, HistoryKeepsDuplicatesInOrder) {
  LogInWithLists();
  core->SetChecked(true, "Bob", true);
  core->Send("one");
  core->AppendHistory("queued");
  core->Send("one");
  EXPECT_EQ(core->history(), (std::vector<std::string>{"one", "queued", "one"}));
  EXPECT_EQ(history, core->history());
}

// ---- the personal list and SaveSettings -------------------------------------------------

TEST_F(ComposeTest, AddCopiesThePersonAndSavesTheSettings) {
  LogInWithLists();
  core->SetChecked(false, "Dave", true);
  EXPECT_FALSE(core->CanAddPersonal("bob"));  // already there, whatever the case
  EXPECT_FALSE(core->CanAddPersonal(""));
  EXPECT_TRUE(core->CanAddPersonal("Dave"));
  const std::size_t before = StatusTexts().size();
  const int changes = optionChanges;

  core->AddPersonal("Dave");
  const Recipient* dave = core->personalList().Find("Dave");
  ASSERT_NE(dave, nullptr);
  EXPECT_TRUE(dave->checked);
  EXPECT_EQ(dave->presence, Presence::NotConnected);
  EXPECT_EQ(StatusTextsAfter(before),
            std::vector<std::string>{"Dave has been added to your Personal List"});
  const auto saved = host.Sent("savesettings");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].fields[1], "alice");
  // In the order shown, with the options in force.
  EXPECT_EQ(saved[0].fields[2],
            "Bob\x83"
            "Carol\x83"
            "Dave\x83"
            "Ghost\x83"
            "Van\x83\x86"
            "255\x86"
            "0\x86"
            "False\x86"
            "50\x86");
  EXPECT_EQ(optionChanges, changes + 1);

  core->AddPersonal("Dave");  // twice: nothing more
  EXPECT_EQ(host.Sent("savesettings").size(), 1u);
}

TEST_F(ComposeTest, SavedSettingsComeBackAtTheNextLogin) {
  LogInWithLists();
  core->AddPersonal("Dave");
  core->RemovePersonal("Ghost");
  const std::string blob = host.Sent("savesettings").back().fields[2];

  // Another workstation, the same login name: the Doriradu returns what was saved.
  core.reset();
  host.sent.clear();
  LogIn(blob);
  std::vector<std::string> names;
  for (const Recipient* r : ShownOrder(core->personalList())) names.push_back(r->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Bob", "Carol", "Dave", "Van"}));
  EXPECT_EQ(core->state().banner.backColour, 255u);
  EXPECT_EQ(core->state().banner.speed, 50);
  EXPECT_FALSE(core->state().banner.beepOn);
  core->SaveSettings();
  EXPECT_EQ(host.Sent("savesettings").back().fields[2], blob);
}

TEST_F(ComposeTest, RemovingTheLastPersonSendsAnEmptyPersonalPart) {
  LogInWithLists(
      "Bob\x83\x86"
      "1\x86"
      "2\x86"
      "True\x86"
      "100\x86");
  const std::size_t before = StatusTexts().size();
  core->RemovePersonal("bob");
  EXPECT_TRUE(core->personalList().empty());
  EXPECT_TRUE(core->fullList().Contains("Bob"));  // the full list is not touched
  EXPECT_EQ(StatusTextsAfter(before),
            std::vector<std::string>{"Bob has been removed from your Personal List"});
  EXPECT_EQ(host.Sent("savesettings").back().fields[2],
            "\x86"
            "1\x86"
            "2\x86"
            "True\x86"
            "100\x86");
  core->RemovePersonal("Bob");  // gone already: nothing sent
  EXPECT_EQ(host.Sent("savesettings").size(), 1u);
}

TEST_F(ComposeTest, AnAddedPhoneStaysBlueAfterTheNextUserList) {
  LogInWithLists(
      "\x86"
      "1\x86"
      "2\x86"
      "True\x86"
      "100\x86");
  core->AddPersonal("Van");
  EXPECT_EQ(OwnColour("Van"), Presence::Mobile);
  EXPECT_TRUE(core->personalList().Find("Van")->mobile);
  Bytes(wire::BuildUserList({"Bob", "Van"}, {"Alice", "Bob", "Carol", "Dave"}, {"Van"}));
  EXPECT_EQ(OwnColour("Van"), Presence::Mobile);
  Bytes(wire::BuildUserList({"Bob"}, {"Alice", "Bob"}, {"Van"}));
  EXPECT_EQ(OwnColour("Van"), Presence::Mobile);
}

TEST_F(ComposeTest, SaveSettingsAppliesTheOptionsEvenWhenNothingIsSent) {
  StartCore();
  core->SaveSettings();  // before any acceptance: nothing to save, the options still apply
  EXPECT_EQ(optionChanges, 1);
  EXPECT_TRUE(host.sent.empty());
  LogInWithLists();
  host.state = SocketState::Closed;
  const int changes = optionChanges;
  core->SaveSettings();
  EXPECT_EQ(optionChanges, changes + 1);
  EXPECT_TRUE(host.Sent("savesettings").empty());
}

// ---- the message entry's completion ---------------------------------------------------

TEST(EntryCompletionTest, FirstHistoryEntryBeginningWithTheTextIgnoringCase) {
  const std::vector<std::string> history{"Lunch at noon?", "Hello there", "help me", "H\xC9LAS"};
  struct Case {
    std::string typed;
    std::size_t caret;
    std::optional<std::string> completed;
    std::size_t from;
  };
  const Case cases[] = {
      {"he", 2, "Hello there", 2},
      {"HELP", 4, "help me", 4},
      {"lunch at noon?", 14, "Lunch at noon?", 14},
      {"h\xE9", 2, "H\xC9LAS", 2},
      {"hex", 3, std::nullopt, 0},
      {"", 0, std::nullopt, 0},
      {"hel", 1, "Hello there", 1},  // the caret stays where it was
  };
  for (const Case& c : cases) {
    EntryCompletion completion;
    const std::optional<Completion> got = completion.TextChanged(c.typed, c.caret, history);
    ASSERT_EQ(got.has_value(), c.completed.has_value()) << c.typed;
    if (!got) continue;
    EXPECT_EQ(got->text, *c.completed) << c.typed;
    EXPECT_EQ(got->selectFrom, c.from) << c.typed;
  }
}

TEST(EntryCompletionTest, DeletingSuppressesTheNextCompletionOnly) {
  const std::vector<std::string> history{"Hello there"};
  EntryCompletion completion;
  ASSERT_TRUE(completion.TextChanged("hel", 3, history).has_value());
  // Backspace takes the selected rest away: the text that is left is not completed again.
  completion.DeletePressed(false);
  EXPECT_TRUE(completion.suppressingNext());
  EXPECT_FALSE(completion.TextChanged("hel", 3, history).has_value());
  EXPECT_FALSE(completion.suppressingNext());
  EXPECT_TRUE(completion.TextChanged("hell", 4, history).has_value());

  // In an empty entry the keys change nothing, so they set no flag.
  completion.DeletePressed(true);
  EXPECT_FALSE(completion.suppressingNext());
  // An emptied entry clears the flag.
  completion.DeletePressed(false);
  EXPECT_FALSE(completion.TextChanged("", 0, history).has_value());
  EXPECT_TRUE(completion.TextChanged("h", 1, history).has_value());
}

TEST(PeopleOrderTest, ByNameWithoutRegardToCaseThenByBytes) {
  RecipientList list;
  for (const char* name : {"dave", "Bob", "bob2", "Carol", "\xC9mile", "alice", "Zed"})
    list.Add(Recipient{name, false, false, Presence::NotConnected});
  std::vector<std::string> names;
  for (const Recipient* r : ShownOrder(list)) names.push_back(r->name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"alice", "Bob", "bob2", "Carol", "dave", "Zed", "\xC9mile"}));
  EXPECT_TRUE(ShownBefore("BOB", "bob"));
  EXPECT_FALSE(ShownBefore("bob", "BOB"));
}

}  // namespace
}  // namespace tovalo::client::testing
