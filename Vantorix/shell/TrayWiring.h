#pragma once
// The tray application's launch and quit steps on the services that exist:
// fills AppDelegate::Hooks with the shared services of the subsystems built
// so far; the steps of the others stay empty and are logged as "not available".

#include "shell/AppDelegate.h"

class ContentViewModel;
class UpdateEngine;

namespace wiring {

// A take whose text has not come back (a transcription, not a chat) is kept
// as an unsent recording with the reason "quit".
void keepAwaitedTakeAsUnsent(ContentViewModel &viewModel);

// The hooks of the running application. The delegate pointer is read when a
// hook runs (the take keys show the floating bar through it).
AppDelegate::Hooks trayApplicationHooks(UpdateEngine *updates);

} // namespace wiring
