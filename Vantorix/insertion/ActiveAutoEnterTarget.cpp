#include "insertion/ActiveAutoEnterTarget.h"

#include "insertion/AppClassification.h"
#include "insertion/BrowserPage.h"

#include "foundation/DetachedTask.h"

#include <QPointer>

ActiveAutoEnterTarget::ActiveAutoEnterTarget(Services services, QObject *parent) : QObject(parent), m_s(services) {}

void ActiveAutoEnterTarget::set(std::optional<RunningApplication> app, std::optional<QString> site)
{
    if (app == m_app && site == m_site)
        return;
    m_app = std::move(app);
    m_site = std::move(site);
    Q_EMIT changed();
}

void ActiveAutoEnterTarget::refresh()
{
    const quint64 generation = ++m_generation;
    const std::optional<RunningApplication> front = m_s.applications.frontmost();
    if (front && front->pid != m_s.ownPid) {
        if (classification::isWebBrowser(*front)) {
            // The site of the application in front before stays only while it is the same one.
            set(front, m_app && m_app->pid == front->pid ? m_site : std::nullopt);
            startDetached(readSite(*front, generation), QStringLiteral("[ActiveAutoEnterTarget] active site"));
        } else {
            set(front, std::nullopt);
        }
        return;
    }
    // Nothing in front, or this program (its own popover was clicked): the
    // application before stays, unless it has quit.
    if (m_app && !m_s.applications.isRunning(m_app->pid))
        set(std::nullopt, std::nullopt);
}

QCoro::Task<void> ActiveAutoEnterTarget::readSite(RunningApplication app, quint64 generation)
{
    QPointer<ActiveAutoEnterTarget> self(this);
    std::optional<QString> site;
    if (const std::optional<FocusedElement> found = co_await m_s.accessibility.focusedElement(app.pid, 300);
        found && found->element)
        site = co_await browserpage::host(m_s.accessibility, found->element, app);
    if (!self || generation != m_generation)
        co_return;
    set(m_app, site);
}

#include "moc_ActiveAutoEnterTarget.cpp"
