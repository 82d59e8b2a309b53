#include "screencontext/HoverInspectorManager.h"

#include "screencontext/InspectorValueText.h"

#include "platform/desktop/WindowSurfaces.h"

#include <QMetaObject>
#include <QPointer>
#include <algorithm>

namespace {
const QString kPermissionMessage = QStringLiteral("Accessibility is off. Turn on the desktop's accessibility support "
                                                  "(at-spi2-core) and restart the application to read.");

using LoggedType = MonitoredEvent::Type;
constexpr quint64 kLoggedEvents = MonitoredEvent::maskOf(LoggedType::LeftMouseDown)
    | MonitoredEvent::maskOf(LoggedType::LeftMouseUp) | MonitoredEvent::maskOf(LoggedType::RightMouseDown)
    | MonitoredEvent::maskOf(LoggedType::RightMouseUp) | MonitoredEvent::maskOf(LoggedType::LeftMouseDragged)
    | MonitoredEvent::maskOf(LoggedType::RightMouseDragged) | MonitoredEvent::maskOf(LoggedType::FlagsChanged)
    | MonitoredEvent::maskOf(LoggedType::Rotate) | MonitoredEvent::maskOf(LoggedType::BeginGesture)
    | MonitoredEvent::maskOf(LoggedType::EndGesture) | MonitoredEvent::maskOf(LoggedType::ScrollWheel)
    | MonitoredEvent::maskOf(LoggedType::OtherMouseDown) | MonitoredEvent::maskOf(LoggedType::OtherMouseUp)
    | MonitoredEvent::maskOf(LoggedType::OtherMouseDragged) | MonitoredEvent::maskOf(LoggedType::Gesture)
    | MonitoredEvent::maskOf(LoggedType::Magnify) | MonitoredEvent::maskOf(LoggedType::Swipe)
    | MonitoredEvent::maskOf(LoggedType::Pressure);
} // namespace

HoverInspectorManager::HoverInspectorManager(Services services, QObject *parent)
    : QObject(parent), m_s(std::move(services))
{
    Q_ASSERT(m_s.windows && m_s.clock && m_s.scheduler);
}

HoverInspectorManager::~HoverInspectorManager()
{
    stop();
}

void HoverInspectorManager::setFrozen(bool frozen)
{
    if (m_frozen == frozen)
        return;
    m_frozen = frozen;
    Q_EMIT frozenChanged();
}

void HoverInspectorManager::setHovered(std::optional<HoveredElementInfo> hovered)
{
    m_hovered = std::move(hovered);
    Q_EMIT hoveredChanged();
}

void HoverInspectorManager::start()
{
    if (m_enabled)
        return;
    if (m_s.accessibilityTrusted && !m_s.accessibilityTrusted()) {
        m_lastError = kPermissionMessage;
        Q_EMIT lastErrorChanged();
        return;
    }
    m_enabled = true;
    ++m_generation;
    Q_EMIT enabledChanged();
    if (m_lastError) {
        m_lastError.reset();
        Q_EMIT lastErrorChanged();
    }
    if (m_s.events) {
        QPointer<HoverInspectorManager> self(this);
        m_monitor = m_s.events->addMonitor(kLoggedEvents, [self](const MonitoredEvent &e) {
            if (self)
                self->logEvent(e);
        });
        // F8 toggles the freeze, in any application, repeats included.
        m_keyMonitor = m_s.events->addMonitor(MonitoredEvent::maskOf(MonitoredEvent::Type::FreezeKeyDown),
                                              [self](const MonitoredEvent &) {
                                                  if (self)
                                                      self->setFrozen(!self->m_frozen);
                                              });
    }
    poll();
    schedulePoll();
}

void HoverInspectorManager::stop()
{
    if (!m_enabled)
        return;
    m_enabled = false;
    ++m_generation;
    m_queryInFlight = false;
    if (m_pollTimer)
        m_s.scheduler->cancel(m_pollTimer);
    m_pollTimer = 0;
    if (m_monitor && m_s.events)
        m_s.events->removeMonitor(m_monitor);
    if (m_keyMonitor && m_s.events)
        m_s.events->removeMonitor(m_keyMonitor);
    m_monitor = 0;
    m_keyMonitor = 0;
    Q_EMIT enabledChanged();
    if (m_hovered) {
        m_hovered.reset();
        Q_EMIT hoveredChanged();
    }
    if (!m_recentEvents.isEmpty()) {
        m_recentEvents.clear();
        Q_EMIT recentEventsChanged();
    }
}

void HoverInspectorManager::schedulePoll()
{
    m_pollTimer = m_s.scheduler->schedule(kPollMs, this, [this] {
        m_pollTimer = 0;
        if (!m_enabled)
            return;
        poll();
        schedulePoll();
    });
}

void HoverInspectorManager::poll()
{
    if (!m_enabled || m_frozen || m_queryInFlight)
        return;
    m_queryInFlight = true;
    QPointer<HoverInspectorManager> self(this);
    WindowSurfaces *windows = m_s.windows;
    const auto processName = m_s.processName;
    const auto element = m_s.inspectElement;
    const qint64 ownPid = m_s.ownPid;
    const quint64 generation = m_generation;
    auto query = [self, windows, processName, element, ownPid, generation] {
        const std::optional<HoveredElementInfo> result = inspect(*windows, processName, element, ownPid);
        // Back on the manager's thread; a result of an earlier run is dropped.
        QMetaObject::invokeMethod(
            self.data(),
            [self, result, generation] {
                if (self && self->m_generation == generation)
                    self->applyQueryResult(result);
            },
            Qt::QueuedConnection);
    };
    if (m_s.runQuery)
        m_s.runQuery(std::move(query));
    else
        query();
}

void HoverInspectorManager::applyQueryResult(const std::optional<HoveredElementInfo> &result)
{
    m_queryInFlight = false;
    if (result && m_s.ownPid && result->pid == m_s.ownPid) {
        std::optional<HoveredElementInfo> own;
        if (m_s.inspectOwnElement && result->windowChrome)
            own = m_s.inspectOwnElement(result->windowChrome->windowNumber, result->mouseLocation);
        if (own) {
            own->appName = result->appName;
            own->pid = result->pid;
            own->mouseLocation = result->mouseLocation;
            if (!own->windowTitle)
                own->windowTitle = result->windowTitle;
            own->windowChrome = result->windowChrome;
            if (m_hoveringSelf) {
                m_hoveringSelf = false;
                Q_EMIT hoveringSelfChanged();
            }
            m_hovered = std::move(own);
            Q_EMIT hoveredChanged();
            return;
        }
        // Over the inspector's own panel: keep the last element.
        if (!m_hoveringSelf) {
            m_hoveringSelf = true;
            Q_EMIT hoveringSelfChanged();
        }
        return;
    }
    if (m_hoveringSelf) {
        m_hoveringSelf = false;
        Q_EMIT hoveringSelfChanged();
    }
    m_hovered = result;
    Q_EMIT hoveredChanged();
}

std::optional<HoveredElementInfo> HoverInspectorManager::inspect(WindowSurfaces &windows,
                                                                 const std::function<QString(qint64)> &processName,
                                                                 const ElementQuery &element, qint64 ownPid)
{
    const std::optional<QPoint> pointer = windows.pointerPosition();
    if (!pointer)
        return std::nullopt;
    const QPointF point(*pointer);
    const QList<DesktopWindowInfo> list = windows.desktopWindows(); // bottom to top
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if (!QRectF(it->frame).contains(point))
            continue;
        WindowChromeInfo chrome;
        const QString owner = processName && it->pid ? processName(it->pid) : QString();
        // A window that names no process (Tk's) is known by its class.
        const QString windowClass = windows.windowClass(it->id);
        if (!owner.isEmpty())
            chrome.ownerName = owner;
        else if (!windowClass.isEmpty())
            chrome.ownerName = windowClass;
        chrome.ownerPID = it->pid;
        chrome.windowNumber = it->id;
        const QString title = windows.windowTitle(it->id);
        if (!title.isEmpty())
            chrome.title = title;
        chrome.bounds = QRectF(it->frame);
        // The element the window's owner reports there; our own windows are
        // only recognised, not read.
        if (element && it->pid && it->pid != ownPid) {
            if (std::optional<HoveredElementInfo> found = element(it->pid, point)) {
                found->appName = chrome.ownerName;
                found->pid = it->pid;
                found->mouseLocation = point;
                if (!found->windowTitle)
                    found->windowTitle = chrome.title;
                found->windowChrome = chrome;
                return found;
            }
        }
        HoveredElementInfo info;
        info.appName = chrome.ownerName;
        info.pid = chrome.ownerPID;
        info.axFrame = chrome.bounds;
        info.mouseLocation = point;
        info.windowTitle = chrome.title;
        info.windowChrome = chrome;
        if (!windowClass.isEmpty())
            info.allAttributes.append({QStringLiteral("Window class"), windowClass});
        return info;
    }
    return std::nullopt;
}

QString HoverInspectorManager::kindOf(const MonitoredEvent &e)
{
    using T = MonitoredEvent::Type;
    switch (e.type) {
    case T::LeftMouseDown:
        return QStringLiteral("left-down");
    case T::LeftMouseUp:
        return QStringLiteral("left-up");
    case T::RightMouseDown:
        return QStringLiteral("right-down");
    case T::RightMouseUp:
        return QStringLiteral("right-up");
    case T::LeftMouseDragged:
        return QStringLiteral("left-drag");
    case T::RightMouseDragged:
        return QStringLiteral("right-drag");
    case T::OtherMouseDown:
        return QStringLiteral("btn%1-down").arg(e.button);
    case T::OtherMouseUp:
        return QStringLiteral("btn%1-up").arg(e.button);
    case T::OtherMouseDragged:
        return QStringLiteral("btn%1-drag").arg(e.button);
    case T::FlagsChanged:
        return QStringLiteral("flags");
    case T::Rotate:
        return QStringLiteral("rotate");
    case T::BeginGesture:
        return QStringLiteral("gesture-begin");
    case T::EndGesture:
        return QStringLiteral("gesture-end");
    case T::Gesture:
        return QStringLiteral("gesture");
    case T::ScrollWheel:
        return QStringLiteral("scroll");
    case T::Magnify:
        return QStringLiteral("magnify");
    case T::Swipe:
        return QStringLiteral("swipe");
    case T::Pressure:
        return QStringLiteral("pressure");
    case T::FreezeKeyDown:
    case T::KeyDown:
        break;
    }
    return QStringLiteral("other-%1").arg(int(e.type));
}

QString HoverInspectorManager::detailOf(const MonitoredEvent &e)
{
    using T = MonitoredEvent::Type;
    switch (e.type) {
    case T::FlagsChanged:
        return inspectortext::modifierGlyphs(e.modifiers);
    case T::Rotate:
        return QString::asprintf("Δ=%+.2f°", e.rotation);
    case T::ScrollWheel:
        return QString::asprintf("Δx=%+.1f Δy=%+.1f", e.deltaX, e.deltaY)
            + (e.precise ? QStringLiteral(" precise") : QString());
    case T::Magnify:
        return QString::asprintf("Δ=%+.3f", e.magnification);
    case T::Swipe:
        return QString::asprintf("(%+.1f, %+.1f)", e.deltaX, e.deltaY);
    case T::Pressure:
        return QString::asprintf("%.2f stage=%d", e.pressure, e.stage);
    default:
        return {};
    }
}

void HoverInspectorManager::logEvent(const MonitoredEvent &event)
{
    if (!m_enabled)
        return;
    RecentInputEvent entry;
    entry.id = QUuid::createUuid();
    entry.timestamp = m_s.clock->now();
    entry.kind = kindOf(event);
    entry.detail = detailOf(event);
    entry.location = event.globalPosition;
    m_recentEvents.prepend(entry);
    while (m_recentEvents.size() > kMaxRecentEvents)
        m_recentEvents.removeLast();
    Q_EMIT recentEventsChanged();
}

#include "moc_HoverInspectorManager.cpp"
