#pragma once
#include "bench/routeload/Figures.h"
#include "bench/routeload/ScenarioSteps.h"

namespace tovalo::bench {

// The login of a user with messages waiting: client 0 sends options.queuedMessages
// numbered messages to the absent user (the swarm's first standby client), then one to
// itself, which comes back once the Doriradu has queued all before it. The absent user
// then logs in and collects them, while the other clients send at options.rate. Figures:
// whether all came, once each and in order; when the first came after the login; the
// gaps between them; the others' latency over the delivery.
Figures RunQueued(ScenarioContext& context);

}  // namespace tovalo::bench
