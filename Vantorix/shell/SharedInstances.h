#pragma once
// The application's collaborators for classes that take a bundle of them.

#include "transcription/TranscriptionServices.h"

namespace wiring {

// The installed settings suite, secret store, notification centre, clock and
// scheduler, and the application settings; read at each call, so a test that
// installs memory services gets them.
TranscriptionServices transcriptionServices();

} // namespace wiring
