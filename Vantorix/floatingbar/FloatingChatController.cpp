#include "floatingbar/FloatingChatController.h"

#include "floatingbar/EmployeeChatSelection.h"
#include "floatingbar/FloatingChatGeometry.h"
#include "foundation/FileLog.h"

#include "platform/NotificationCenter.h"

#include <QPointer>
#include <QTimer>

namespace geometry = floatingchatgeometry;

FloatingChatController::FloatingChatController(Services services, Host &host, QObject *parent)
    : QObject(parent), m_s(std::move(services)), m_host(host),
      m_sidebar(DesktopSidebarController::Services{m_s.screens, m_s.surfaces, m_s.scheduler, m_s.ownPid}),
      m_drag(FloatingChatDrag::Services{m_s.screens, m_s.clock, m_s.scheduler, m_s.makeTrashPanel}, m_sidebar)
{
    connect(&m_drag, &FloatingChatDrag::droppedOnTrash, this, [this] {
        verboseLog(QStringLiteral("[FloatingChatController] Dropped on the trash: the floating chat closes"));
        close();
    });
    observeNotifications();
}

FloatingChatController::~FloatingChatController()
{
    takeDown();
}

void FloatingChatController::observeNotifications()
{
    QPointer<FloatingChatController> self(this);
    m_s.notifications->observe(kOpenFloatingChat, this, [self](const FloatingChatRequest &request) {
        if (!self || request.popIntoMain) // popping in is for the desktop window
            return;
        QTimer::singleShot(0, self, [self, employee = request.employeeId] {
            if (self)
                self->show(employee);
        });
    });
    m_s.notifications->observe(kCloseFloatingChat, this, [self] {
        if (self)
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->close();
            });
    });
}

std::optional<ScreenInfo> FloatingChatController::panelScreen() const
{
    if (auto s = m_s.screens->screenMostOverlapping(m_panel->frame()))
        return s;
    return m_s.screens->mainScreen();
}

std::shared_ptr<FloatingChatPanel> FloatingChatController::makePanel()
{
    QPointer<FloatingChatController> self(this);
    Actions actions;
    actions.onClose = [self] {
        if (self)
            self->close();
    };
    actions.onPopIntoMain = [self] {
        if (self)
            self->popIntoMain();
    };
    actions.onStartVoice = [self] {
        if (self)
            self->startVoiceCall();
    };
    actions.onModeChange = [self](FloatingChatMode mode) {
        if (self)
            self->setMode(mode);
    };
    actions.onDragEnd = [self] {
        if (self)
            self->m_drag.handleDragEnd(self->m_s.screens->pointer());
    };
    auto panel = m_s.makePanel(std::move(actions));
    panel->setLevel(WindowLevel::Status);
    panel->setFrame(QRectF(panel->frame().topLeft(), geometry::kPanelSize));
    panel->onPotentialDragBegin = [self] {
        if (self)
            self->m_drag.handlePotentialDrag();
    };
    panel->onDragStart = [self] {
        if (self)
            self->m_drag.handleDragStart();
    };
    panel->onDragEnd = [self](QPointF p) {
        if (self)
            self->m_drag.handleDragEnd(p);
    };
    if (auto main = m_s.screens->mainScreen())
        panel->setFrame(geometry::panelStartFrame(main->visibleFrame));
    return panel;
}

void FloatingChatController::show(const std::optional<QString> &employeeId)
{
    if (!m_host.canOpenFloatingChat())
        return;
    if (employeeId) {
        m_s.employees->setSelectedEmployeeId(*employeeId);
        m_s.employees->markRead(*employeeId);
    }
    if (!m_panel) {
        if (!m_s.makePanel) {
            verboseLog(QStringLiteral("[FloatingChatController] The floating chat is not available"));
            return;
        }
        m_panel = makePanel();
        m_drag.setPanel(m_panel);
    }
    m_s.notifications->post(kExpandDesktopChat);
    setMode(FloatingChatMode::Expanded);
    if (m_panel)
        m_panel->makeKeyAndOrderFront();
}

void FloatingChatController::setMode(FloatingChatMode mode)
{
    if (!m_panel)
        return;
    m_drag.stopSpring();
    m_panel->showMode(mode == FloatingChatMode::Expanded);
    if (mode == FloatingChatMode::Expanded) {
        const auto screen = panelScreen();
        if (!screen)
            return;
        QPointer<FloatingChatController> self(this);
        m_sidebar.activate(m_panel, *screen, [self]() -> QList<ManagedWindow *> {
            return self ? self->m_host.ownWindows() : QList<ManagedWindow *>{};
        });
        m_panel->makeKeyAndOrderFront();
        return;
    }
    m_sidebar.deactivate();
    m_panel->setMovable(true);
    m_panel->setLevel(WindowLevel::Status);
    const QRectF f = m_panel->frame();
    std::optional<QRectF> visible;
    if (const auto screen = panelScreen())
        visible = screen->visibleFrame;
    const QPointF origin = geometry::collapsedOrigin(f, visible);
    m_panel->animateFrame(QRectF(origin, QSizeF(geometry::kBubble, geometry::kBubble)), kCollapseMs);
}

void FloatingChatController::endDragAndPanel()
{
    m_drag.stopTracker();
    m_drag.hideTrash();
    m_drag.stopSpring();
    m_drag.setPanel(nullptr);
    if (m_panel)
        m_panel->orderOut();
}

void FloatingChatController::close()
{
    m_sidebar.deactivate();
    endDragAndPanel();
    // The panel's own button may be running this; it goes after that returns.
    if (m_panel)
        QTimer::singleShot(0, this, [keep = std::move(m_panel)] {});
    m_panel.reset();
}

void FloatingChatController::takeDown()
{
    endDragAndPanel();
    m_panel.reset();
}

void FloatingChatController::popIntoMain()
{
    close();
    m_host.showMainWindow();
    m_s.notifications->post(kOpenFloatingChat,
                            FloatingChatRequest{m_s.employees->selectedEmployeeId().value_or(QString()), true});
}

void FloatingChatController::startVoiceCall()
{
    m_s.notifications->post(kStartEmployeeVoiceCall,
                            EmployeeVoiceCall{m_s.employees->selectedEmployeeId().value_or(QString())});
}

#include "moc_FloatingChatController.cpp"
