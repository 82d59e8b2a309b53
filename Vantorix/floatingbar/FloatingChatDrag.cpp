#include "floatingbar/FloatingChatDrag.h"

#include "floatingbar/DesktopSidebarController.h"
#include "floatingbar/FloatingChatGeometry.h"

#include <QLineF>

namespace geometry = floatingchatgeometry;

FloatingChatDrag::FloatingChatDrag(Services services, const DesktopSidebarController &sidebar, QObject *parent)
    : QObject(parent), m_s(std::move(services)), m_sidebar(sidebar)
{}

FloatingChatDrag::~FloatingChatDrag()
{
    stopTracker();
}

double FloatingChatDrag::mediaTime() const
{
    return double(m_s.clock->monotonicMs()) / 1000.0;
}

std::optional<ScreenInfo> FloatingChatDrag::panelScreen() const
{
    if (m_panel)
        if (auto s = m_s.screens->screenMostOverlapping(m_panel->frame()))
            return s;
    return m_s.screens->mainScreen();
}

void FloatingChatDrag::handlePotentialDrag()
{
    m_samples.clear();
    if (m_panel)
        m_samples.append({mediaTime(), m_panel->frame().topLeft()});
    startTracker();
}

void FloatingChatDrag::stopTracker()
{
    m_trackerRunning = false;
    if (m_tracker)
        m_s.scheduler->cancel(m_tracker);
    m_tracker = 0;
}

void FloatingChatDrag::startTracker()
{
    stopTracker();
    m_trackerTicks = 0;
    m_trackerRunning = true;
    scheduleTrackerTick();
}

void FloatingChatDrag::scheduleTrackerTick()
{
    m_tracker = m_s.scheduler->schedule(kTrackerMs, this, [this] {
        m_tracker = 0;
        trackerTick();
        if (m_trackerRunning && !m_tracker)
            scheduleTrackerTick();
    });
}

void FloatingChatDrag::trackerTick()
{
    if (m_panel)
        m_panel->checkDragStarted();
    const QPointF pointer = m_s.screens->pointer();
    bool near = false;
    if (m_trash)
        near = QLineF(pointer, geometry::trashCentre(m_trash->frame())).length() <= kTrashRadius;
    if (near != m_trashActive) {
        m_trashActive = near;
        if (m_trash)
            m_trash->setActive(near);
    }
    if (m_panel) {
        const double now = mediaTime();
        m_samples.append({now, m_panel->frame().topLeft()});
        const double cutoff = now - kSampleWindow;
        int first = 0;
        while (first < m_samples.size() && m_samples[first].time < cutoff)
            ++first;
        m_samples.remove(0, first);
    }
    ++m_trackerTicks;
}

void FloatingChatDrag::handleDragStart()
{
    showTrash();
}

void FloatingChatDrag::showTrash()
{
    if (m_trash)
        return;
    const std::optional<ScreenInfo> screen = panelScreen();
    if (!screen || !m_s.makeTrashPanel)
        return;
    m_trashActive = false;
    const QRectF frame = geometry::trashFrame(screen->visibleFrame);
    m_trash = m_s.makeTrashPanel(frame);
    m_trash->setIgnoresMouseEvents(true);
    m_trash->setFrame(frame);
    m_trash->setAlpha(0);
    m_trash->orderFrontRegardless();
    m_trash->fadeTo(1, 180);
}

void FloatingChatDrag::hideTrash()
{
    if (!m_trash)
        return;
    std::shared_ptr<TrashPanel> fading = std::move(m_trash);
    m_trash.reset();
    m_trashActive = false;
    TrashPanel *raw = fading.get();
    raw->fadeTo(0, 150, [fading] { fading->orderOut(); });
}

QPointF FloatingChatDrag::dragVelocity() const
{
    if (m_samples.isEmpty())
        return {0, 0};
    const DragSample &last = m_samples.last();
    for (const DragSample &s : m_samples) {
        if (s.time >= last.time - kVelocityWindow) {
            if (s.time == last.time)
                return {0, 0};
            const double dt = last.time - s.time;
            return (last.origin - s.origin) / dt;
        }
    }
    return {0, 0};
}

void FloatingChatDrag::handleDragEnd(QPointF point)
{
    stopTracker();
    const QPointF velocity = dragVelocity();
    const bool moved = m_panel && m_panel->didFireDragStart();
    m_samples.clear();
    if (!moved) {
        hideTrash();
        return;
    }
    if (m_trash) {
        const double distance = QLineF(point, geometry::trashCentre(m_trash->frame())).length();
        hideTrash();
        if (distance <= kTrashRadius) {
            Q_EMIT droppedOnTrash();
            return;
        }
    }
    settle(velocity);
}

void FloatingChatDrag::settle(QPointF velocity)
{
    if (m_sidebar.panel() || !m_panel)
        return;
    const auto screen = panelScreen();
    if (!screen)
        return;
    animate(geometry::restingFrame(m_panel->frame(), screen->visibleFrame, velocity), velocity);
}

void FloatingChatDrag::stopSpring()
{
    if (!m_spring)
        return;
    m_spring->stop();
    m_spring->deleteLater();
    m_spring = nullptr;
}

void FloatingChatDrag::animate(const QRectF &target, QPointF velocity)
{
    stopSpring();
    if (!m_panel)
        return;
    QPointer<FloatingChatDrag> self(this);
    auto *spring = new SpringFrameAnimator(
        std::weak_ptr<FloatingPanel>(std::static_pointer_cast<FloatingPanel>(m_panel)), target, velocity,
        [self] {
            if (self && self->m_spring) {
                self->m_spring->deleteLater();
                self->m_spring = nullptr;
            }
        },
        *m_s.clock, m_s.scheduler, this);
    m_spring = spring;
    spring->start();
}

#include "moc_FloatingChatDrag.cpp"
