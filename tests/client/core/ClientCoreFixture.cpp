/*
 * Drives a core over the fake host by playing the socket and the peer: LogIn starts a core if
 * there is none, connects it, then feeds it "identify" and "accepted".
 */
#include "ClientCoreFixture.h"

namespace tovalo::client::testing {

ClientCoreTest::ClientCoreTest() {
  config.serverName = "doriradu1";
  config.serverPort = 5124;
  config.loginName = "alice";
  config.workstationName = "PC1";
}

// The event vectors are declared after core and would be destroyed before it; the reset ends the
// core while they still exist.
ClientCoreTest::~ClientCoreTest() { core.reset(); }

void ClientCoreTest::StartCore() {
  core = std::make_unique<ClientCore>(host, config, [this] { return randomValue; });
  // Set before Start, so that events raised while starting are recorded too.
  core->setEvents(this);
  core->Start();
}

void ClientCoreTest::Connects() {
  host.state = SocketState::Connected;
  core->OnConnected();
}

void ClientCoreTest::LogIn(std::string_view settings, std::string_view messages, bool beep,
                           std::string_view alias) {
  if (!core) StartCore();
  Connects();
  Bytes(Rec("identify"));
  std::string pieces(settings);
  pieces += '\xA4';
  pieces += messages;
  pieces += '\xA4';
  pieces += beep ? "True" : "False";
  Bytes(Rec("accepted", pieces, alias));
}

void ClientCoreTest::PeerCloses() {
  host.state = SocketState::Closed;
  core->OnPeerClosed();
}

Presence ClientCoreTest::FullColour(std::string_view name) const {
  const Recipient* r = core->fullList().Find(name);
  EXPECT_NE(r, nullptr) << name;
  // EXPECT_NE does not stop the test, so a missing name still needs a value to return.
  return r ? r->presence : Presence::NotAUser;
}

Presence ClientCoreTest::OwnColour(std::string_view name) const {
  const Recipient* r = core->personalList().Find(name);
  EXPECT_NE(r, nullptr) << name;
  return r ? r->presence : Presence::Connected;
}

}  // namespace tovalo::client::testing
