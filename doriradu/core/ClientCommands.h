#pragma once
// The records a client connection may send, each listed once: its command word, whether
// the connection must have been validated first, and its handler. RecordHandler.cpp
// expands the list into the dispatch table; any other word from a validated connection is
// answered with "information", from one not yet validated it is ignored.
#include <string_view>

#include "common/wire/CommandWords.h"
#include "common/wire/Record.h"
#include "doriradu/core/CoreState.h"
#include "doriradu/core/KeepAlive.h"
#include "doriradu/core/Routing.h"
#include "doriradu/core/UserPasswords.h"
#include "doriradu/core/Validation.h"

// X(command word, needs a validated connection, handler)
#define TOVALO_CLIENT_COMMANDS(X)                  \
  X(wire::kIam, false, Validate)                   \
  X(wire::kStillHere, true, HandleStillHere)       \
  X(wire::kMessage, true, HandleMessage)           \
  X(wire::kReceived, true, HandleReceived)         \
  X(wire::kSaveSettings, true, HandleSaveSettings) \
  X(wire::kSaveMessages, true, HandleSaveMessages) \
  X(wire::kSetPassword, true, HandleSetPassword)

namespace tovalo::doriradu {

using ClientHandler = void (*)(CoreState&, ConnectionRow&, const wire::RecordView&);

struct ClientCommand {
  std::string_view word;
  bool needsValidated;
  ClientHandler handler;
};

}  // namespace tovalo::doriradu
