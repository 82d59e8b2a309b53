#pragma once
// The dictation view model's collaborators in the running program: the
// application's settings, clock, timers, notifications, transcription socket,
// REST client, unsent store, microphone and login item.

#include "pipeline/ContentViewModel.h"

class LoginItemService;

namespace wiring {

// The given collaborators, with every one left unset taken from the
// application's shared services.
ContentViewModel::Services withApplicationServices(ContentViewModel::Services services);

// The login item of this run (not owned; none: the XDG autostart entry).
void installLoginItem(LoginItemService *item);

}
