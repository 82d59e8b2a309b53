#pragma once
// Connects the application's shared services to each other at start-up: the
// platform services, the session manager's hooks into the clipboard projects
// hub and the contacts upload of the REST client.

namespace wiring {

// Installs the Linux platform services (or memory ones when headless is true)
// and the cross-subsystem hooks. Call once on the main thread after the
// application object exists.
void installServices(bool headless);

// Points every service call at the local stand-in ("useLocalServer" on,
// "localNodeURL" set to the given origin when given).
void useLocalServer(const QString &origin);

}
