#pragma once
// The tray application's launch and quit steps on the services that exist:
// fills AppDelegate::Hooks with the shared services of the subsystems built
// so far; the steps of the others stay empty and are logged as "not available".

#include "app/AppDelegate.h"

class ContentViewModel;
class UpdateEngine;

namespace wiring {

// The hooks of the running application. The delegate pointer is read when a
// hook runs (the take keys show the floating bar through it).
AppDelegate::Hooks trayApplicationHooks(UpdateEngine *updates);

} // namespace wiring
