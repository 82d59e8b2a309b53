#pragma once
// Waiting for another process to end, before this one starts its application.

#include <QtGlobal>

namespace waitforprocess {

// True once no process with that id exists (checked every 50 ms); false when
// it still runs after timeoutMs. Blocks: call it before the event loop exists.
bool waitUntilGone(qint64 pid, int timeoutMs);

} // namespace waitforprocess
