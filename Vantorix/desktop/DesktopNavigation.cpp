#include "desktop/DesktopNavigation.h"

#include "desktop/DesktopShellModel.h"

#include "foundation/FileLog.h"

DesktopNavigation::DesktopNavigation(std::function<void()> showWindow, QObject *parent)
    : QObject(parent), m_showWindow(std::move(showWindow))
{}

void DesktopNavigation::open(AppTab tab, PageRequest request)
{
    verboseLog(QStringLiteral("[DesktopNavigation] Open %1").arg(apptab::rawValue(tab)));
    // Kept before the window is asked for: showing it may make it, and a new
    // window's shell takes what waits when it attaches.
    m_pending.emplace(tab, std::move(request));
    if (m_showWindow)
        m_showWindow();
    deliver();
}

void DesktopNavigation::attach(DesktopShellModel &shell)
{
    m_shell = &shell;
    deliver();
}

void DesktopNavigation::deliver()
{
    if (!m_shell || !m_pending)
        return;
    auto [tab, request] = std::move(*m_pending);
    m_pending.reset();
    m_shell->open(tab, request);
}

#include "moc_DesktopNavigation.cpp"
