#include "platform/OnDemandEventMonitorSource.h"

#include <QMetaObject>

OnDemandEventMonitorSource::OnDemandEventMonitorSource(Opener open)
    : m_open(std::move(open)), m_context(std::make_unique<QObject>())
{}

OnDemandEventMonitorSource::~OnDemandEventMonitorSource()
{
    m_context.reset();
    if (m_source)
        for (Token inner : std::as_const(m_monitors))
            m_source->removeMonitor(inner);
}

EventMonitorSource::Token OnDemandEventMonitorSource::addMonitor(quint64 mask, Handler handler)
{
    if (!m_source && m_open)
        m_source = m_open();
    if (!m_source)
        return 0;
    const Token inner = m_source->addMonitor(mask, [this, handler = std::move(handler)](const MonitoredEvent &e) {
        ++m_delivering;
        if (handler)
            handler(e);
        --m_delivering;
    });
    if (!inner) {
        closeWhenIdle();
        return 0;
    }
    const Token token = ++m_next;
    m_monitors.insert(token, inner);
    return token;
}

void OnDemandEventMonitorSource::removeMonitor(Token token)
{
    const auto it = m_monitors.constFind(token);
    if (it == m_monitors.cend())
        return;
    const Token inner = *it;
    m_monitors.erase(it);
    if (m_source)
        m_source->removeMonitor(inner);
    closeWhenIdle();
}

void OnDemandEventMonitorSource::closeWhenIdle()
{
    if (!m_source || !m_monitors.isEmpty())
        return;
    if (m_delivering == 0) {
        m_source.reset();
        return;
    }
    // Inside the source's delivery: close it after that has returned, unless
    // a monitor was installed again meanwhile.
    QMetaObject::invokeMethod(
        m_context.get(),
        [this] {
            if (m_monitors.isEmpty() && m_delivering == 0)
                m_source.reset();
        },
        Qt::QueuedConnection);
}
