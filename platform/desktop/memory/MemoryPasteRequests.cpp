#include "platform/desktop/memory/MemoryPasteRequests.h"

#include "platform/Clock.h"
#include "platform/desktop/memory/SimulatedDesktop.h"

bool MemoryPasteRequests::ownsClipboard() const
{
    return m_desktop.clipboardChangeCount() > 0 && m_desktop.clipboard().ours;
}

quint64 MemoryPasteRequests::mark() const
{
    return quint64(m_desktop.clipboardRequests.size());
}

QList<PasteRequests::Request> MemoryPasteRequests::since(quint64 mark) const
{
    if (!watching)
        return {};
    return m_desktop.clipboardRequests.mid(qsizetype(mark));
}

bool MemoryPasteRequests::isFromClientOf(const Request &request, qint64 pid, quint64 window) const
{
    Q_UNUSED(window);
    return request.pid != 0 && request.pid == pid;
}

void MemoryPasteRequests::refuseText(qint64 pid, quint64 window, qint64 inMs)
{
    Q_UNUSED(window);
    const qint64 untilMs = m_clock.monotonicMs() + inMs;
    refusals << QStringLiteral("%1@%2").arg(pid).arg(inMs);
    if (inMs <= 0) {
        m_desktop.textRefusedUntilMs.remove(pid);
        return;
    }
    m_desktop.textRefusedUntilMs.insert(pid, untilMs);
    if (Scheduler *scheduler = m_desktop.scheduler())
        scheduler->schedule(inMs, nullptr, [desktop = &m_desktop, pid, untilMs] {
            if (desktop->textRefusedUntilMs.value(pid) == untilMs)
                desktop->textRefusedUntilMs.remove(pid);
        });
}
