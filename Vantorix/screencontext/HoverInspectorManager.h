#pragma once
// The hover inspector: a developer tool that shows what lies under the
// pointer in any application and a short log of the recent pointer input.
//
// While enabled it polls 30 times a second; each poll asks the window system,
// off the GUI thread and one query at a time, for the pointer and the window
// under it, and the accessibility tree of that window's owner for the element
// there. Over one of this program's own windows the last foreign result
// stays and hoveringSelf is set. The log records button presses, releases
// and drags, scrolling, touchpad gestures and modifier changes in other
// applications (never a key). F8 toggles the freeze (as does the info panel's
// button) in any application, the other application still getting the key:
// the event source filters keys where it reads them and hands over F8
// key-downs only, so no other key ever reaches this program.
//
// This program's own windows are not read through the accessibility bus:
// their widget under the pointer is asked on the GUI thread when the result
// comes back (inspectOwnElement). The inspector's own panel answers none, so
// the last element stays while the user reads the panel (hoveringSelf). A
// window whose owner gives no element (a Tk window, off the bus) is shown
// as the window alone, with its X class.

#include "screencontext/HoveredElementInfo.h"
#include "screencontext/RecentInputEvent.h"

#include "platform/Clock.h"
#include "platform/EventMonitorSource.h"

#include <QList>
#include <QObject>
#include <functional>
#include <optional>

class WindowSurfaces;

class HoverInspectorManager : public QObject {
    Q_OBJECT
public:
    struct Services {
        // The pointer and the windows under it; read on the query thread.
        WindowSurfaces *windows = nullptr; // required
        Clock *clock = nullptr; // required
        Scheduler *scheduler = nullptr; // required
        EventMonitorSource *events = nullptr; // unset: nothing is logged
        // Whether the desktop lets this program inspect other applications.
        std::function<bool()> accessibilityTrusted; // unset: trusted
        // Runs a query away from the GUI thread, one after another; unset: at once.
        std::function<void(std::function<void()>)> runQuery;
        // The owner of a process (its program name); unset: "Unknown".
        std::function<QString(qint64 pid)> processName;
        // The element that the application `pid` reports at a point (its
        // accessibility tree); read on the query thread. Unset or none: the
        // window alone.
        std::function<std::optional<HoveredElementInfo>(qint64 pid, QPointF point)> inspectElement;
        // The element of this program's own window `window` at a point (the
        // window system's coordinates), on the GUI thread. Unset or none: the
        // last element stays (the inspector's own panel).
        std::function<std::optional<HoveredElementInfo>(quintptr window, QPointF point)> inspectOwnElement;
        qint64 ownPid = 0;
    };

    static constexpr int kMaxRecentEvents = 30;
    static constexpr int kPollMs = 33;

    explicit HoverInspectorManager(Services services, QObject *parent = nullptr);
    ~HoverInspectorManager() override;

    bool enabled() const { return m_enabled; }
    const std::optional<HoveredElementInfo> &hovered() const { return m_hovered; }
    // Shows an element until the next poll's result (a frozen inspector keeps it).
    void setHovered(std::optional<HoveredElementInfo> hovered);
    const std::optional<QString> &lastError() const { return m_lastError; }
    const QList<RecentInputEvent> &recentEvents() const { return m_recentEvents; }
    bool frozen() const { return m_frozen; }
    void setFrozen(bool frozen);
    bool hoveringSelf() const { return m_hoveringSelf; }

    void start();
    void stop();
    // One poll (the timer's tick).
    void poll();
    // One logged event (the monitor's handler).
    void logEvent(const MonitoredEvent &event);

    using ElementQuery = std::function<std::optional<HoveredElementInfo>(qint64 pid, QPointF point)>;
    // The query of one poll: the pointer, the window under it (front to
    // back) and the element its owner reports there.
    static std::optional<HoveredElementInfo> inspect(WindowSurfaces &windows,
                                                     const std::function<QString(qint64)> &processName,
                                                     const ElementQuery &element = {}, qint64 ownPid = 0);
    // The log entry's kind ("left-down", "btn2-drag", "scroll" …) and its
    // measurements ("Δx=+1.5 Δy=-3.0 precise", the modifiers held …).
    static QString kindOf(const MonitoredEvent &event);
    static QString detailOf(const MonitoredEvent &event);

Q_SIGNALS:
    void enabledChanged();
    void hoveredChanged();
    void lastErrorChanged();
    void recentEventsChanged();
    void frozenChanged();
    void hoveringSelfChanged();

private:
    void schedulePoll();
    void applyQueryResult(const std::optional<HoveredElementInfo> &result);

    Services m_s;
    bool m_enabled = false;
    std::optional<HoveredElementInfo> m_hovered;
    std::optional<QString> m_lastError;
    QList<RecentInputEvent> m_recentEvents;
    bool m_frozen = false;
    bool m_hoveringSelf = false;
    bool m_queryInFlight = false;
    Scheduler::TimerId m_pollTimer = 0;
    EventMonitorSource::Token m_monitor = 0;
    EventMonitorSource::Token m_keyMonitor = 0;
    quint64 m_generation = 0; // a query of an earlier run is dropped
};
