/*
 * Plays the Manager's side against a started core: the helpers build records, hand them to
 * Management and leave the answers on the fake host. Passwords are hashed and verified for real,
 * but inside scheduled continuations, so no answer comes until the test moves the clock.
 * StartManaged has to come first, because the other helpers reach Management and the configuration
 * through the core it starts.
 */
#include "ManagerFixture.h"

#include <algorithm>

#include "common/wire/NameList.h"
#include "common/wire/Separators.h"
#include "doriradu/core/Configuration.h"
#include "doriradu/security/PasswordHash.h"
#include "tovalo2/BuildSettings.h"

namespace tovalo::doriradu::testing {

using std::chrono::milliseconds;

void FakePasswordChecker::Check(std::string candidate, std::string stored,
                                std::function<void(bool)> done) {
  ++checks;
  mostRunning = std::max(mostRunning, ++running);
  // The delay is fixed when the check starts; changing checkTime later affects only later checks.
  host_.Schedule(checkTime, [this, candidate, stored, done] {
    // Counted down before done runs, because done may start the next check at once and mostRunning
    // would then show two.
    --running;
    done(VerifyPassword(candidate, stored));
  });
}

void FakePasswordChecker::Hash(std::string password, std::function<void(std::string)> done) {
  host_.Schedule(milliseconds(0),
                 [password, done] { done(HashPassword(password, kMinHashIterations)); });
}

std::string_view ManagerTest::kPhrase() { return build::kLoginPhrase; }

void ManagerTest::StartManaged() {
  StartCore();
  // Runs the hash continuation, which is due at once but still needs the clock to be driven.
  host.RunPending();
}

ConnectionId ManagerTest::ConnectManager(std::string address) {
  return management().OnConnected(address, address);
}

void ManagerTest::SendPassword(ConnectionId id, std::string_view password, std::string_view phrase,
                               std::string_view name) {
  ManagerSends(id, wire::BuildPassword(password, phrase, name));
}

ConnectionId ManagerTest::LogInManager() {
  const ConnectionId id = ConnectManager();
  SendPassword(id, "secret");
  // Covers the login's pauses while checkTime is 0; with a longer check the login would not be
  // finished here.
  host.AdvanceBy(milliseconds(400));
  return id;
}

void ManagerTest::Upload(ConnectionId id, const std::vector<std::string>& lines) {
  ManagerSends(id, wire::BuildUploadRecord(wire::BuildNameList(lines, wire::kLineSeparator)));
}

std::string ManagerTest::Mobile(std::string_view phone) {
  ini::cInifile& mobiles = core->configuration().EditMobiles();
  mobiles.setSection(std::string(phone));
  mobiles.setKey("Number");
  mobiles.setDefault("");
  return mobiles.ValueWhole();
}

}  // namespace tovalo::doriradu::testing
