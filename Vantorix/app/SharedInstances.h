#pragma once
// The application's collaborators for classes that take a bundle of them.

#include "transcription/TranscriptionServices.h"

class Clock;
class Scheduler;

namespace wiring {

// A clock and a scheduler that pass every call on to the ones installed at
// that moment (tests install hand-driven ones).
Clock &installedClock();
Scheduler &installedScheduler();

// The installed settings suite, secret store, notification centre, clock and
// scheduler, and the application settings; read at each call, so a test that
// installs memory services gets them.
TranscriptionServices transcriptionServices();

} // namespace wiring
