#pragma once
// The hover inspector on the program's services: one manager for the run,
// handed to the window manager, whose panels it opens and closes; the
// notice kToggleHoverInspector closes the inspector when its information
// panel is up and shows it otherwise (the tray menu and the system-wide key
// Super+Shift+I, HotkeyWiring's InspectorHotkey, post it), and
// the panel's close button closes it. With windows the manager
// reads the X11 window list and pointer on a query thread of its own and logs
// other applications' clicks through XInput 2; without, it has nothing to
// read and its panels are not available. The program's own windows are read
// on the GUI thread (ownwidget::inspect), not over the accessibility bus; the
// highlight's window is shaped to the line and tag it draws. The XInput 2
// connection is opened when the inspector starts and closed when it stops: a
// run that never shows the inspector never opens it.

#include "shell/ShellRoles.h"
#include "platform/OnDemandEventMonitorSource.h"

#include <QObject>
#include <memory>

class AppServices;
class ContentViewModel;
class DictationPermissions;
class HoverInspectorManager;
class HoverInspectorTool;
class NotificationCenter;
class QThreadPool;
class ScreenProvider;
class WindowManager;
class WindowSurfaces;

namespace wiring {

using shellroles::kToggleHoverInspector;

class HoverInspectorWiring {
public:
    struct Services {
        // The clock, scheduler, accessibility layer and clipboard.
        AppServices *app = nullptr; // required
        WindowManager *windowManager = nullptr; // required
        ScreenProvider *screens = nullptr; // required
        WindowSurfaces *windows = nullptr; // required
        NotificationCenter *notifications = nullptr; // required
        DictationPermissions *permissions = nullptr; // for the accessibility trust; unset: trusted
        bool withWindows = false;
        // Opens the source of other applications' clicks, on each start of the
        // inspector. Unset with windows: XInput 2 on the display (none without one).
        OnDemandEventMonitorSource::Opener openEvents;
    };
    explicit HoverInspectorWiring(Services services);
    ~HoverInspectorWiring();

    HoverInspectorManager &manager() { return *m_manager; }
    // Whether the source of other applications' clicks is open (while the
    // inspector runs).
    bool eventsOpen() const { return m_events && m_events->isOpen(); }
    // What kToggleHoverInspector does.
    void toggle();

private:
    Services m_s;
    std::unique_ptr<QThreadPool> m_queries;
    std::unique_ptr<OnDemandEventMonitorSource> m_events;
    std::unique_ptr<HoverInspectorManager> m_manager;
    std::unique_ptr<HoverInspectorTool> m_tool;
    std::unique_ptr<QObject> m_ownKeys; // swallows F8 in our own windows while running
    std::unique_ptr<QObject> m_context;
};

} // namespace wiring
