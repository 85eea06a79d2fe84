// Real messages between real sockets through the real server: forwarding, receipts, the
// queued delivery at login and a saved blob coming back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DataFolder.h"
#include "DoriraduProcess.h"
#include "RawClient.h"
#include "common/wire/ClientMessages.h"

namespace tovalo::doriradu::testing {
namespace {

using std::string_literals::operator""s;

// Each test runs a real server on its own data folder with three configured users and talks to it
// over plain sockets. The fixture starts the server, LogIn performs the greeting, and Next picks
// the awaited record out of the stream. Tests then compare what one client receives with what
// another sent, and use the server's log lines both as evidence and as points to wait for.
constexpr std::string_view kTime = "2024/03/05 09:59:00";

class RoutingEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.WriteConfig({{"alice", "Alice"}, {"bob", "Bobby"}, {"carol", "Carol"}});
    server = std::make_unique<DoriraduProcess>(folder.path());
    // A fatal failure in SetUp makes the framework skip the test body, so no client runs against a
    // server that is not ready.
    ASSERT_TRUE(server->StartAndWaitReady());
  }

  // Connects, answers "identify" and waits for "accepted".
  std::unique_ptr<RawClient> LogIn(std::string_view login, std::string_view station,
                                   wire::Accepted* accepted = nullptr) {
    auto client = std::make_unique<RawClient>();
    // ASSERT macros return void and cannot be used in a function with a result, so a failed login
    // is recorded here and the test goes on.
    EXPECT_TRUE(client->Connect(folder.clientPort()));
    const auto identify = client->NextRecord();
    EXPECT_TRUE(identify && identify->isCommand("identify"));
    client->Send(wire::BuildIam(login, station));
    const auto answer = client->NextAnswer();
    EXPECT_TRUE(answer && answer->isCommand("accepted")) << (answer ? Describe(*answer) : "");
    if (answer && accepted != nullptr) *accepted = wire::ParseAccepted(*answer);
    return client;
  }

  // The next record of that command word, skipping others ("userlist" broadcasts).
  static std::optional<wire::Record> Next(RawClient& client, std::string_view command) {
    for (;;) {
      auto record = client.NextRecord();
      // Skipped records are gone for good: a receipt passed over while waiting for "message"
      // cannot be fetched afterwards. An empty result ends the loop.
      if (!record || record->isCommand(command)) return record;
    }
  }

  DataFolder folder;
  // Declared after the folder, so it is destroyed before the folder it runs on.
  std::unique_ptr<DoriraduProcess> server;
};

TEST_F(RoutingEndToEnd, ForwardsQueuesAndPassesReceiptsBack) {
  auto alice = LogIn("alice", "WS-A");
  auto bob = LogIn("BOB", "WS-B");
  // Recipients are display names, again in a different case from the config, while the logins
  // above are account names.
  alice->Send(wire::BuildMessage(kTime, "Lunch at noon?", {"bobby", "Carol"}));

  const auto forwarded = Next(*bob, "message");
  ASSERT_TRUE(forwarded.has_value());
  EXPECT_EQ(forwarded->fields,
            (std::vector<std::string>{"message", "Alice", "Lunch at noon?", std::string(kTime)}));

  bob->Send(wire::BuildReceived("Bobby", "Alice"));
  const auto receipt = Next(*alice, "received");
  ASSERT_TRUE(receipt.has_value());
  EXPECT_EQ(receipt->field(1), "Bobby");
  EXPECT_TRUE(server->WaitForLine("Forwarding a message receipt from Bobby to Alice"));

  // Carol was not connected: the message waits for her login.
  auto carol = LogIn("carol", "WS-C");
  const auto queued = Next(*carol, "message");
  ASSERT_TRUE(queued.has_value());
  EXPECT_EQ(queued->fields,
            (std::vector<std::string>{"message", "Alice", "Lunch at noon?", std::string(kTime)}));
  EXPECT_TRUE(server->WaitForLine("Sending queued message to carol"));
  EXPECT_TRUE(server->FindLine("Forwarding message from Alice to Carol").has_value());
}

TEST_F(RoutingEndToEnd, ManyMessagesArriveInOrderWithNoneLost) {
  auto alice = LogIn("alice", "WS-A");
  auto bob = LogIn("bob", "WS-B");
  constexpr int kCount = 200;
  std::string burst;
  for (int i = 0; i < kCount; ++i)
    burst += wire::BuildMessage(kTime, "n" + std::to_string(i), {"Bobby"});
  // All 200 records go out in one Send, so the server has to split them itself. A lost n5 would
  // show as n6 in round 5.
  alice->Send(burst);
  for (int i = 0; i < kCount; ++i) {
    const auto message = Next(*bob, "message");
    ASSERT_TRUE(message.has_value()) << "message " << i;
    EXPECT_EQ(message->field(2), "n" + std::to_string(i));
  }
}

TEST_F(RoutingEndToEnd, SavedSettingsComeBackByteForByteAtTheNextLogin) {
  // The s suffix keeps the NUL, where a plain C string would end. "\x86" stands apart because the
  // B of "Bobby" would be read as another hex digit.
  const std::string blob = "[x]\r\nKey=1%25\0"s + "\x86" + "Bobby" + "\x83";
  {
    auto alice = LogIn("alice", "WS-A");
    alice->Send(wire::BuildSaveSettings("ALICE", blob));
    // The save must be logged before the block closes this connection and the next login asks for
    // the blob.
    ASSERT_TRUE(server->WaitForLine("Saving alice's settings"));
  }
  wire::Accepted accepted;
  auto again = LogIn("alice", "WS-A", &accepted);
  EXPECT_EQ(accepted.settings, blob);
  const auto users = folder.ReadUsers();
  ASSERT_EQ(users.size(), 3u) << "no section added by the blob";
  EXPECT_EQ(users[1], (std::pair<std::string, std::string>{"bob", "Bobby"}));
}

}  // namespace
}  // namespace tovalo::doriradu::testing
