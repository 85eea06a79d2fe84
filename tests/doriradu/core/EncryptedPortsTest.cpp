// The encrypted ports as the core sees them: two more listeners with their "#General" keys,
// the plain ports' switch, and the flag a connection carries. The TLS itself is the
// adapter's (tests/doriradu/net).
#include <gtest/gtest.h>

#include "ManagerFixture.h"
#include "common/wire/ManagerMessages.h"
#include "common/wire/Record.h"
#include "common/wire/Separators.h"
#include "doriradu/core/ConnectionTable.h"
#include "doriradu/core/CoreState.h"
#include "doriradu/core/GeneralSettings.h"

namespace tovalo::doriradu::testing {
namespace {

using Listens = std::vector<std::pair<ListenerKind, std::uint16_t>>;
using wire::BuildLine;

class EncryptedPortsTest : public ManagerTest {
 protected:
  EncryptedPortsTest() {
    options.encryptedPorts = true;
    options.fingerprint = "AB:CD";
    options.startLines = {"TLS certificate fingerprint: AB:CD"};
  }
  // Sends one setting as a manager's upload would arrive: the line is ended with the line
  // separator, wrapped in an upload record, cut by a RecordReader and handled. RunPending then
  // runs the continuations already due, without moving the clock.
  void Operator(std::string_view command, std::string_view value) {
    // Reset first, so that portInUse() read after the call speaks of this command and not of an
    // earlier refusal.
    management().clearPortInUse();
    const std::string raw =
        wire::BuildUploadRecord(BuildLine(command, value) + wire::kLineSeparator);
    wire::RecordReader reader;
    for (const wire::Record& record : reader.Feed(raw)) management().HandleRecord(record, true);
    host.RunPending();
  }
};

TEST_F(EncryptedPortsTest, StartOpensFourListenersAndWritesTheNewKeysOnce) {
  WriteConfig("[#General]\r\nServerPort=5124\r\nServerManagerPort=5127\r\n[alice]\r\nAlias=A");
  StartManaged();
  // Vectors compare element by element, so this also fixes the order of opening: both plain
  // listeners, then both encrypted ones.
  EXPECT_EQ(host.listens, (Listens{{ListenerKind::Client, 5124},
                                   {ListenerKind::Manager, 5127},
                                   {ListenerKind::ClientTls, 5125},
                                   {ListenerKind::ManagerTls, 5128}}));
  EXPECT_EQ(core->usingText(), "OFFICE (Port 5124, TLS port 5125)");
  EXPECT_EQ(Events().at(0), "TLS certificate fingerprint: AB:CD") << "right after the restart";
  for (const char* key : {"ServerTlsPort", "ServerManagerTlsPort", "PlainPorts"})
    EXPECT_FALSE(Logged(std::string("No valid \"") + key + "\" in #General of config.tvl: using"))
        << "an upgrade takes the new keys' defaults silently";
  const std::string saved = SavedConfig();
  for (const char* line :
       {"ServerTlsPort=5125\r\n", "ServerManagerTlsPort=5128\r\n", "PlainPorts=True\r\n"})
    EXPECT_NE(saved.find(line), std::string::npos) << line;
}

TEST_F(EncryptedPortsTest, KeysAreReadAndAWrongOneIsNoted) {
  // 7001 is taken as it is. 99999 does not fit a 16-bit port, so 5128 is used, and "maybe" is no
  // truth value, so PlainPorts counts as True and the plain client listener opens.
  WriteConfig(
      "[#General]\r\nServerTlsPort=7001\r\nServerManagerTlsPort=99999\r\nPlainPorts=maybe\r\n"
      "[alice]\r\nAlias=A");
  StartManaged();
  EXPECT_EQ(host.listening[ListenerKind::ClientTls], 7001);
  EXPECT_EQ(host.listening[ListenerKind::ManagerTls], 5128);
  EXPECT_TRUE(Logged("No valid \"ServerManagerTlsPort\" in #General of config.tvl: using 5128"));
  EXPECT_TRUE(Logged("No valid \"PlainPorts\" in #General of config.tvl: using True"));
  EXPECT_EQ(host.listening.count(ListenerKind::Client), 1u);
}

// With PlainPorts False only the encrypted ports listen; a plain port change is kept for
// later; switching the plain ports on and off opens and closes both plain listeners.
TEST_F(EncryptedPortsTest, PlainPortsFalseKeepsThePlainListenersClosed) {
  WriteConfig("[#General]\r\nPlainPorts=False\r\n[alice]\r\nAlias=A");
  StartManaged();
  EXPECT_EQ(host.listens,
            (Listens{{ListenerKind::ClientTls, 5125}, {ListenerKind::ManagerTls, 5128}}));
  EXPECT_TRUE(Logged("PlainPorts is False: the unencrypted ports stay closed"));
  EXPECT_EQ(core->usingText(), "OFFICE (TLS port 5125)");

  // The start left two entries here; without clearing them the emptiness check below could not
  // tell whether the command opened anything.
  host.listens.clear();
  Operator("serverport", "6000");
  EXPECT_TRUE(host.listens.empty()) << "refused to open";
  EXPECT_EQ(core->settings().clientPort, 6000);
  EXPECT_TRUE(Logged("Changed Server Port to 6000 (the port stays closed: PlainPorts is False)"));

  Operator("plainports", "True");
  // The port set while the listener was closed is the one it opens on, so 6000 and not 5124.
  EXPECT_EQ(host.listening[ListenerKind::Client], 6000);
  EXPECT_EQ(host.listening[ListenerKind::Manager], 5127);
  EXPECT_EQ(core->usingText(), "OFFICE (Port 6000, TLS port 5125)");
  EXPECT_NE(SavedConfig().find("PlainPorts=True"), std::string::npos);

  Operator("plainports", "False");
  // Absence is checked with count, since operator[] on the map would insert an entry with port 0
  // for a closed listener.
  EXPECT_EQ(host.listening.count(ListenerKind::Client), 0u);
  EXPECT_EQ(host.listening.count(ListenerKind::Manager), 0u);
  EXPECT_EQ(host.listening[ListenerKind::ClientTls], 5125) << "the encrypted ones stay";
  EXPECT_TRUE(Logged("PlainPorts is False: the unencrypted ports close"));
}

// One row per encrypted port; oldPort is the port in force before the row's first command, and
// inUse and changed are the log texts expected after the failed and the successful attempt.
struct TlsPortCase {
  const char* command;
  const char* key;
  ListenerKind kind;
  std::uint16_t oldPort;
  const char* inUse;
  const char* changed;
};

// As for the plain ports: a free port moves the listener, a port in use keeps the old one
// and says so.
TEST_F(EncryptedPortsTest, TlsPortChangesFollowThePlainPortsRules) {
  const TlsPortCase cases[] = {
      {"servertlsport", "ServerTlsPort", ListenerKind::ClientTls, 5125,
       "Sorry, the Client TLS Port selected is already being used, please try again",
       "Changed Server TLS Port to 6100"},
      {"servermanagertlsport", "ServerManagerTlsPort", ListenerKind::ManagerTls, 5128,
       "Sorry, the Manager TLS Port selected is already being used, please try again",
       "Changed Manager TLS Port to 6100"},
  };
  // Both rows run on this one core, so the log grows across them; their texts differ, so the first
  // row cannot satisfy the second.
  StartManaged();
  for (const TlsPortCase& c : cases) {
    SCOPED_TRACE(c.command);
    // Makes the fake host refuse this listener kind until the entry is erased, so the same command
    // fails first and succeeds the second time.
    host.listenFailures[c.kind] = "Address already in use (10048)";
    Operator(c.command, "6100");
    EXPECT_TRUE(management().portInUse());
    EXPECT_TRUE(Logged(c.inUse));
    EXPECT_EQ(host.listening[c.kind], c.oldPort);
    EXPECT_EQ(Value("#General", c.key), std::to_string(c.oldPort));

    host.listenFailures.erase(c.kind);
    Operator(c.command, "6100");
    EXPECT_FALSE(management().portInUse());
    EXPECT_TRUE(Logged(c.changed));
    EXPECT_EQ(host.listening[c.kind], 6100);
    EXPECT_EQ(Value("#General", c.key), "6100");
  }
  EXPECT_EQ(core->usingText(), "OFFICE (Port 5124, TLS port 6100)");
  // 40000 would fit 16 bits but lies above 32767, so the setting stays at 6100 from the loop.
  Operator("servertlsport", "40000");
  EXPECT_EQ(core->settings().clientTlsPort, 6100) << "ports stay from 1 to 32767";
}

// No usable certificate: the encrypted ports stay closed (their ports can still be set)
// until the adapter has one.
TEST_F(ManagerTest, WithoutCertificateTheTlsPortsOpenOnlyOnceOneIsThere) {
  StartManaged();
  EXPECT_EQ(host.listening.count(ListenerKind::ClientTls), 0u);
  EXPECT_EQ(core->usingText(), "OFFICE (Port 5124)");
  // The setting is applied directly because Operator belongs to the other fixture.
  management().ApplySettingLine("servertlsport", "6200", "", "");
  EXPECT_EQ(host.listening.count(ListenerKind::ClientTls), 0u);
  EXPECT_TRUE(
      Logged("Changed Server TLS Port to 6200 (the port stays closed: no usable TLS certificate)"));

  core->SetFingerprint("AB:CD");
  core->OpenEncryptedPorts();
  // The client port opens on the 6200 chosen while it was closed; the manager port, never changed,
  // opens on 5128.
  EXPECT_EQ(host.listening[ListenerKind::ClientTls], 6200);
  EXPECT_EQ(host.listening[ListenerKind::ManagerTls], 5128);
  EXPECT_EQ(core->usingText(), "OFFICE (Port 5124, TLS port 6200)");
  EXPECT_EQ(core->fingerprint(), "AB:CD");
}

TEST_F(ManagerTest, WithThePlainPortsOffAndNoCertificateNoPortIsOpen) {
  WriteConfig("[#General]\r\nPlainPorts=False\r\n[alice]\r\nAlias=A");
  StartManaged();
  EXPECT_TRUE(host.listening.empty());
  EXPECT_EQ(core->usingText(), "OFFICE (no port open)");
  core->SetFingerprint("AB:CD");
  core->OpenEncryptedPorts();
  // A fingerprint opens only the encrypted side: the text still names no plain port.
  EXPECT_EQ(core->usingText(), "OFFICE (TLS port 5125)");
}

TEST_F(ManagerTest, ConnectionsCarryWhetherTheyAreEncrypted) {
  StartManaged();
  const ConnectionId plain = core->OnClientConnected("10.0.0.1", "pc1");
  const ConnectionId encrypted = core->OnClientConnected("10.0.0.2", "pc2", true);
  EXPECT_FALSE(core->connections().Find(plain)->encrypted);
  EXPECT_TRUE(core->connections().Find(encrypted)->encrypted);
  EXPECT_EQ(host.Received(encrypted, "identify").size(), 1u) << "greeted as on a plain port";
  // Called directly because ConnectManager takes an address only and cannot pass the encrypted
  // flag.
  management().OnConnected("10.0.0.50", "admin", true);
  // ASSERT rather than EXPECT, since the next line dereferences the link.
  ASSERT_NE(core->state().manager.link, nullptr);
  EXPECT_TRUE(core->state().manager.link->encrypted);
}

}  // namespace
}  // namespace tovalo::doriradu::testing
