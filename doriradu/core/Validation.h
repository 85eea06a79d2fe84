#pragma once
#include "common/wire/Record.h"
#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

// "iam": looks the login up, replaces a stale row of the same user at the same
// workstation, refuses a second workstation or one not allowed, and accepts: "accepted",
// the direct "userlist", the broadcast timer, and after a pause the queued messages.
// The connection's later records wait until this is done.
void Validate(CoreState& state, ConnectionRow& row, const wire::RecordView& iam);

}  // namespace tovalo::doriradu
