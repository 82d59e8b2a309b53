#include "floatingbar/WindowManager.h"

#include "floatingbar/EmployeeChatSelection.h"
#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "pipeline/ContentViewModel.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QLineF>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {
const QString kOpenFloatingChat = QStringLiteral("OpenFloatingChat");
const QString kCloseFloatingChat = QStringLiteral("CloseFloatingChat");
const QString kStartEmployeeVoiceCall = QStringLiteral("StartEmployeeVoiceCall");
const QString kExpandDesktopChat = QStringLiteral("Vantorix.expandDesktopChat");
const QString kHoverInspectorClose = QStringLiteral("HoverInspectorClose");

constexpr QSizeF kChatPanelSize{360, 540};
constexpr QSizeF kTrashSize{160, 120};

// Edge order on a tie: left, right, bottom, top.
WindowManager::Edge nearestEdge(const QPointF &centre, const QRectF &v)
{
    const double distances[4] = {centre.x() - v.left(), v.right() - centre.x(), centre.y() - v.top(),
                                 v.bottom() - centre.y()};
    const WindowManager::Edge edges[4] = {WindowManager::Edge::Left, WindowManager::Edge::Right,
                                          WindowManager::Edge::Bottom, WindowManager::Edge::Top};
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (distances[i] < distances[best])
            best = i;
    return edges[best];
}
} // namespace

// In the y-up space a rectangle's QRectF::top() is its lowest edge (min y) and
// bottom() its highest (max y); the helpers below say which they mean.
namespace {
double minY(const QRectF &r)
{
    return r.y();
}
double maxY(const QRectF &r)
{
    return r.y() + r.height();
}
} // namespace

WindowManager::WindowManager(Services services, QObject *parent)
    : QObject(parent), m_s(std::move(services)),
      m_sidebar(DesktopSidebarController::Services{m_s.screens, m_s.surfaces, m_s.scheduler, m_s.ownPid})
{
    if (m_s.employees) {
        m_employees = m_s.employees;
    } else {
        m_ownEmployees = std::make_unique<LocalEmployeeChatSelection>();
        m_employees = m_ownEmployees.get();
    }
    observeFloatingChatNotifications();
}

WindowManager::~WindowManager()
{
    closeAllWindows();
    QObject::disconnect(m_signInWatch);
}

void WindowManager::log(const QString &line) const
{
    verboseLog(line);
}

double WindowManager::mediaTime() const
{
    return double(m_s.clock->monotonicMs()) / 1000.0;
}

std::optional<ScreenInfo> WindowManager::screenOf(const QRectF &frame) const
{
    return m_s.screens->screenMostOverlapping(frame);
}

std::optional<ScreenInfo> WindowManager::windowScreen(const QRectF &frame) const
{
    if (auto s = screenOf(frame))
        return s;
    return m_s.screens->mainScreen();
}

// ---- windows -----------------------------------------------------------------

void WindowManager::showMainWindow()
{
    if (!m_viewModel)
        return;
    if (m_desktop) {
        keepWindowOnScreen(*m_desktop);
    } else {
        if (!m_s.makeDesktopWindow) {
            log(QStringLiteral("[WindowManager] The desktop window is not available"));
            return;
        }
        QPointer<WindowManager> self(this);
        auto capture = [self] {
            if (self && self->m_screenContext)
                self->m_screenContext->captureContext(false);
        };
        auto window = m_s.makeDesktopWindow(capture);
        if (!window) {
            log(QStringLiteral("[WindowManager] The desktop window is not available"));
            return;
        }
        window->setDelegate(this);
        QRectF frame(QPointF(0, 0), kDesktopSize);
        if (auto main = m_s.screens->mainScreen()) {
            const QRectF v = main->visibleFrame;
            frame.moveTopLeft(QPointF(v.center().x() - frame.width() / 2, v.center().y() - frame.height() / 2));
        }
        window->setFrame(frame);
        m_desktop = std::move(window);
    }
    m_desktop->makeKeyAndOrderFront();
}

bool WindowManager::isMainWindowVisible() const
{
    return m_desktop && m_desktop->isVisible();
}

void WindowManager::keepWindowOnScreen(ManagedWindow &window)
{
    if (window.isFullScreen())
        return;
    const QRectF f = window.frame();
    std::optional<ScreenInfo> screen = screenOf(f);
    if (!screen)
        screen = m_s.screens->mainScreen();
    if (!screen) {
        const auto all = m_s.screens->screens();
        if (all.isEmpty())
            return;
        screen = all.first();
    }
    const QRectF v = screen->visibleFrame;
    const double width = std::min(f.width(), v.width());
    const double height = std::min(f.height(), v.height());
    const double x = std::min(std::max(f.x(), v.x()), v.x() + v.width() - width);
    const double y = std::min(std::max(minY(f), minY(v)), maxY(v) - height);
    const QRectF fitted(x, y, width, height);
    if (fitted != f)
        window.setFrame(fitted);
}

void WindowManager::showChatHub()
{
    if (!m_viewModel)
        return;
    if (m_chatHub) {
        m_chatHub->makeKeyAndOrderFront();
        return;
    }
    if (!m_s.makeChatHub) {
        log(QStringLiteral("[WindowManager] The Chat Hub is not available"));
        return;
    }
    QRectF v(0, 0, 1440, 900);
    if (auto main = m_s.screens->mainScreen())
        v = main->visibleFrame;
    else if (!m_s.screens->screens().isEmpty())
        v = m_s.screens->screens().first().visibleFrame;
    const double width = std::max(0.85 * v.width(), 900.0);
    const double height = std::max(0.8 * v.height(), 640.0);
    const QRectF frame(v.center().x() - width / 2, v.center().y() - height / 2, width, height);
    QPointer<WindowManager> self(this);
    auto window = m_s.makeChatHub(frame, [self] {
        if (self && self->m_chatHub)
            self->m_chatHub->orderOut();
    });
    window->setDelegate(this);
    window->setFrame(frame);
    m_chatHub = std::move(window);
    m_chatHub->makeKeyAndOrderFront();
}

void WindowManager::showCompactSignIn(const QString &message, SignedIn onSignedIn)
{
    if (m_signInPanel && !m_signInPanel->isClosing()) {
        m_signInPanel->present();
        return;
    }
    if (!m_viewModel)
        return;
    if (!m_s.makeSignInPanel) {
        log(QStringLiteral("[WindowManager] The sign-in panel is not available"));
        return;
    }
    if (m_signInPanel)
        m_closingPanels.append(m_signInPanel); // still fading out; replaced
    QPointer<WindowManager> self(this);
    auto panel = m_s.makeSignInPanel(message, std::move(onSignedIn), [self](SignInPanelHandle *closed) {
        if (!self)
            return;
        std::shared_ptr<SignInPanelHandle> keep;
        for (int i = 0; i < self->m_closingPanels.size(); ++i)
            if (self->m_closingPanels[i].get() == closed)
                keep = self->m_closingPanels.takeAt(i);
        if (self->m_signInPanel.get() == closed) {
            keep = std::move(self->m_signInPanel);
            QObject::disconnect(self->m_signInWatch);
            self->m_signInWatch = {};
        }
        // The handle goes once its own close call has returned.
        if (keep)
            QTimer::singleShot(0, self, [keep] {});
    });
    if (!panel)
        return;
    m_signInPanel = panel;
    QObject::disconnect(m_signInWatch);
    ContentViewModel *vm = m_viewModel;
    m_signInWatch = connect(
        vm, &ContentViewModel::userEmailChanged, this,
        [this, vm] {
            const QString email = vm->userEmail();
            if (email.isEmpty())
                return;
            const auto token = m_s.loadAccessToken ? m_s.loadAccessToken() : std::nullopt;
            if (token && !token->isEmpty() && m_signInPanel)
                m_signInPanel->dismiss();
        },
        Qt::QueuedConnection);
    panel->present();
    log(QStringLiteral("[WindowManager] Showing the compact sign-in: %1").arg(message));
}

bool WindowManager::windowShouldClose(ManagedWindow &window)
{
    if (&window == m_desktop.get() || &window == m_chatHub.get()) {
        window.orderOut();
        return false;
    }
    if (&window == m_screenContextPanel.get()) {
        hideScreenContextDebug();
        if (m_screenContext)
            m_screenContext->setShowDebugWindow(false);
        return false;
    }
    if (&window == m_hoverInfo.get()) {
        closeHoverInspector();
        return false;
    }
    return true;
}

void WindowManager::windowWillClose(ManagedWindow &window)
{
    if (&window == m_desktop.get())
        log(QStringLiteral("[WindowManager] Main window closing, app will continue running"));
}

void WindowManager::closeAllWindows()
{
    m_sidebar.deactivate();
    if (m_signInPanel) {
        m_signInPanel->orderOut();
        m_signInPanel.reset();
    }
    if (m_desktop)
        m_desktop->orderOut();
    if (m_chatHub)
        m_chatHub->orderOut();
    hideScreenContextDebug();
    closeHoverInspector();
    stopTracker();
    hideFloatingChatTrash();
    stopSpring();
    if (m_chatPanel) {
        m_chatPanel->orderOut();
        m_chatPanel.reset();
    }
}

void WindowManager::screensChanged()
{
    reframeHoverOverlay();
    m_sidebar.screensChanged();
}

// ---- debugging panels ------------------------------------------------------------

void WindowManager::showScreenContextDebug()
{
    if (!m_screenContext)
        return;
    if (!m_screenContextPanel) {
        if (!m_s.makeScreenContextDebugPanel) {
            log(QStringLiteral("[WindowManager] The screen-context debug panel is not available"));
            return;
        }
        auto panel = m_s.makeScreenContextDebugPanel(*m_screenContext);
        QRectF frame(0, 0, 500, 300);
        if (auto main = m_s.screens->mainScreen()) {
            const QRectF v = main->visibleFrame;
            frame = QRectF(v.x() + v.width() - 500 - 20, maxY(v) - 300 - 100, 500, 300);
        }
        panel->setFrame(frame);
        panel->setLevel(WindowLevel::Floating);
        panel->setDelegate(this);
        m_screenContextPanel = std::move(panel);
    }
    m_screenContextPanel->makeKeyAndOrderFront();
    m_screenContextPanel->orderFrontRegardless();
    // One capture after half a second; the manager ignores it while one runs.
    m_s.scheduler->schedule(kCaptureDelayMs, this, [this] {
        if (m_screenContext)
            m_screenContext->captureContext(false);
    });
}

void WindowManager::dropLater(std::unique_ptr<ManagedWindow> window)
{
    if (!window)
        return;
    window->orderOut();
    window->setDelegate(nullptr);
    // Its own close command may be running this; it goes once that returns.
    QTimer::singleShot(0, this, [keep = std::shared_ptr<ManagedWindow>(std::move(window))] {});
}

void WindowManager::hideScreenContextDebug()
{
    dropLater(std::move(m_screenContextPanel));
}

std::optional<ScreenInfo> WindowManager::primaryDisplay() const
{
    for (const ScreenInfo &s : m_s.screens->screens())
        if (s.frame.topLeft() == QPointF(0, 0))
            return s;
    return m_s.screens->mainScreen();
}

void WindowManager::showHoverInspector()
{
    if (!m_hoverInspector)
        return;
    if (!m_hoverInspector->enabled())
        m_hoverInspector->start();
    const auto screen = primaryDisplay();
    if (!screen)
        return;
    if (m_hoverOverlay) {
        m_hoverOverlay->orderFrontRegardless();
    } else if (m_s.makeHoverOverlay) {
        m_hoverOverlay = m_s.makeHoverOverlay(*m_hoverInspector, screen->frame);
        m_hoverOverlay->setIgnoresMouseEvents(true);
        m_hoverOverlay->setFrame(screen->frame);
        m_hoverOverlay->orderFrontRegardless();
    }
    if (m_hoverInfo) {
        m_hoverInfo->orderFrontRegardless();
    } else if (m_s.makeHoverInfoPanel) {
        m_hoverInfo = m_s.makeHoverInfoPanel(*m_hoverInspector);
        const QRectF v = screen->visibleFrame;
        m_hoverInfo->setFrame(QRectF(v.x() + v.width() - 360 - 20, minY(v) + 40, 360, 560));
        m_hoverInfo->setLevel(WindowLevel::Floating);
        m_hoverInfo->setDelegate(this);
        m_hoverInfo->orderFrontRegardless();
    }
    m_hoverScreenObserver = true;
    if (!m_hoverCloseObserver) {
        m_hoverCloseObserver = std::make_unique<QObject>();
        QPointer<WindowManager> self(this);
        m_s.notifications->observe(kHoverInspectorClose, m_hoverCloseObserver.get(), [self](const Notification &) {
            if (self)
                QTimer::singleShot(0, self, [self] {
                    if (self)
                        self->closeHoverInspector();
                });
        });
    }
}

void WindowManager::reframeHoverOverlay()
{
    if (!m_hoverScreenObserver)
        return;
    const auto screen = primaryDisplay();
    if (!screen || !m_hoverOverlay)
        return;
    m_hoverOverlay->setFrame(screen->frame);
}

void WindowManager::closeHoverInspector()
{
    if (m_hoverInspector)
        m_hoverInspector->stop();
    dropLater(std::move(m_hoverOverlay));
    dropLater(std::move(m_hoverInfo));
    m_hoverScreenObserver = false;
    m_hoverCloseObserver.reset();
}

// ---- floating chat ----------------------------------------------------------------

void WindowManager::observeFloatingChatNotifications()
{
    QPointer<WindowManager> self(this);
    m_s.notifications->observe(kOpenFloatingChat, this, [self](const Notification &n) {
        if (!self)
            return;
        const QVariant pop = n.userInfo.value(QStringLiteral("popIntoMain"));
        if (pop.typeId() == QMetaType::Bool && pop.toBool())
            return; // for the desktop window
        const QVariant id = n.userInfo.value(QStringLiteral("employeeId"));
        std::optional<QString> employee;
        if (id.typeId() == QMetaType::QString)
            employee = id.toString();
        QTimer::singleShot(0, self, [self, employee] {
            if (self)
                self->showFloatingChat(employee);
        });
    });
    m_s.notifications->observe(kCloseFloatingChat, this, [self](const Notification &) {
        if (self)
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->closeFloatingChat();
            });
    });
}

void WindowManager::showFloatingChat(const std::optional<QString> &employeeId)
{
    if (!m_viewModel)
        return;
    if (employeeId) {
        m_employees->setSelectedEmployeeId(*employeeId);
        m_employees->markRead(*employeeId);
    }
    if (!m_chatPanel) {
        if (!m_s.makeFloatingChatPanel) {
            log(QStringLiteral("[WindowManager] The floating chat is not available"));
            return;
        }
        QPointer<WindowManager> self(this);
        FloatingChatActions actions;
        actions.onClose = [self] {
            if (self)
                self->closeFloatingChat();
        };
        actions.onPopIntoMain = [self] {
            if (self)
                self->popFloatingChatIntoMain();
        };
        actions.onStartVoice = [self] {
            if (self)
                self->startFloatingChatVoiceCall();
        };
        actions.onModeChange = [self](FloatingChatMode mode) {
            if (self)
                self->setFloatingChatMode(mode);
        };
        actions.onDragEnd = [self] {
            if (self)
                self->handleFloatingChatDragEnd(self->m_s.screens->pointer());
        };
        auto panel = m_s.makeFloatingChatPanel(std::move(actions));
        panel->setLevel(WindowLevel::Status);
        panel->setFrame(QRectF(panel->frame().topLeft(), kChatPanelSize));
        panel->onPotentialDragBegin = [self] {
            if (self)
                self->handleFloatingChatPotentialDrag();
        };
        panel->onDragStart = [self] {
            if (self)
                self->handleFloatingChatDragStart();
        };
        panel->onDragEnd = [self](QPointF p) {
            if (self)
                self->handleFloatingChatDragEnd(p);
        };
        if (auto main = m_s.screens->mainScreen()) {
            const QRectF v = main->visibleFrame;
            panel->setFrame(QRectF(v.x() + v.width() - kChatPanelSize.width() - 6,
                                   maxY(v) - kChatPanelSize.height() - 80, kChatPanelSize.width(),
                                   kChatPanelSize.height()));
        }
        m_chatPanel = std::move(panel);
    }
    m_s.notifications->post(kExpandDesktopChat);
    setFloatingChatMode(FloatingChatMode::Expanded);
    if (m_chatPanel)
        m_chatPanel->makeKeyAndOrderFront();
}

void WindowManager::stopSpring()
{
    if (!m_spring)
        return;
    m_spring->stop();
    m_spring->deleteLater();
    m_spring = nullptr;
}

void WindowManager::setFloatingChatMode(FloatingChatMode mode)
{
    if (!m_chatPanel)
        return;
    stopSpring();
    m_chatPanel->showMode(mode == FloatingChatMode::Expanded);
    if (mode == FloatingChatMode::Expanded) {
        const auto screen = windowScreen(m_chatPanel->frame());
        if (!screen)
            return;
        QPointer<WindowManager> self(this);
        m_sidebar.activate(m_chatPanel, *screen, [self]() -> QList<ManagedWindow *> {
            QList<ManagedWindow *> own;
            if (!self)
                return own;
            if (self->m_desktop)
                own.append(self->m_desktop.get());
            if (self->m_chatHub)
                own.append(self->m_chatHub.get());
            return own;
        });
        m_chatPanel->makeKeyAndOrderFront();
        return;
    }
    m_sidebar.deactivate();
    m_chatPanel->setMovable(true);
    m_chatPanel->setLevel(WindowLevel::Status);
    const QRectF f = m_chatPanel->frame();
    std::optional<QRectF> visible;
    if (const auto screen = windowScreen(f))
        visible = screen->visibleFrame;
    const QPointF origin = collapsedOrigin(f, visible);
    m_chatPanel->animateFrame(QRectF(origin, QSizeF(kBubble, kBubble)), kCollapseMs);
}

QPointF WindowManager::collapsedOrigin(const QRectF &f, const std::optional<QRectF> &visible)
{
    const double y = maxY(f) - kBubble;
    if (!visible)
        return {f.x(), y};
    const QRectF &v = *visible;
    const QPointF centre(f.center().x(), y + kBubble / 2);
    QPointF origin;
    switch (nearestEdge(centre, v)) {
    case Edge::Left:
        origin = {v.x() + kEdgeMargin, y};
        break;
    case Edge::Right:
        origin = {v.x() + v.width() - kBubble - kEdgeMargin, y};
        break;
    case Edge::Top:
        origin = {f.x(), maxY(v) - kBubble - kEdgeMargin};
        break;
    case Edge::Bottom:
        origin = {f.x(), minY(v) + kEdgeMargin};
        break;
    }
    origin.setX(std::clamp(origin.x(), v.x() + kEdgeMargin, v.x() + v.width() - kBubble - kEdgeMargin));
    origin.setY(std::clamp(origin.y(), minY(v) + kEdgeMargin, maxY(v) - kBubble - kEdgeMargin));
    return origin;
}

void WindowManager::closeFloatingChat()
{
    m_sidebar.deactivate();
    stopTracker();
    hideFloatingChatTrash();
    stopSpring();
    if (m_chatPanel) {
        m_chatPanel->orderOut();
        // The panel's own button may be running this; it goes after that returns.
        QTimer::singleShot(0, this, [keep = std::move(m_chatPanel)] {});
        m_chatPanel.reset();
    }
}

void WindowManager::popFloatingChatIntoMain()
{
    closeFloatingChat();
    showMainWindow();
    m_s.notifications->post(kOpenFloatingChat,
                            {{QStringLiteral("popIntoMain"), true},
                             {QStringLiteral("employeeId"), m_employees->selectedEmployeeId().value_or(QString())}});
}

void WindowManager::startFloatingChatVoiceCall()
{
    m_s.notifications->post(kStartEmployeeVoiceCall,
                            {{QStringLiteral("employeeId"), m_employees->selectedEmployeeId().value_or(QString())}});
}

// ---- drag, throw and trash ----------------------------------------------------------

void WindowManager::handleFloatingChatPotentialDrag()
{
    m_samples.clear();
    if (m_chatPanel)
        m_samples.append({mediaTime(), m_chatPanel->frame().topLeft()});
    startFloatingChatTrashTracker();
}

void WindowManager::stopTracker()
{
    m_trackerRunning = false;
    if (m_tracker)
        m_s.scheduler->cancel(m_tracker);
    m_tracker = 0;
}

void WindowManager::startFloatingChatTrashTracker()
{
    stopTracker();
    m_trackerTicks = 0;
    m_trackerRunning = true;
    scheduleTrackerTick();
}

void WindowManager::scheduleTrackerTick()
{
    m_tracker = m_s.scheduler->schedule(kTrackerMs, this, [this] {
        m_tracker = 0;
        floatingChatTrackerTick();
        if (m_trackerRunning && !m_tracker)
            scheduleTrackerTick();
    });
}

void WindowManager::floatingChatTrackerTick()
{
    if (m_chatPanel)
        m_chatPanel->checkDragStarted();
    const QPointF pointer = m_s.screens->pointer();
    bool near = false;
    if (m_trash)
        near = QLineF(pointer, trashCentre(m_trash->frame())).length() <= kTrashRadius;
    if (near != m_trashActive) {
        m_trashActive = near;
        if (m_trash)
            m_trash->setActive(near);
    }
    if (m_chatPanel) {
        const double now = mediaTime();
        m_samples.append({now, m_chatPanel->frame().topLeft()});
        const double cutoff = now - kSampleWindow;
        int first = 0;
        while (first < m_samples.size() && m_samples[first].time < cutoff)
            ++first;
        m_samples.remove(0, first);
    }
    ++m_trackerTicks;
}

QPointF WindowManager::trashCentre(const QRectF &trashFrame)
{
    return {trashFrame.center().x(), minY(trashFrame) + 48};
}

void WindowManager::handleFloatingChatDragStart()
{
    showFloatingChatTrash();
}

void WindowManager::showFloatingChatTrash()
{
    if (m_trash)
        return;
    std::optional<ScreenInfo> screen = m_chatPanel ? windowScreen(m_chatPanel->frame()) : m_s.screens->mainScreen();
    if (!screen || !m_s.makeTrashPanel)
        return;
    m_trashActive = false;
    const QRectF v = screen->visibleFrame;
    const QRectF frame(v.center().x() - kTrashSize.width() / 2, minY(v) + 24, kTrashSize.width(), kTrashSize.height());
    m_trash = m_s.makeTrashPanel(frame);
    m_trash->setIgnoresMouseEvents(true);
    m_trash->setFrame(frame);
    m_trash->setAlpha(0);
    m_trash->orderFrontRegardless();
    m_trash->fadeTo(1, 180);
}

void WindowManager::hideFloatingChatTrash()
{
    if (!m_trash)
        return;
    std::shared_ptr<TrashPanel> fading = std::move(m_trash);
    m_trash.reset();
    m_trashActive = false;
    TrashPanel *raw = fading.get();
    raw->fadeTo(0, 150, [fading] { fading->orderOut(); });
}

QPointF WindowManager::floatingChatDragVelocity() const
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

void WindowManager::handleFloatingChatDragEnd(QPointF point)
{
    stopTracker();
    const QPointF velocity = floatingChatDragVelocity();
    const bool moved = m_chatPanel && m_chatPanel->didFireDragStart();
    m_samples.clear();
    if (!moved) {
        hideFloatingChatTrash();
        return;
    }
    if (m_trash) {
        const double distance = QLineF(point, trashCentre(m_trash->frame())).length();
        hideFloatingChatTrash();
        if (distance <= kTrashRadius) {
            closeFloatingChat();
            return;
        }
    } else {
        hideFloatingChatTrash();
    }
    settleFloatingChat(velocity);
}

void WindowManager::settleFloatingChat(QPointF velocity)
{
    if (m_sidebar.panel() || !m_chatPanel)
        return;
    const auto screen = windowScreen(m_chatPanel->frame());
    if (!screen)
        return;
    animateFloatingChat(floatingChatTargetFrame(m_chatPanel->frame(), screen->visibleFrame, velocity), velocity);
}

QRectF WindowManager::floatingChatTargetFrame(const QRectF &f, const QRectF &v, QPointF velocity)
{
    const double ax = std::abs(velocity.x()), ay = std::abs(velocity.y());
    const double speed = std::max(ax, ay);
    Edge edge;
    if (speed > kThrowSpeed) {
        if (ax >= ay)
            edge = velocity.x() > 0 ? Edge::Right : Edge::Left;
        else
            edge = velocity.y() > 0 ? Edge::Top : Edge::Bottom;
    } else {
        edge = nearestEdge(f.center(), v);
    }
    QPointF origin = f.topLeft();
    switch (edge) {
    case Edge::Left:
        origin.setX(v.x() + kEdgeMargin);
        break;
    case Edge::Right:
        origin.setX(v.x() + v.width() - f.width() - kEdgeMargin);
        break;
    case Edge::Top:
        origin.setY(maxY(v) - f.height() - kEdgeMargin);
        break;
    case Edge::Bottom:
        origin.setY(minY(v) + kEdgeMargin);
        break;
    }
    origin.setX(std::min(v.x() + v.width() - f.width() - kEdgeMargin, std::max(v.x() + kEdgeMargin, origin.x())));
    origin.setY(std::min(maxY(v) - f.height() - kEdgeMargin, std::max(minY(v) + kEdgeMargin, origin.y())));
    return {origin, f.size()};
}

void WindowManager::animateFloatingChat(const QRectF &target, QPointF velocity)
{
    stopSpring();
    if (!m_chatPanel)
        return;
    QPointer<WindowManager> self(this);
    auto *spring = new SpringFrameAnimator(
        std::weak_ptr<FloatingPanel>(std::static_pointer_cast<FloatingPanel>(m_chatPanel)), target, velocity,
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
