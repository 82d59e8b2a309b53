#include "Holdwell/recentmedia/RecentMediaWindowController.h"

#include "Holdwell/recentmedia/RecentMediaLogging.h"
#include "Holdwell/recentmedia/RecentMediaPresentationLease.h"
#include "Holdwell/recentmedia/RecentMediaQueue.h"
#include "Holdwell/recentmedia/RecentMediaShelfPanel.h"
#include "Holdwell/recentmedia/ShelfGeometry.h"

#include "platform/desktop/InputEventMonitor.h"
#include "platform/desktop/MotionPreference.h"

#include <QPointer>
#include <algorithm>

namespace {
// The zone at the corner where scrolling reveals a hidden shelf.
constexpr double kRevealZoneHeight = 220;
} // namespace

RecentMediaWindowController::RecentMediaWindowController(Services s, RecentMediaShelfPanel &panel, QObject *parent)
    : QObject(parent), m_queue(s.queue), m_screens(s.screens), m_motion(s.motion), m_scheduler(s.scheduler),
      m_input(s.input), m_history(std::move(s.history)), m_changeCount(std::move(s.changeCount)),
      m_pollClipboard(std::move(s.pollClipboard)), m_shouldDismissOnPaste(std::move(s.shouldDismissOnPaste)),
      m_leasePath(std::move(s.leasePath)), m_panel(panel)
{}

RecentMediaWindowController::~RecentMediaWindowController()
{
    m_scheduler.cancel(m_retry);
    m_scheduler.cancel(m_refreshTimer);
    if (m_monitoring && m_input)
        m_input->stop();
}

void RecentMediaWindowController::start()
{
    if (m_started)
        return;
    m_started = true;
    if (m_leasePath)
        m_lease = std::make_unique<RecentMediaPresentationLease>(*m_leasePath);
    connect(&m_queue, &RecentMediaQueue::itemsChanged, this, &RecentMediaWindowController::scheduleRefresh);
    connect(&m_queue, &RecentMediaQueue::dismissedIDsChanged, this, &RecentMediaWindowController::scheduleRefresh);
    connect(&m_queue.expansion(), &RecentMediaStackExpansion::revealCountChanged, this,
            &RecentMediaWindowController::scheduleRefresh);
    connect(&m_queue.expansion(), &RecentMediaStackExpansion::isHiddenChanged, this,
            &RecentMediaWindowController::scheduleRefresh);
    updateOwnership();
    if (!m_owns)
        scheduleRetry();
}

void RecentMediaWindowController::scheduleRetry()
{
    m_retry = m_scheduler.schedule(kOwnershipRetryMs, this, [this] {
        m_retry = {};
        updateOwnership();
        if (!m_owns)
            scheduleRetry();
    });
}

void RecentMediaWindowController::updateOwnership()
{
    if (m_owns)
        return;
    if (m_lease) {
        const RecentMediaPresentationLease::Result r = m_lease->acquire();
        if (r.outcome == RecentMediaPresentationLease::Outcome::Failed) {
            // Tried again every few seconds: said when the reason changes, not at each try.
            if (r.error != m_leaseError)
                qCWarning(lcRecentMedia).noquote()
                    << QStringLiteral("Holdwell media presentation is unavailable: %1").arg(r.error);
            m_leaseError = r.error;
            return;
        }
        m_leaseError.clear();
        if (r.outcome == RecentMediaPresentationLease::Outcome::HeldElsewhere) {
            m_waited = true;
            return;
        }
    }
    m_owns = true;
    m_scheduler.cancel(m_retry);
    m_retry = {};
    // The shelf is this process's to show; it shows with the next copied picture.
    qCDebug(lcRecentMedia) << "[RecentMediaWindowController] holds the shelf (it shows with the next copied picture)";
    // A process that takes over from another starts hidden, until the next
    // copy or a reveal.
    if (m_waited)
        m_queue.hideStack();
    installMonitors();
    Q_EMIT ownershipChanged();
    refreshPresentation();
}

void RecentMediaWindowController::installMonitors()
{
    if (m_monitoring || !m_input)
        return;
    QPointer<RecentMediaWindowController> self(this);
    m_monitoring = m_input->start([self](const InputEvent &e) {
        if (self)
            self->received(e);
    });
    if (!m_monitoring)
        qCDebug(lcRecentMedia) << "[RecentMediaWindowController] input watch: not available";
}

void RecentMediaWindowController::received(const InputEvent &e)
{
    const QPointF at = m_screens.space().fromWindowSystem(QPointF(e.x, e.y));
    const double t = double(e.timeMs) / 1000.0;
    switch (e.kind) {
    case InputEvent::Kind::KeyDown:
        handleKeyDown(e);
        break;
    case InputEvent::Kind::Scroll: {
        MediaShelfScrollInput in;
        in.deltaX = e.deltaX;
        in.deltaY = e.deltaY;
        in.precise = e.precise;
        in.timestamp = t;
        handleScroll(in, at);
        break;
    }
    case InputEvent::Kind::Motion:
        handlePointerMove(e.deltaY, at, t);
        break;
    case InputEvent::Kind::MouseDown:
        Q_EMIT mouseDown(QPointF(e.x, e.y));
        break;
    }
}

void RecentMediaWindowController::handleKeyDown(const InputEvent &e)
{
    if (!m_owns)
        return;
    if (m_shouldDismissOnPaste && !m_shouldDismissOnPaste())
        return;
    if (e.autoRepeat || e.key != InputEvent::Key::V || e.modifiers != InputEvent::Control)
        return;
    const quint64 count = m_changeCount ? m_changeCount() : 0;
    m_scheduler.schedule(0, this, [this, count] {
        if (m_pollClipboard)
            m_pollClipboard();
        m_queue.dismissPasted(count);
    });
}

std::optional<ScreenInfo> RecentMediaWindowController::targetScreen() const
{
    const QList<ScreenInfo> screens = m_screens.screens();
    if (screens.isEmpty())
        return std::nullopt;
    if (m_targetFrame)
        if (auto s = m_screens.screenMostOverlapping(*m_targetFrame); s && screens.contains(*s))
            return s;
    if (auto s = m_screens.mainScreen())
        return s;
    if (auto s = m_screens.screenUnderPointer())
        return s;
    return screens.first();
}

QList<ClipboardItem> RecentMediaWindowController::presentedItems() const
{
    const RecentMediaStackExpansion &x = m_queue.expansion();
    QList<ClipboardItem> list;
    if (x.isHidden())
        return list;
    if (x.revealCount() < 1)
        list = m_queue.autoVisibleItems();
    else
        list = m_queue.mediaItems(m_history ? m_history() : QList<ClipboardItem>()).mid(0, x.revealCount());
    if (const auto screen = targetScreen())
        list = list.mid(0, shelfgeometry::tilesThatFit(screen->visibleFrame.height()));
    return list;
}

void RecentMediaWindowController::scheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    m_refreshTimer = m_scheduler.schedule(0, this, [this] {
        m_refreshQueued = false;
        m_refreshTimer = {};
        refreshPresentation();
    });
}

void RecentMediaWindowController::historyChanged()
{
    if (m_queue.expansion().revealCount() > 0)
        scheduleRefresh();
}

void RecentMediaWindowController::screensChanged()
{
    scheduleRefresh();
}

void RecentMediaWindowController::refreshPresentation()
{
    if (!m_owns)
        return;
    const auto screen = targetScreen();
    if (!screen)
        return;
    const QRectF v = screen->visibleFrame;
    const QList<ClipboardItem> list = presentedItems();
    QList<QUuid> ids;
    for (const ClipboardItem &i : list)
        ids.append(i.id);
    const QRectF target = shelfgeometry::panelFrame(v, int(list.size()));
    if (ids == m_presentedIDs && m_targetFrame && *m_targetFrame == target)
        return;
    const int revision = ++m_revision;
    m_targetFrame = target;
    if (list.isEmpty()) {
        Q_EMIT presentsNothing();
        m_queue.expansion().setRevealCount(0);
    }
    const bool wasVisible = m_panel.isVisible();
    const bool animate = wasVisible && !m_motion.reduceMotion();
    if (animate) {
        const double height = std::min(std::max(m_panel.frame().height(), target.height()), v.height());
        m_panel.setFrame(QRectF(target.x(), target.y(), target.width(), height));
    } else {
        m_panel.setFrame(target);
    }
    if (!wasVisible && !list.isEmpty())
        m_panel.orderFront();
    m_presentedIDs = ids;
    QPointer<RecentMediaWindowController> self(this);
    if (animate) {
        m_panel.setItems(list, true, [self, revision] {
            if (self)
                self->finishPresentation(revision);
        });
    } else {
        m_panel.setItems(list, false, {});
        finishPresentation(revision);
    }
}

void RecentMediaWindowController::finishPresentation(int revision)
{
    if (revision != m_revision || !m_targetFrame)
        return;
    if (m_presentedIDs.isEmpty())
        m_panel.orderOut();
    m_panel.setFrame(*m_targetFrame);
}

std::optional<QRectF> RecentMediaWindowController::visiblePanelFrame() const
{
    if (!m_panel.isVisible())
        return std::nullopt;
    return m_panel.frame();
}

std::optional<QUuid> RecentMediaWindowController::tileID(QPointF at) const
{
    if (!m_panel.isVisible())
        return std::nullopt;
    const QRectF frame = m_panel.frame();
    const int n = int(m_presentedIDs.size());
    for (int i = 0; i < n; ++i)
        if (shelfgeometry::tileRect(frame, i, n).contains(at))
            return m_presentedIDs.at(i);
    return std::nullopt;
}

bool RecentMediaWindowController::hasRevealableMedia() const
{
    const QSet<QUuid> dismissed = m_queue.dismissedIDs();
    const QList<ClipboardItem> history = m_history ? m_history() : QList<ClipboardItem>();
    return std::any_of(history.begin(), history.end(),
                       [&](const ClipboardItem &i) { return i.isMedia() && !dismissed.contains(i.id); });
}

int RecentMediaWindowController::maxRevealCount() const
{
    int count = int(m_queue.mediaItems(m_history ? m_history() : QList<ClipboardItem>()).size());
    if (const auto screen = targetScreen())
        count = std::min(count, shelfgeometry::tilesThatFit(screen->visibleFrame.height()));
    return count;
}

void RecentMediaWindowController::reveal(int steps)
{
    if (!hasRevealableMedia())
        return;
    RecentMediaStackExpansion &x = m_queue.expansion();
    const int shown = int(m_queue.autoVisibleItems().size());
    const int max = maxRevealCount();
    const int current = x.revealCount();
    const int base = x.isHidden() ? 0 : current != 0 ? current : shown;
    const int next = std::clamp(base + steps, 0, std::max(max, 0));
    if (next == current && !x.isHidden())
        return;
    x.setHidden(false);
    x.setRevealCount(next);
}

bool RecentMediaWindowController::handleScroll(const MediaShelfScrollInput &e, QPointF at)
{
    if (!m_owns)
        return false;
    const MediaTileSwipeIntent::Result swipe = m_swipeIntent.update(e, tileID(at));
    for (const MediaTileSwipeUpdate &u : swipe.updates)
        Q_EMIT swipeUpdate(u);
    if (swipe.handled)
        return true;
    QRectF zone;
    if (m_panel.isVisible()) {
        zone = m_panel.frame();
    } else {
        const auto screen = targetScreen();
        if (!screen)
            return false;
        zone = QRectF(screen->visibleFrame.x(), screen->visibleFrame.y(), shelfgeometry::kColumnWidth,
                      kRevealZoneHeight);
    }
    if (!zone.contains(at)) {
        m_scrollIntent.accumulated = 0;
        m_scrollIntent.revealSteps = 0;
        return false;
    }
    if (!hasRevealableMedia())
        return false;
    switch (m_scrollIntent.update(e)) {
    case MediaStackCornerIntent::Action::None:
        return false;
    case MediaStackCornerIntent::Action::Reveal:
        reveal(m_scrollIntent.revealSteps);
        return true;
    case MediaStackCornerIntent::Action::Hide:
        m_queue.hideStack();
        return true;
    }
    return false;
}

void RecentMediaWindowController::handlePointerMove(double deltaY, QPointF at, double timestamp)
{
    if (!m_owns)
        return;
    const auto screen = targetScreen();
    if (!screen)
        return;
    switch (m_cornerIntent.update(at, deltaY, timestamp, screen->frame)) {
    case MediaStackCornerIntent::Action::None:
        break;
    case MediaStackCornerIntent::Action::Reveal:
        reveal(1);
        break;
    case MediaStackCornerIntent::Action::Hide:
        m_queue.hideStack();
        break;
    }
}

#include "moc_RecentMediaWindowController.cpp"
