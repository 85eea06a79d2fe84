// The login: Connect's checks, "password", the Doriradu's answers, the socket's errors and
// the end of the connection.
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "common/wire/Separators.h"

namespace tovalo::manager::testing {
namespace {

TEST_F(CoreFixture, ConnectOpensTheConnectionRemembersThePortAndSendsThePassword) {
  ASSERT_FALSE(core.Connect("doriradu.local", "6001", "s3cret").has_value());
  EXPECT_EQ(host.openedHost, "doriradu.local");
  EXPECT_EQ(host.openedPort, 6001);
  EXPECT_EQ(host.storedPort, "6001");
  EXPECT_TRUE(host.busy);
  EXPECT_EQ(host.status, kPleaseWait);
  EXPECT_TRUE(host.sent.empty());
  core.OnConnected("10.0.0.5", "ADMINPC");
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0], wire::BuildRecord("password", "s3cret", kPhrase, "ADMINPC"));
  EXPECT_EQ(core.peerAddress(), "10.0.0.5");
}

TEST_F(CoreFixture, ConnectRefusesWhatCannotBeAnAttempt) {
  struct Case {
    const char* name;
    const char* port;
  };
  for (const Case& c : {Case{"", "5127"}, Case{"host", ""}, Case{"host", "0"},
                        Case{"host", "65536"}, Case{"host", "12a"}, Case{"host", "99999999999"}}) {
    const auto refusal = core.Connect(c.name, c.port, "pw");
    ASSERT_TRUE(refusal.has_value()) << c.name << ":" << c.port;
    EXPECT_FALSE(refusal->empty());
  }
  EXPECT_EQ(host.opens, 0);
  EXPECT_EQ(core.phase(), Phase::LoggedOut);
  EXPECT_FALSE(core.Connect("host", "65535", "pw").has_value());
  EXPECT_TRUE(core.Connect("host", "5127", "pw").has_value()) << "an attempt is under way";
  EXPECT_EQ(host.opens, 1);
}

TEST_F(CoreFixture, AcceptedFillsAndDoneEnablesEditing) {
  ASSERT_FALSE(core.Connect("127.0.0.1", "5127", "pw"));
  core.OnConnected("127.0.0.1", "PC");
  core.OnBytes(wire::BuildManagerAccepted(SampleDump()));
  EXPECT_TRUE(host.tabPanel);
  EXPECT_FALSE(host.busy);
  EXPECT_FALSE(host.editing);
  EXPECT_EQ(core.directory().users().size(), 3u);
  EXPECT_EQ(core.directory().FindUser("demo1")->connected, "Yes");
  EXPECT_TRUE(core.settings().workstationLimiting);
  EXPECT_FALSE(core.changesPending());
  core.OnBytes(wire::BuildDone());
  EXPECT_TRUE(host.editing);
  EXPECT_EQ(host.status, "");
  EXPECT_EQ(core.phase(), Phase::Editing);
}

TEST_F(CoreFixture, RecordsSplitAnywhereAndAMultiMiBDumpAreRead) {
  wire::DirectoryDump dump = SampleDump();
  dump.users.clear();
  for (int i = 0; i < 80'000; ++i)
    dump.users.push_back({"user" + std::to_string(i), "Alias of user " + std::to_string(i), "No"});
  const std::string bytes = wire::BuildManagerAccepted(dump) + wire::BuildDone();
  ASSERT_GT(bytes.size(), 2u << 20);
  ASSERT_FALSE(core.Connect("127.0.0.1", "5127", "pw"));
  core.OnConnected("127.0.0.1", "PC");
  for (std::size_t at = 0; at < bytes.size(); at += 4093)
    core.OnBytes(std::string_view(bytes).substr(at, 4093));
  EXPECT_EQ(core.directory().users().size(), 80'000u);
  EXPECT_EQ(core.directory().users().back().alias, "Alias of user 79999");
  EXPECT_EQ(core.phase(), Phase::Editing);
}

TEST_F(CoreFixture, ShortRecordsAndUnknownWordsAreIgnored) {
  ASSERT_FALSE(core.Connect("127.0.0.1", "5127", "pw"));
  core.OnConnected("127.0.0.1", "PC");
  core.OnBytes(std::string("accepted\xDE") + wire::kRecordTerminator);
  core.OnBytes(std::string("\x9C"));
  core.OnBytes(wire::BuildRecord("hello", "x"));
  EXPECT_EQ(core.phase(), Phase::LoggingIn);
  EXPECT_TRUE(host.messages.empty());
  core.OnBytes(wire::BuildManagerAccepted(SampleDump()));
  EXPECT_EQ(core.phase(), Phase::Accepted);
}

TEST_F(CoreFixture, IncorrectPasswordShowsTheDoriradusTextsAndLeavesALoginPanel) {
  ASSERT_FALSE(core.Connect("127.0.0.1", "5127", "wrong"));
  core.OnConnected("127.0.0.1", "PC");
  core.OnBytes(wire::BuildIncorrectPassword());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(host.messages[0].title, "Incorrect Password");
  EXPECT_EQ(host.messages[0].text, "The password that you supplied was incorrect.");
  EXPECT_EQ(host.closes, 1);
  EXPECT_FALSE(host.busy);
  EXPECT_EQ(host.selected.back(), LoginBox::Password);
  EXPECT_EQ(host.ends, 0);
  EXPECT_EQ(host.storedPort, "5127");
  // The Manager's own close is not a lost connection; a second attempt may follow.
  core.OnClosedByPeer();
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_FALSE(core.Connect("127.0.0.1", "5127", "right"));
  EXPECT_EQ(host.opens, 2);
}

TEST_F(CoreFixture, SocketErrorsEndTheAttemptAndASecondConnectWorks) {
  ASSERT_FALSE(core.Connect("127.0.0.1", "5127", "pw"));
  core.OnSocketError(10061, "Connection refused");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Critical);
  EXPECT_EQ(host.messages[0].text, kNoDoriradu);
  EXPECT_EQ(host.selected.back(), LoginBox::Name);
  EXPECT_FALSE(host.busy);

  ASSERT_FALSE(core.Connect("no.such.host", "5127", "pw"));
  core.OnSocketError(11001, "Host not found");
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[1].text, "Error 11001\r\n\r\nHost not found");
  EXPECT_FALSE(host.busy);
  EXPECT_EQ(core.phase(), Phase::LoggedOut);

  ASSERT_FALSE(core.Connect("127.0.0.1", "5127", "pw"));
  core.OnConnected("127.0.0.1", "PC");
  core.OnBytes(wire::BuildManagerAccepted(SampleDump()));
  EXPECT_EQ(core.phase(), Phase::Accepted);
  EXPECT_EQ(host.ends, 0);
}

TEST_F(CoreFixture, ConnectionLostAfterLoginEndsTheProgram) {
  LogIn();
  core.OnClosedByPeer();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].title, "Connection Lost");
  EXPECT_EQ(host.messages[0].text, kConnectionLost);
  EXPECT_EQ(host.ends, 1);
  core.OnSocketError(10054, "reset");
  EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(CoreFixture, OptionsDumpIsAskedForAndHandedOn) {
  LogIn();
  core.RequestOptionsDump();
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0], wire::BuildRecord("optionsdump"));
  core.OnBytes(wire::BuildOptionsDump("[#General]\r\nPassword=\r\n"));
  ASSERT_EQ(host.dumps.size(), 1u);
  EXPECT_EQ(host.dumps[0], "[#General]\r\nPassword=\r\n");
}

TEST_F(CoreFixture, DisconnectSendsTheAliasAtOnceAndQueuesNothing) {
  LogIn();
  core.DisconnectUser("demo2");
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0], wire::BuildDisconnectUser("Bob"));
  EXPECT_TRUE(core.changeQueue().empty());
  EXPECT_FALSE(core.changesPending());
}

}  // namespace
}  // namespace tovalo::manager::testing
