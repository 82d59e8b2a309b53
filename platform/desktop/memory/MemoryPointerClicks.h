#pragma once
#include "platform/desktop/PointerClicks.h"
#include "platform/desktop/memory/SimulatedDesktop.h"

// The pointer of a SimulatedDesktop: tests put it over an application's
// window (or over nothing); a click is recorded among the desktop's keys as
// "click@<pid under the pointer>", in order with the key presses.
class MemoryPointerClicks : public PointerClicks {
public:
    explicit MemoryPointerClicks(SimulatedDesktop &desktop) : m_desktop(desktop) {}

    bool isAvailable() const override { return true; }
    std::optional<UnderPointer> underPointer() const override { return m_under; }
    bool clickLeft() override
    {
        if (!m_under)
            return false;
        m_desktop.keys << QStringLiteral("click@%1").arg(m_under->pid);
        return true;
    }

    // Clicks at a point into the window of `pid` there (`ownerAt`, else the
    // one under the pointer), recorded as "click@<pid> <x>,<y>".
    bool clickAt(QPoint at, qint64 pid) override
    {
        const qint64 owner = ownerAt ? ownerAt(at) : (m_under ? m_under->pid : 0);
        if (buttonHeld || owner != pid)
            return false;
        m_desktop.keys << QStringLiteral("click@%1 %2,%3").arg(pid).arg(at.x()).arg(at.y());
        return true;
    }
    std::function<qint64(QPoint)> ownerAt;
    bool buttonHeld = false;

    // Turns the wheel where the pointer is, by the same rule as the desktop's,
    // recorded as "wheel@<pid> <steps>"; `wheeled` then sees the steps (a
    // test scrolls its field there and lets the desktop's monitors hear them).
    bool scrollWheel(int steps, qint64 pid, const QRect &band) override
    {
        if (!m_under || steps == 0)
            return false;
        UnderPointer under = *m_under;
        under.buttonHeld = under.buttonHeld || buttonHeld;
        if (!mayScroll(under, pid, band))
            return false;
        m_desktop.keys << QStringLiteral("wheel@%1 %2").arg(pid).arg(steps);
        if (wheeled)
            wheeled(steps);
        return true;
    }
    std::function<void(int)> wheeled;

    // Test controls: the pointer over a window of the process (a screen-wide
    // overlay of it with `overlay`), or none.
    void pointAt(qint64 pid, quint64 window = 1, QPoint position = QPoint(100, 100), bool overlay = false)
    {
        m_under = UnderPointer{position, window, pid, false, overlay};
    }
    void leaveDisplay() { m_under.reset(); }

private:
    SimulatedDesktop &m_desktop;
    std::optional<UnderPointer> m_under = UnderPointer{};
};
