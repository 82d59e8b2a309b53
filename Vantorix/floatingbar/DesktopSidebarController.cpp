#include "floatingbar/DesktopSidebarController.h"

#include "platform/desktop/WindowSurfaces.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <utility>

DesktopSidebarController::DesktopSidebarController(Services services, QObject *parent) : QObject(parent), m_s(services)
{}

DesktopSidebarController::~DesktopSidebarController()
{
    deactivate();
}

ManagedWindow *DesktopSidebarController::panel() const
{
    return isActive() ? m_panel.lock().get() : nullptr;
}

double DesktopSidebarController::sidebarWidth(const QRectF &visible)
{
    return std::min(kWidthShare * visible.width(), kMaxWidth);
}

QRectF DesktopSidebarController::targetFrame(const QRectF &w, const QRectF &p, const QRectF &v, bool keepLeftEdge)
{
    if (!w.intersects(v) || w.right() <= p.left() - kGap)
        return w;
    const double end = p.left() - kGap; // where the window must end
    if (keepLeftEdge) {
        const double left = std::max(v.left(), w.left());
        const double narrowest = std::min(w.width(), kNarrowest);
        if (end - left >= narrowest)
            return {left, w.top(), end - left, w.height()};
        // Too little room on its right: moved left just enough, inside the visible frame.
        const double width = std::min(narrowest, std::max(end - v.left(), 1.0));
        return {std::max(v.left(), end - width), w.top(), width, w.height()};
    }
    const double available = std::max(p.left() - v.left() - kGap, 1.0);
    const double width = std::min(available, w.width());
    const double x = std::max(v.left(), std::min(p.left() - kGap - width, w.left()));
    return {x, w.top(), width, w.height()};
}

bool DesktopSidebarController::framesMatch(const QRectF &a, const QRectF &b)
{
    return std::abs(a.left() - b.left()) < kMatchTolerance && std::abs(a.top() - b.top()) < kMatchTolerance
        && std::abs(a.width() - b.width()) < kMatchTolerance && std::abs(a.height() - b.height()) < kMatchTolerance;
}

void DesktopSidebarController::activate(const std::shared_ptr<ManagedWindow> &panel, const ScreenInfo &screen,
                                        NativeWindows nativeWindows)
{
    if (m_panel.lock() != panel || !m_screen || m_screen->name != screen.name)
        deactivate();
    m_panel = panel;
    m_screen = screen;
    m_nativeWindows = std::move(nativeWindows);

    panel->setMovable(false);
    panel->setLevel(WindowLevel::Floating);
    const QRectF v = screen.visibleFrame;
    const double w = sidebarWidth(v);
    panel->setFrame(QRectF(v.right() - w, v.top(), w, v.height()));

    arrange();
    if (m_timer)
        return;
    startTimer();
    QPointer<DesktopSidebarController> self(this);
    m_s.surfaces->watchDesktopSwitch([self] {
        if (self)
            self->arrange();
    });
    if (auto *app = QCoreApplication::instance())
        m_quit = connect(app, &QCoreApplication::aboutToQuit, this, &DesktopSidebarController::deactivate);
}

void DesktopSidebarController::startTimer()
{
    m_timer = m_s.scheduler->schedule(kArrangeMs, this, [this] {
        m_timer = 0;
        arrange();
        startTimer();
    });
}

std::optional<ScreenInfo> DesktopSidebarController::screenOf(const QRectF &frame) const
{
    return m_s.screens->screenMostOverlapping(frame);
}

void DesktopSidebarController::arrange()
{
    auto panel = m_panel.lock();
    if (!m_screen || !panel || m_s.screens->screens().isEmpty())
        return;
    const QRectF v = m_screen->visibleFrame;
    const QRectF p = panel->frame();

    // The application's own windows.
    const QList<ManagedWindow *> own = m_nativeWindows ? m_nativeWindows() : QList<ManagedWindow *>{};
    for (ManagedWindow *w : own) {
        if (!w || !w->isVisible() || w->isMinimized() || w->isFullScreen())
            continue;
        const auto on = screenOf(w->frame());
        if (!on || on->name != m_screen->name)
            continue;
        const bool known = std::any_of(m_nativeSaved.begin(), m_nativeSaved.end(),
                                       [w](const SavedNativeWindow &s) { return s.window == w; });
        if (known)
            continue;
        const QRectF before = w->frame();
        const QRectF t = targetFrame(before, p, v, true);
        if (framesMatch(before, t))
            continue;
        w->setFrame(t);
        m_nativeSaved.append({w, before, w->frame()});
    }

    // Other applications' windows, through the window manager.
    WindowSurfaces &ws = *m_s.surfaces;
    if (!ws.canArrangeWindows())
        return;
    const ScreenSpace space = m_s.screens->space();
    const QRectF va = space.toWindowSystem(v);
    const QRectF pa = space.toWindowSystem(p);
    // One reading of the windows for the whole pass, so that a move the
    // window manager carries out meanwhile is seen either done or not done
    // by every step below, never done in the list but not done in the check.
    const QList<DesktopWindowInfo> windows = ws.desktopWindows();
    auto has = [](const QList<SavedWindow> &list, quintptr id) {
        return std::any_of(list.begin(), list.end(), [id](const SavedWindow &s) { return s.id == id; });
    };
    auto listed = [&windows](quintptr id) -> std::optional<DesktopWindowInfo> {
        for (const DesktopWindowInfo &w : windows)
            if (w.id == id)
                return w;
        return std::nullopt;
    };
    // Moves asked for earlier: recorded now with the frame they ended at. One
    // still where it was is refused or not carried out yet.
    QList<SavedWindow> waiting;
    for (const SavedWindow &p : std::exchange(m_pending, {})) {
        std::optional<DesktopWindowInfo> now = listed(p.id);
        if (!now)
            now = ws.desktopWindow(p.id); // on another desktop, say
        if (!now)
            continue;
        if (!framesMatch(QRectF(now->frame), p.original))
            m_saved.append({p.id, p.original, QRectF(now->frame)});
        else
            waiting.append(p);
    }
    for (const DesktopWindowInfo &info : windows) {
        if (info.pid == m_s.ownPid || !QRectF(info.frame).intersects(va))
            continue;
        if (has(m_saved, info.id) || !info.standard || info.fullScreen || info.minimized)
            continue;
        const QRectF before(info.frame);
        if (!va.contains(before.center()))
            continue;
        const QRectF t = targetFrame(before, pa, va);
        if (framesMatch(before, t))
            continue;
        ws.moveWindow(info.id, t.toRect());
        const auto after = ws.desktopWindow(info.id);
        if (!after)
            continue;
        const QRectF applied(after->frame);
        if (!framesMatch(applied, t)) {
            // Refused, or not (fully) carried out yet: the window manager
            // works on its own time. The next arrangement looks again:
            // moved by then, it is recorded; still where it was, it is
            // asked again.
            m_pending.append({info.id, before, t});
            continue;
        }
        m_saved.append({info.id, before, applied});
    }
    // Not asked again in this pass: looked at again next time, and put back
    // at the end should the move still land.
    for (const SavedWindow &w : waiting)
        if (!has(m_pending, w.id) && !has(m_saved, w.id))
            m_pending.append(w);
}

void DesktopSidebarController::deactivate()
{
    if (m_timer)
        m_s.scheduler->cancel(m_timer);
    m_timer = 0;
    if (m_quit)
        disconnect(m_quit);
    if (m_s.surfaces)
        m_s.surfaces->watchDesktopSwitch({});
    for (const SavedWindow &s : m_saved) {
        const auto now = m_s.surfaces->desktopWindow(s.id);
        if (now && framesMatch(QRectF(now->frame), s.applied))
            m_s.surfaces->moveWindow(s.id, s.original.toRect());
    }
    // A move not seen carried out may still land: one still where it was is
    // asked back too, after it, as the window manager takes requests in order.
    for (const SavedWindow &s : m_pending) {
        const auto now = m_s.surfaces->desktopWindow(s.id);
        if (now && (framesMatch(QRectF(now->frame), s.applied) || framesMatch(QRectF(now->frame), s.original)))
            m_s.surfaces->moveWindow(s.id, s.original.toRect());
    }
    // Own windows that still exist are the ones the manager still lists.
    const QList<ManagedWindow *> own = m_nativeWindows ? m_nativeWindows() : QList<ManagedWindow *>{};
    for (const SavedNativeWindow &s : m_nativeSaved) {
        if (!own.contains(s.window))
            continue;
        if (framesMatch(s.window->frame(), s.applied))
            s.window->setFrame(s.original);
    }
    m_saved.clear();
    m_pending.clear();
    m_nativeSaved.clear();
    m_nativeWindows = nullptr;
    m_panel.reset();
    m_screen.reset();
}

void DesktopSidebarController::screensChanged()
{
    auto panel = m_panel.lock();
    if (!panel || !m_screen)
        return;
    std::optional<ScreenInfo> found;
    for (const ScreenInfo &s : m_s.screens->screens())
        if (s.name == m_screen->name)
            found = s;
    if (!found)
        found = m_s.screens->mainScreen();
    NativeWindows native = m_nativeWindows;
    deactivate();
    if (!found)
        return;
    if (native)
        activate(panel, *found, native);
}

#include "moc_DesktopSidebarController.cpp"
