/*
 * Keeps the single remote manager connection from its arrival through login to its close, and runs
 * the attack response when its input overflows the record reader. AcceptManager decides whether a
 * newcomer replaces the present link; its bytes then become records for HandleManagerRecord, and
 * acceptance cancels the login time limit. Teardown here goes through DropLink, which frees the
 * link, so pointers and references to it are dead afterwards. Timer callbacks hold the
 * connection's id and look the link up again, because another connection may have taken its place.
 */
#include "doriradu/core/PeerLog.h"
#include "doriradu/core/ManagerConnection.h"

#include <utility>
#include <vector>

#include "common/wire/CommandWords.h"
#include "doriradu/core/AttackLines.h"
#include "doriradu/core/AttackResponse.h"
#include "doriradu/core/ManagerPassword.h"
#include "doriradu/core/ManagerRecords.h"
#include "doriradu/security/GuessingSource.h"

namespace tovalo::doriradu {
namespace {

void ShowIcon(CoreState& state, bool shown) {
  if (state.manager.iconShown == shown) return;
  state.manager.iconShown = shown;
  if (state.manager.hooks.changed) state.manager.hooks.changed();
}

std::uint32_t NextChannel(ManagerState& m) {
  const std::uint32_t channel = m.nextChannel;
  // UINT32_MAX itself is still handed out; the next call then starts again at the first manager
  // channel. Channels can thus repeat, and the generation in the id keeps two such connections
  // apart.
  m.nextChannel = channel == UINT32_MAX ? kFirstManagerChannel : channel + 1;
  return channel;
}

// Forgets the open manager connection; the caller logs why.
void DropLink(CoreState& state, bool closeSocket, bool abort = false) {
  // The link leaves the state before anything else happens, so the hook and the host calls below
  // find no manager connection, while the local pointer keeps the id and the timers readable to
  // the end.
  std::unique_ptr<ManagerLink> link = std::move(state.manager.link);
  if (link == nullptr) return;
  state.scheduler.Cancel(link->loginTimer);
  state.scheduler.Cancel(link->passwordTimer);  // its waiting password is dropped with it
  if (link->attack) state.scheduler.Cancel(link->attack->stallTimer);
  ShowIcon(state, false);
  if (closeSocket && abort) {
    state.host.Abort(link->id);  // a peer that does not read gets no grace time
  } else if (closeSocket) {
    state.host.Close(link->id);
  }
}

void LogAttack(CoreState& state, const std::string& address, const std::string& hostName) {
  LogFromPeer(state, address,
              "There has been a hacker attack on the Tovalo2 Doriradu from the address " + address +
                  ", " + hostName);
}

void EndAttack(CoreState& state, bool peerClosed, bool stalled = false) {
  const ManagerLink& link = *state.manager.link;
  // Copied because DropLink frees the link these belong to, and the log line is written after it.
  const std::string address = link.peerAddress, hostName = link.peerHostName;
  DropLink(state, !peerClosed, stalled);
  LogAttack(state, address, hostName);
}

ManagerLink* AttackedLink(CoreState& state, ConnectionId id) {
  ManagerLink* link = FindManagerLink(state, id);
  return link != nullptr && link->attack ? link : nullptr;
}

void SendAttackLines(CoreState& state, ManagerLink& link);

// The same pacing as on client connections: lines only while the peer keeps up.
void SendAttackLines(CoreState& state, ManagerLink& link) {
  // Resuming goes through the event loop rather than a direct call, so rounds do not nest on the
  // stack, and the link is looked up again because it may have gone meanwhile.
  const auto resume = [&state, id = link.id] {
    state.scheduler.After(milliseconds(0), [&state, id] {
      if (ManagerLink* l = AttackedLink(state, id)) {
        l->attack->resumeScheduled = false;
        SendAttackLines(state, *l);
      }
    });
  };
  // Any result but Waiting ends the attack and frees the link, so a caller must not touch it after
  // this function returns.
  if (PaceAttackLines(state, link.id, *link.attack, resume) != AttackLinesState::Waiting)
    EndAttack(state, false);
}

void ArmStallTimer(CoreState& state, ManagerLink& link) {
  // The old timer is cancelled first, so one stall timer runs at a time and each restart gives the
  // peer the full limit again.
  state.scheduler.Cancel(link.attack->stallTimer);
  link.attack->stallTimer = state.scheduler.After(kAttackStallLimit, [&state, id = link.id] {
    if (ManagerLink* l = AttackedLink(state, id)) {
      l->attack->stallTimer = 0;
      EndAttack(state, false, true);
    }
  });
}

void ArmLoginTimer(CoreState& state, ManagerLink& link) {
  state.scheduler.Cancel(link.loginTimer);
  link.loginTimer = state.scheduler.After(kManagerLoginLimit, [&state, id = link.id] {
    ManagerLink* l = FindManagerLink(state, id);
    if (l == nullptr) return;
    l->loginTimer = 0;
    if (l->accepted || l->attack) return;
    // The limit is meant for peers that send no password: while one waits or is being accepted,
    // the timer starts over with a full period instead of closing the connection.
    if (l->password != nullptr || l->accepting) {  // its password waits, or is accepted
      ArmLoginTimer(state, *l);
      return;
    }
    state.Log("The remote manager connection from " + l->peerAddress +
              " did not log in within 30 seconds and is closed");
    DropLink(state, true);
    state.manager.managerName.clear();
  });
}

// A connection that has not logged in makes way for one from a source without a guessing
// delay, so neither a half-open connection nor a guesser at another machine can lock the
// administrator out; a password being checked (or next) keeps its connection, so a flood of
// new connections cannot drop it.
bool GivesWayTo(CoreState& state, const ManagerLink& link, const std::string& newSource) {
  // A link under the attack response yields even to a source with a guessing delay, since it can
  // no longer log in.
  if (link.attack) return true;
  if (PasswordInCheck(state, link)) return false;
  return !HasGuessingDelay(state, newSource);
}

void GiveWay(CoreState& state, const std::string& newAddress) {
  if (state.manager.link->attack) {
    EndAttack(state, false);
    return;
  }
  state.Log("The remote manager connection from " + state.manager.link->peerAddress +
            " had not logged in and gives way to one from " + newAddress);
  DropLink(state, true);
  state.manager.managerName.clear();
}

}  // namespace

void InstallManagement(CoreState& state) {
  state.manager.checker = state.options.passwordChecker;
  // The link is looked up at each call, so the message goes to whichever manager is accepted at
  // that moment and to nobody before login.
  state.notifyManager = [&state](const std::string& connectedField) {
    const ManagerLink* link = state.manager.link.get();
    if (link != nullptr && link->accepted)
      SendToManager(state, wire::kConnectedUsers, connectedField, "", "");
  };
}

void StartManagement(CoreState& state) { HashClearTextPassword(state); }

ConnectionId AcceptManager(CoreState& state, std::string peerAddress, std::string peerHostName,
                           bool encrypted) {
  ManagerState& m = state.manager;
  const ConnectionId id{NextChannel(m), m.nextGeneration++};
  if (m.link != nullptr && m.link->accepted && !m.link->attack) {
    state.host.Close(id);
    LogFromPeer(state, peerAddress,
                "A second remote manager from " + peerAddress + " was refused: the one on " +
                    m.managerName + " stays connected");
    return id;
  }
  std::string source = GuessingSource(peerAddress);
  if (m.link != nullptr && !GivesWayTo(state, *m.link, source)) {
    state.host.Close(id);
    LogFromPeer(state, peerAddress,
                "A remote manager from " + peerAddress + " was refused: the one from " +
                    m.link->peerAddress + " is logging in");
    return id;
  }
  // This must come before the new link is stored: it cancels the old link's timers and closes its
  // socket, which overwriting the pointer would not do.
  if (m.link != nullptr) GiveWay(state, peerAddress);
  m.link = std::make_unique<ManagerLink>();
  m.link->id = id;
  m.link->source = std::move(source);
  m.link->peerAddress = std::move(peerAddress);
  m.link->peerHostName = std::move(peerHostName);
  m.link->encrypted = encrypted;
  ArmLoginTimer(state, *m.link);
  return id;
}

void HandleManagerData(CoreState& state, ConnectionId id, std::string_view bytes) {
  ManagerLink* link = FindManagerLink(state, id);
  if (link == nullptr || link->attack) return;
  std::vector<wire::Record> records = link->reader.Feed(bytes);
  if (link->reader.overflowed()) {
    StartManagerAttackResponse(state);
    return;
  }
  // An idle connection keeps no buffer.
  if (link->reader.buffered() == 0) link->reader = wire::RecordReader(kMaxManagerRecordBytes);
  for (const wire::Record& record : records) {
    // Handling a record may drop the link or start the attack response, so the link is looked up
    // before each one and the remaining records are discarded once it is gone.
    link = FindManagerLink(state, id);
    if (link == nullptr || link->attack) return;
    HandleManagerRecord(state, record, false);
  }
}

void ManagerBytesWritten(CoreState& state, ConnectionId id) {
  ManagerLink* link = AttackedLink(state, id);
  if (link == nullptr) return;
  // Progress by the peer restarts the stall limit before more lines go out; in the other order the
  // timer could be armed on a link already freed.
  ArmStallTimer(state, *link);
  SendAttackLines(state, *link);
}

void ManagerClosed(CoreState& state, ConnectionId id) {
  ManagerLink* link = FindManagerLink(state, id);
  if (link == nullptr) return;
  const bool attacked = link->attack != nullptr;
  const std::string address = link->peerAddress, hostName = link->peerHostName;
  // The peer has closed already, so the socket is not closed again. The manager name is kept in
  // the state, not in the link, and can still be logged after this.
  DropLink(state, false);
  state.Log("remote manager on " + state.manager.managerName + " now closed");
  state.manager.managerName.clear();
  if (attacked) LogAttack(state, address, hostName);
}

bool SendToManager(CoreState& state, std::string_view command, std::string_view field1,
                   std::string_view field2, std::string_view field3) {
  const ManagerLink* link = state.manager.link.get();
  if (link == nullptr || link->attack) return false;
  return state.host.Send(link->id, wire::BuildRecord(command, field1, field2, field3));
}

ManagerLink* FindManagerLink(CoreState& state, ConnectionId id) {
  ManagerLink* link = state.manager.link.get();
  // The generation is compared along with the channel, so a late event of a replaced connection
  // finds nothing.
  return link != nullptr && link->id == id ? link : nullptr;
}

void StartManagerAttackResponse(CoreState& state) {
  ManagerLink* link = state.manager.link.get();
  if (link == nullptr || link->attack) return;
  link->attack = std::make_unique<AttackProgress>();
  link->accepted = false;  // it takes no record and no "connectedusers" from now on
  link->reader = wire::RecordReader(kMaxManagerRecordBytes);  // frees what the peer sent
  state.scheduler.Cancel(link->loginTimer);
  state.scheduler.Cancel(link->passwordTimer);  // its password is neither checked nor counted
  link->password.reset();
  link->passwordChecking = false;
  ArmStallTimer(state, *link);
  // This comes last because it can end the attack and free the link.
  SendAttackLines(state, *link);
}

void SetManagerAccepted(CoreState& state, ManagerLink& link, bool accepted) {
  link.accepted = accepted;
  link.accepting = false;
  ShowIcon(state, accepted);
  if (accepted) {
    state.scheduler.Cancel(link.loginTimer);
  } else if (link.loginTimer == 0) {
    ArmLoginTimer(state, link);
  }
}

void ShowManagerAddress(CoreState& state) {
  const ManagerLink* link = state.manager.link.get();
  state.Log("This Doriradu is being managed from " + (link != nullptr ? link->peerAddress : ""));
}

}  // namespace tovalo::doriradu
