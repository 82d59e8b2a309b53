#pragma once
// Work that would hold up the launch if it ran beside it waits for the launch
// to end. Opening a system library on a worker is such work: while the loader
// maps and relocates it, no other thread of the process can be started, so
// the launch's own threads (the accessibility worker, the pool's, D-Bus's)
// would wait for it on the GUI thread.
//
// Outside a launch (the text front, a test) the work runs at once.

#include <functional>

namespace launchgate {

// The launch begins: work handed to afterLaunch() waits from now on.
void hold();
// The launch is over: the work that waited runs now, on this thread, in the
// order it came. Work handed over later runs at once.
void release();
// Runs `work` now when no launch is under way, else at release(). Work
// should be short (it starts a worker, posts a call): it runs on the thread
// that releases the launch.
void afterLaunch(std::function<void()> work);

} // namespace launchgate
