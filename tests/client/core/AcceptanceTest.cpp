/*
 * Feeds accepted records to the client core and checks what it restores, what it keeps of its own
 * and what it sends back. LogIn, or Connects followed by Bytes, takes the core to acceptance; the
 * checks then read its state and lists, the counters of the fixture and the records held by the
 * fake host. The reconnection tests need a fixed order: PeerCloses, the change, ConnectNow,
 * Connects, identify, accepted. A change made after the acceptance would not test which copy wins.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ClientCoreFixture.h"
#include "common/wire/ClientMessages.h"

namespace tovalo::client::testing {
namespace {

using AcceptanceTest = ClientCoreTest;

// Two entries, each ended by \x90, with five fields each ended by \x8f: time, name, text, tag and
// list. QUEUED puts Bob's entry in the queue, SAVED puts Carol's, whose tag is empty, in the
// inbox. The literal is broken after an escape because a hex escape takes in all hex digits that
// follow: the B of "Bob" would become part of it.
const char kQueuedBlob[] =
    "2027/01/02 10:00:00\x8f"
    "Bob\x8f"
    "later\x8f"
    "message\x8fQUEUED\x8f\x90"
    "2026/01/01 09:00:00\x8f"
    "Carol\x8f"
    "kept\x8f\x8fSAVED\x8f\x90";

TEST_F(AcceptanceTest, FullBlobsRestored) {
  // The settings piece: names each ended by \x83, the list closed by \x86, then back colour, text
  // colour, banner beep and speed, each ended by \x86.
  LogIn(
      "Bob\x83"
      "Phone1\x83\x86"
      "255\x86"
      "65280\x86"
      "False\x86"
      "30\x86",
      kQueuedBlob, false, "Alice Smith");
  const ClientState& s = core->state();
  EXPECT_EQ(s.acceptedName, "Alice Smith");
  // This flag comes from the third argument of LogIn and is separate from the banner's own beep,
  // which is the "False" among the settings.
  EXPECT_FALSE(s.globalBeep);
  EXPECT_EQ(s.banner.backColour, 255u);
  EXPECT_EQ(s.banner.textColour, 65280u);
  EXPECT_FALSE(s.banner.beepOn);
  EXPECT_EQ(s.banner.speed, 30);
  ASSERT_EQ(core->queued().size(), 1u);
  EXPECT_EQ(core->queued()[0].text, "later");
  // The blob's two entries are divided between the lists: one queued, one in the inbox.
  ASSERT_EQ(core->inbox().size(), 1u);
  EXPECT_EQ(core->inbox()[0].name, "Carol");
  ASSERT_EQ(core->personalList().size(), 2u);
  EXPECT_EQ(OwnColour("Bob"), Presence::NotConnected);
  EXPECT_EQ(captions.back(), "Tovalo2 - Alice Smith");
  EXPECT_EQ(shows, 1);
  // A restored personal list that is not empty is brought up once; with an empty one the next test
  // expects no such call.
  EXPECT_EQ(personalShows, 1);
  ASSERT_FALSE(host.statusTexts.empty());
  EXPECT_EQ(host.statusTexts.back(),
            (std::pair<std::string, bool>{"Connected to Tovalo2 Doriradu DORIRADU1", true}));
}

TEST_F(AcceptanceTest, EmptyBlobsGiveDefaults) {
  LogIn("", "", true);
  const ClientState& s = core->state();
  EXPECT_TRUE(s.globalBeep);
  // With no settings piece the banner keeps its built-in values instead of zeros.
  EXPECT_EQ(s.banner.backColour, 12845056u);
  EXPECT_EQ(s.banner.speed, 100);
  EXPECT_TRUE(core->personalList().empty());
  EXPECT_TRUE(core->queued().empty());
  EXPECT_EQ(personalShows, 0);  // the full list stays in front
}

TEST_F(AcceptanceTest, BrokenPiecesRestoreWhatTheyCan) {
  StartCore();
  Connects();
  struct Case {
    std::string field1;
    std::size_t queued;
    bool globalBeep;
  };
  // The field is settings, messages and global beep, parted by \xa4. A missing piece leaves its
  // default, and a bad one does not spoil the others: "garbage" before the blob still gives one
  // queued entry. The last row has three marks before "False", one more than a complete field, and
  // the flag is still found.
  const Case cases[] = {
      {"", 0, true},         // no pieces at all
      {"Bob\x83", 0, true},  // settings only
      {std::string("\x86"
                   "1\x86\xa4") +
           kQueuedBlob,
       1, true},  // no beep piece
      {std::string("garbage\xa4") + kQueuedBlob +
           "\xa4"
           "False",
       1, false},
      {"\xa4\xa4\xa4"
       "False",
       0, false},
  };
  for (const Case& c : cases) {
    // A new core for each row, so lists and flags of the row before cannot pass for restored ones.
    // It must have its events set before it connects.
    core = std::make_unique<ClientCore>(host, config);
    core->setEvents(this);
    Connects();
    // Sent without an identify record before it; the core accepts all the same.
    Bytes(Rec("accepted", c.field1, "Alice"));
    EXPECT_TRUE(core->state().accepted);
    EXPECT_EQ(core->queued().size(), c.queued) << c.field1;
    EXPECT_EQ(core->state().globalBeep, c.globalBeep) << c.field1;
    // The speed stays within its limit even when the settings piece cannot be read.
    EXPECT_LE(core->state().banner.speed, 200);
  }
}

TEST_F(AcceptanceTest, HideKeepsTheWindowHiddenUnlessThereIsNoTray) {
  // Set before LogIn, because the core is given the configuration when it is built.
  config.switches.hide = true;
  LogIn();
  EXPECT_EQ(shows, 0);
  core.reset();
  config.trayAvailable = false;
  core.reset();
  StartCore();
  LogIn();
  // shows counts over both cores and was 0 after the first, so this one comes from the second,
  // with hide still set.
  EXPECT_EQ(shows, 1);
}

TEST_F(AcceptanceTest, ReconnectionKeepsLocalListsAndSavesThem) {
  LogIn("", kQueuedBlob);
  PeerCloses();
  // Send Later while disconnected.
  core->AddQueued(MessageEntry{"2027/05/05 08:00:00", "Dan", "while away", ""});
  core->SaveMessages();  // cannot reach the Doriradu: warning only
  EXPECT_TRUE(host.Sent("savemessages").empty());
  core->ConnectNow();
  Connects();
  Bytes(Rec("identify"));
  Bytes(Rec("accepted", std::string("\xa4") + kQueuedBlob + "\xa4True", "Alice"));
  // The Doriradu sends "later" again, but it is already in the local queue and is not doubled: one
  // known entry and one new one make 2, not 3.
  ASSERT_EQ(core->queued().size(), 2u);
  EXPECT_EQ(core->queued()[1].text, "while away");
  // The entry was added with an empty tag; the queue has filled it in.
  EXPECT_EQ(core->queued()[1].tag, "message");
  const auto saves = host.Sent("savemessages");
  // The save tried while disconnected was not held back for later, so only the one after the
  // acceptance is sent.
  ASSERT_EQ(saves.size(), 1u);
  // The record carries the login name in lower case, not the accepted name "Alice".
  EXPECT_EQ(saves[0].fields[1], "alice");
  EXPECT_NE(saves[0].fields[2].find("while away"), std::string::npos);
  EXPECT_EQ(saves[0].fields[2].find("kept"), std::string::npos);  // inbox only with -inkeep
}

TEST_F(AcceptanceTest, InboxSavedWithInKeep) {
  config.switches.inKeep = true;
  LogIn("", kQueuedBlob);
  core->SaveMessages();
  const auto saves = host.Sent("savemessages");
  ASSERT_EQ(saves.size(), 1u);
  // What was restored is written back byte for byte: queued entries first, then the inbox, with
  // Carol's empty tag still empty.
  EXPECT_EQ(saves[0].fields[2], kQueuedBlob);
}

TEST_F(AcceptanceTest, NothingSavedBeforeTheFirstAcceptance) {
  StartCore();
  Connects();
  // The core is connected but has no lists from the Doriradu yet, so leaving now sends none and
  // still raises the exit once.
  core->ExitClient();
  EXPECT_TRUE(host.Sent("savemessages").empty());
  EXPECT_EQ(exits, 1);
}

TEST_F(AcceptanceTest, OversizedBlobNotSent) {
  LogIn();
  // The texts alone come to 6000 times 100, or 600,000 bytes, before times, names and separators;
  // that is over the limit, so SaveMessages reports it and sends nothing.
  for (int i = 0; i < 6000; ++i)
    core->AddQueued(MessageEntry{"2027/01/01 00:00:00", "Bob", std::string(100, 'x'), ""});
  StatusDone();
  core->SaveMessages();
  EXPECT_TRUE(host.Sent("savemessages").empty());
  EXPECT_NE(host.statusTexts.back().first.find("too large"), std::string::npos);
}

TEST_F(AcceptanceTest, SaveSettingsSendsThePersonalListAndOptions) {
  // The values differ from the defaults, such as speed 7 instead of 100, so a save that ignored
  // the restored settings would not match below.
  LogIn(
      "Bob\x83\x86"
      "1\x86"
      "2\x86"
      "True\x86"
      "7\x86");
  core->SaveSettings();
  const auto saves = host.Sent("savesettings");
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].fields[2],
            "Bob\x83\x86"
            "1\x86"
            "2\x86"
            "True\x86"
            "7\x86");
}

// One rule for every list: what the user changed while disconnected wins over the
// Doriradu's older copy at the next acceptance and is saved right after it.
TEST_F(AcceptanceTest, WhatChangedWhileDisconnectedWinsAndIsSavedAfterAcceptance) {
  const std::string settings =
      "Bob\x83\x86"
      "1\x86"
      "2\x86"
      "True\x86"
      "100\x86";
  // check is given the core after the reconnection and the blob of the last save of the kind named
  // in saved. With an empty saved that is the message save.
  struct Case {
    const char* name;
    std::function<void(ClientCore&)> change;  // made while disconnected
    const char* saved;                        // "savesettings", "savemessages" or none
    std::function<void(const ClientCore&, const std::string& blob)> check;
  };
  const std::vector<Case> cases = {
      {"personal list add", [](ClientCore& c) { c.AddPersonal("Carol"); }, "savesettings",
       [](const ClientCore& c, const std::string& blob) {
         EXPECT_TRUE(c.personalList().Contains("Carol"));
         EXPECT_TRUE(c.personalList().Contains("Bob"));
         // Ten bytes hold both names with their end marks: 3 + 1 for Bob and 5 + 1 for Carol. The
         // new name goes after the restored one.
         EXPECT_EQ(blob.substr(0, 10),
                   "Bob\x83"
                   "Carol\x83");
       }},
      {"personal list remove", [](ClientCore& c) { c.RemovePersonal("Bob"); }, "savesettings",
       [](const ClientCore& c, const std::string& blob) {
         EXPECT_TRUE(c.personalList().empty());
         // An emptied list leaves only its closing mark at the start of the blob.
         EXPECT_EQ(blob.substr(0, 1), "\x86");
       }},
      {"Apply",
       [](ClientCore& c) {
         // Starts from the options in force and changes two of them, so text colour 2 and beep
         // "True" must come back unchanged in the blob.
         BannerOptions options = c.state().banner;
         options.backColour = 255;
         options.speed = 40;
         c.ApplyBannerOptions(options);
       },
       "savesettings",
       [](const ClientCore& c, const std::string& blob) {
         EXPECT_EQ(c.state().banner.backColour, 255u);
         EXPECT_EQ(c.state().banner.speed, 40);
         EXPECT_EQ(c.personalList().size(), 1u);  // the list was not changed: as it was
         EXPECT_EQ(blob,
                   "Bob\x83\x86"
                   "255\x86"
                   "2\x86"
                   "True\x86"
                   "40\x86");
       }},
      {"Send Later",
       [](ClientCore& c) {
         // The callback stands for the time dialog and answers "Send to me" at once, so the
         // message is queued without a connection.
         c.SendLater("water the plants", [](const TimeRequest&) {
           return TimeAnswer{TimeButton::SendToMe, {2030, 1, 2, 3, 4, 5}};
         });
       },
       "savemessages",
       [](const ClientCore& c, const std::string& blob) {
         ASSERT_EQ(c.queued().size(), 2u);
         EXPECT_EQ(c.queued()[1].text, "water the plants");
         EXPECT_NE(blob.find("water the plants"), std::string::npos);
       }},
      {"delete queued",
       [](ClientCore& c) {
         // The reference holds the position and a copy of the entry.
         c.DeleteQueuedMessage(EntryRef{0, c.queued()[0]});
       },
       "savemessages",
       [](const ClientCore& c, const std::string& blob) {
         // The acceptance brings "later" once more, so an empty queue shows that the deletion wins
         // over the Doriradu's copy.
         EXPECT_TRUE(c.queued().empty());
         EXPECT_EQ(blob.find("later"), std::string::npos);
       }},
      // Nothing changed here: the Doriradu's copy (changed on another workstation) is taken.
      {"nothing", [](ClientCore&) {}, "",
       [](const ClientCore& c, const std::string&) {
         EXPECT_TRUE(c.personalList().Contains("Dave"));
         EXPECT_FALSE(c.personalList().Contains("Bob"));
         EXPECT_EQ(c.state().banner.speed, 100);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The core was built on host, so it goes before host is replaced; the fresh host then starts
    // with no records from the row before.
    core.reset();
    host = FakeClientHost{};
    LogIn(settings, kQueuedBlob);
    Bytes(wire::BuildUserList({"Bob"}, {"Alice", "Bob", "Carol", "Dave"}, {}));
    PeerCloses();
    c.change(*core);
    // Counted after the change, so the differences below are what the reconnection itself sends.
    const std::size_t settingsBefore = host.Sent("savesettings").size();
    const std::size_t messagesBefore = host.Sent("savemessages").size();
    core->ConnectNow();
    Connects();
    Bytes(Rec("identify"));
    // The Doriradu's copy: older, or changed elsewhere ("Dave" instead of "Bob").
    const std::string older = std::string(c.saved[0] ? "Bob\x83" : "Dave\x83") + settings.substr(4);
    // An empty saved has the terminating null as its first character, which selects "Dave".
    // substr(4) has dropped "Bob" and its mark, 3 + 1 bytes, so the rest of the settings is the
    // same in both copies.
    Bytes(Rec("accepted", older + "\xa4" + kQueuedBlob + "\xa4True", "Alice"));
    const auto settingsSaves = host.Sent("savesettings");
    const auto messageSaves = host.Sent("savemessages");
    const std::string which = c.saved;
    EXPECT_EQ(settingsSaves.size(), settingsBefore + (which == "savesettings" ? 1 : 0));
    // The message lists are kept across a reconnection and always go back after it.
    EXPECT_EQ(messageSaves.size(), messagesBefore + 1);
    const auto& saves = which == "savesettings" ? settingsSaves : messageSaves;
    c.check(*core, saves.empty() ? std::string() : saves.back().fields[2]);
  }
}

// Send Later with "Send to me" before the first acceptance: queued to the login name, kept
// when the Doriradu's lists arrive, and saved with them.
TEST_F(AcceptanceTest, QueuedBeforeTheFirstAcceptanceIsKept) {
  StartCore();
  Connects();
  core->SendLater("early", [](const TimeRequest&) {
    return TimeAnswer{TimeButton::SendToMe, {2030, 1, 2, 3, 4, 5}};
  });
  ASSERT_EQ(core->queued().size(), 1u);
  // No accepted name exists yet, so the message is addressed to the login name.
  EXPECT_EQ(core->queued()[0].name, "alice");
  EXPECT_TRUE(host.Sent("savemessages").empty());
  Bytes(Rec("identify"));
  Bytes(Rec("accepted", std::string("\xa4") + kQueuedBlob + "\xa4True", "Alice"));
  ASSERT_EQ(core->queued().size(), 2u);
  // The Doriradu's entries come first and the local one is put after them.
  EXPECT_EQ(core->queued()[0].text, "later");
  EXPECT_EQ(core->queued()[1].text, "early");
  const auto saves = host.Sent("savemessages");
  // One save carries the merged queue; the attempt to queue before the acceptance had sent
  // nothing.
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_NE(saves[0].fields[2].find("early"), std::string::npos);
  EXPECT_NE(saves[0].fields[2].find("later"), std::string::npos);
}

}  // namespace
}  // namespace tovalo::client::testing
