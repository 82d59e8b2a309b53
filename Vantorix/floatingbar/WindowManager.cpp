#include "floatingbar/WindowManager.h"

#include "floatingbar/EmployeeChatSelection.h"
#include "foundation/FileLog.h"
#include "pipeline/ContentViewModel.h"

#include <algorithm>

namespace {
EmployeeChatSelection *chosenEmployees(EmployeeChatSelection *given, std::unique_ptr<EmployeeChatSelection> &own)
{
    if (given)
        return given;
    own = std::make_unique<LocalEmployeeChatSelection>();
    return own.get();
}
} // namespace

WindowManager::WindowManager(Services services, QObject *parent)
    : QObject(parent), m_s(std::move(services)), m_employees(chosenEmployees(m_s.employees, m_ownEmployees)),
      m_signIn(m_s.makeSignInPanel, m_s.loadAccessToken),
      m_debugPanels(DebugPanels::Services{m_s.screens, m_s.scheduler, this, m_s.makeScreenContextDebugPanel,
                                          m_s.makeHoverOverlay, m_s.makeHoverInfoPanel}),
      m_chat(FloatingChatController::Services{m_s.screens, m_s.notifications, m_s.clock, m_s.scheduler, m_s.surfaces,
                                              m_s.ownPid, m_employees, m_s.makeFloatingChatPanel, m_s.makeTrashPanel},
             *this)
{}

WindowManager::~WindowManager()
{
    closeAllWindows();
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
            verboseLog(QStringLiteral("[WindowManager] The desktop window is not available"));
            return;
        }
        QPointer<WindowManager> self(this);
        auto capture = [self] {
            if (self && self->m_screenContext)
                self->m_screenContext->captureContext(false);
        };
        auto window = m_s.makeDesktopWindow(capture);
        if (!window) {
            verboseLog(QStringLiteral("[WindowManager] The desktop window is not available"));
            return;
        }
        window->setDelegate(this);
        const auto main = m_s.screens->mainScreen();
        // Never larger than the screen's work area (panels stay clear): at
        // most 90 % of it, and a minimum the window fits in.
        const QSizeF size = main ? kDesktopSize.boundedTo(main->visibleFrame.size() * 0.9) : kDesktopSize;
        window->setMinimumContentSize(kDesktopMinimumSize.boundedTo(size));
        QRectF frame(QPointF(0, 0), size);
        if (main) {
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
    std::optional<ScreenInfo> screen = m_s.screens->screenMostOverlapping(f);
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
    const double y = std::min(std::max(f.y(), v.y()), v.y() + v.height() - height);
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
        verboseLog(QStringLiteral("[WindowManager] The Chat Hub is not available"));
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
    m_signIn.show(message, std::move(onSignedIn), m_viewModel);
}

bool WindowManager::windowShouldClose(ManagedWindow &window)
{
    if (&window == m_desktop.get() || &window == m_chatHub.get()) {
        window.orderOut();
        return false;
    }
    if (m_debugPanels.handleCloseRequest(window))
        return false;
    return true;
}

void WindowManager::windowWillClose(ManagedWindow &window)
{
    if (&window == m_desktop.get())
        verboseLog(QStringLiteral("[WindowManager] Main window closing, app will continue running"));
}

void WindowManager::closeAllWindows()
{
    m_chat.sidebar().deactivate();
    m_signIn.takeDown();
    if (m_desktop)
        m_desktop->orderOut();
    if (m_chatHub)
        m_chatHub->orderOut();
    m_debugPanels.hideScreenContextDebug();
    m_debugPanels.closeHoverInspector();
    m_chat.takeDown();
}

void WindowManager::screensChanged()
{
    fitDesktopToWorkArea();
    m_debugPanels.screensChanged();
    m_chat.sidebar().screensChanged();
}

void WindowManager::workAreaChanged()
{
    fitDesktopToWorkArea();
}

void WindowManager::fitDesktopToWorkArea()
{
    // The desktop window follows the new work area: a minimum it fits in,
    // its frame back inside (full screen is the window system's).
    if (m_desktop && !m_desktop->isFullScreen()) {
        std::optional<ScreenInfo> screen = m_s.screens->screenMostOverlapping(m_desktop->frame());
        if (!screen)
            screen = m_s.screens->mainScreen();
        if (screen) {
            const QSizeF most = kDesktopSize.boundedTo(screen->visibleFrame.size() * 0.9);
            m_desktop->setMinimumContentSize(kDesktopMinimumSize.boundedTo(most));
        }
        keepWindowOnScreen(*m_desktop);
    }
}

QList<ManagedWindow *> WindowManager::ownWindows() const
{
    QList<ManagedWindow *> own;
    if (m_desktop)
        own.append(m_desktop.get());
    if (m_chatHub)
        own.append(m_chatHub.get());
    return own;
}

#include "moc_WindowManager.cpp"
