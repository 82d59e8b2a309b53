#pragma once
// The program's navigation (desktop/Navigation.h): open() keeps the request,
// asks for the window to be shown, and hands the request to the window's
// shell once the window is there; until then it waits (the last one wins).
// The window's shell attaches itself when it is made and detaches when it goes.

#include "desktop/Navigation.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <utility>

class DesktopShellModel;

class DesktopNavigation : public QObject, public Navigation {
    Q_OBJECT
public:
    // showWindow brings the desktop window up (making it when needed); unset:
    // the request waits for a window made otherwise.
    explicit DesktopNavigation(std::function<void()> showWindow, QObject *parent = nullptr);

    void open(AppTab tab, PageRequest request = {}) override;

    // The window's shell: it gets what waits now and what comes later.
    void attach(DesktopShellModel &shell);
    bool hasPending() const { return m_pending.has_value(); }

private:
    void deliver();

    std::function<void()> m_showWindow;
    QPointer<DesktopShellModel> m_shell;
    std::optional<std::pair<AppTab, PageRequest>> m_pending;
};
