#pragma once
#include "common/wire/Record.h"
#include "doriradu/core/CoreState.h"

namespace tovalo::doriradu {

inline constexpr milliseconds kManagerLoginPause{200};
// A user told "rejected" on the Manager's request who is still connected after this is
// closed and removed as if it had closed itself.
inline constexpr milliseconds kDisconnectGrace{5000};

// One record of the manager connection, or of the operator's ports dialog (fromOperator):
// the reload timer is off while it is handled; a record of fewer than four fields sets off
// the attack response; a connection not accepted gets only "password" handled; every
// handled record ends with both files saved and the directory rebuilt.
void HandleManagerRecord(CoreState& state, const wire::Record& record, bool fromOperator);

}  // namespace tovalo::doriradu
