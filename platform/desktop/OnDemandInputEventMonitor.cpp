#include "platform/desktop/OnDemandInputEventMonitor.h"

#include <QMetaObject>

OnDemandInputEventMonitor::OnDemandInputEventMonitor(Opener open)
    : m_open(std::move(open)), m_context(std::make_unique<QObject>())
{}

OnDemandInputEventMonitor::~OnDemandInputEventMonitor()
{
    m_context.reset();
    if (m_monitor)
        m_monitor->stop();
}

bool OnDemandInputEventMonitor::start(Handler handler)
{
    if (!m_monitor && m_open)
        m_monitor = m_open();
    if (!m_monitor)
        return false;
    m_watching = m_monitor->start([this, handler = std::move(handler)](const InputEvent &e) {
        ++m_delivering;
        if (handler)
            handler(e);
        --m_delivering;
    });
    if (!m_watching)
        close();
    return m_watching;
}

void OnDemandInputEventMonitor::stop()
{
    if (!m_monitor)
        return;
    if (m_watching)
        m_monitor->stop();
    m_watching = false;
    close();
}

void OnDemandInputEventMonitor::close()
{
    if (!m_monitor || m_watching)
        return;
    if (m_delivering == 0) {
        m_monitor.reset();
        return;
    }
    // Inside the monitor's delivery: close it after that has returned, unless
    // a watch started again meanwhile.
    QMetaObject::invokeMethod(
        m_context.get(),
        [this] {
            if (!m_watching && m_delivering == 0)
                m_monitor.reset();
        },
        Qt::QueuedConnection);
}
