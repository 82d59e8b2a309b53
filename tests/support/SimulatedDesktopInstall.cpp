#include "support/SimulatedDesktopInstall.h"

#include "app/AppServices.h"
#include "app/InsertionWiring.h"

#include "insertion/AppClassification.h"
#include "screencontext/browserpage/BrowserVerdicts.h"

#include "platform/Clock.h"
#include "platform/Permissions.h"
#include "platform/desktop/memory/MemoryAccessibility.h"
#include "platform/desktop/memory/MemoryInputEventMonitor.h"
#include "platform/desktop/memory/MemoryKeySender.h"
#include "platform/desktop/memory/MemoryPasteboard.h"
#include "platform/desktop/memory/MemoryPointerClicks.h"
#include "platform/desktop/memory/SimulatedDesktop.h"
#include "platform/linux/LinuxPermissions.h"
#include "platform/memory/MemorySystemControl.h"

namespace testsupport {

SimulatedDesktop &installSimulatedDesktop(AppServices &app)
{
    static SimulatedDesktop desktop;
    static MemoryAccessibility accessibility(desktop);
    static MemoryKeySender keys(desktop);
    static MemoryPasteboard pasteboard(desktop);
    static MemoryPointerClicks pointer(desktop);
    static MemoryInputEventMonitor monitor;
    desktop.setScheduler(&app.scheduler());
    // Typed keys need no one's consent on X11: the automation permission is
    // whether the display takes them.
    if (auto *permissions = qobject_cast<LinuxPermissions *>(&app.permissions()))
        permissions->setAutomationAvailable(keys.isAvailable());
    wiring::installFrontmostNameReader(desktop.applications());
    // The browsers the simulated desktop lists as its https handlers.
    static BrowserVerdicts browsers([] {
        return std::optional<QStringList>({QStringLiteral("firefox"), QStringLiteral("chromium")});
    });
    classification::installBrowserVerdicts(&browsers);
    static MemorySystemControl system;
    // A simulated desktop is read on the tracking tick; it announces no focus.
    AppServices::DesktopLayers layers;
    layers.applications = &desktop.applications();
    layers.pasteboard = &pasteboard;
    layers.accessibility = &accessibility;
    layers.keys = &keys;
    layers.pointer = &pointer;
    layers.system = &system;
    layers.userKeys = &monitor;
    app.useDesktop(AppServices::Desktop::Simulated, layers);
    return desktop;
}

} // namespace testsupport
