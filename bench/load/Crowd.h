#pragma once
// Crowds of browsers that do not walk the road: a burst of logins at one instant, or many
// logged-in browsers sitting idle. Meanwhile a probe opens a new page session (the page, the
// session and its first event) every half second and times it.
#include "bench/load/ServerProcess.h"

namespace load {

// `browsers` log in at once. Prints when all were in, login p50/p99, probe p50/p99 and the
// server's resident memory; false when a login or a probe failed.
bool RunBurst(ServerProcess& server, int browsers);
// `browsers` log in (a few at a time), then stay idle with their connections open, polling
// for a question now and then as a browser with an event in flight does, while the probe
// runs for `seconds`. Prints probe p50/p99 and memory per logged-in session.
bool RunIdle(ServerProcess& server, int browsers, double seconds);

}  // namespace load
