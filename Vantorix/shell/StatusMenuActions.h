#pragma once
// The ten things the status menu asks of the application, filled in by the
// application delegate; each does nothing once the delegate is gone.

#include <functional>

struct StatusMenuActions {
    std::function<void()> openApp;
    std::function<void()> openChatHub;
    std::function<void()> openPanel;
    std::function<void()> restart;
    std::function<void()> quit;
    std::function<void()> checkForUpdates;
    std::function<void()> toggleCommandMode;
    std::function<void()> toggleAgent;
    std::function<void()> showActionsPanel;
    // Opens the hover inspector, or closes it when it is open.
    std::function<void()> toggleHoverInspector;
};
