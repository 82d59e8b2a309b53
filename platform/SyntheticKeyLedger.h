#pragma once
// The keys this process posts itself (paste, Return, Tab, typed text) reach
// every X client, this process's own key monitors included. The key sender
// notes each key event here just before it posts it; the hot-key layer asks
// about every key event it sees and drops those that are notes of ours, so
// our own keys never start, switch, end or cancel a take. Keys posted by
// anyone else (a test's XTest presses too) are not noted and count.
//
// X key codes (8–255) and the direction of the event. A note is matched once
// and forgotten after two seconds. Thread-safe.

#include <QtGlobal>

namespace synthetickeys {

void notePosted(quint32 xKeycode, bool press);
// True when the event matches a note (the note is used up).
bool takePosted(quint32 xKeycode, bool press);
// Notes not yet matched (for tests).
int pendingCount();
void clear();

} // namespace synthetickeys
