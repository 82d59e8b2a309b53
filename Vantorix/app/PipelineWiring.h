#pragma once
// The dictation view model's collaborators in the running program: the
// application's settings, clock, timers, notifications, transcription socket,
// REST client, unsent store, microphone and login item.

#include "pipeline/ContentViewModel.h"

class AppServices;

namespace wiring {

// The given collaborators, with every one left unset taken from the
// application's services.
ContentViewModel::Services withApplicationServices(AppServices &app, ContentViewModel::Services services);

}
