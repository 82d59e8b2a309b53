#pragma once
#include "platform/desktop/PasteRequests.h"

class Clock;
class SimulatedDesktop;

// The requests applications of a SimulatedDesktop made for this program's
// clipboard (SimulatedDesktop::clipboardRequests). Seen only once a test
// says so (`watching`): otherwise it is a desktop whose requests are not seen.
class MemoryPasteRequests : public PasteRequests {
public:
    MemoryPasteRequests(SimulatedDesktop &desktop, const Clock &clock) : m_desktop(desktop), m_clock(clock) {}
    bool isAvailable() const override { return watching; }
    bool ownsClipboard() const override;
    quint64 mark() const override;
    QList<Request> since(quint64 mark) const override;
    bool isFromClientOf(const Request &request, qint64 pid, quint64 window) const override;
    void refuseText(qint64 pid, quint64 window, qint64 forMs) override;

    bool watching = false;
    // The refusals asked for, in order: "<pid>@<ms>".
    QStringList refusals;

private:
    SimulatedDesktop &m_desktop;
    const Clock &m_clock;
};
