#include "app/HoverInspectorWiring.h"

#include "floatingbar/DebugTools.h"
#include "floatingbar/WindowManager.h"
#include "floatingbar/views/SurfaceWindow.h"
#include "floatingbar/views/WidgetWindow.h"
#include "pipeline/ContentViewModel.h"
#include "screencontext/HoverElementQuery.h"
#include "screencontext/HoverInspectorManager.h"
#include "screencontext/views/HoverInspectorHighlightView.h"
#include "screencontext/views/HoverInspectorInfoView.h"
#include "screencontext/views/OwnWidgetInspection.h"

#include "platform/Clock.h"
#include "platform/EventMonitorSource.h"
#include "platform/NotificationCenter.h"
#include "platform/ScreenProvider.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/desktop/linux/XInputEventMonitorSource.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <memory>

namespace wiring {

namespace {

class HoverInspectorRole : public HoverInspectorTool {
public:
    explicit HoverInspectorRole(HoverInspectorManager &m) : m_manager(m) {}
    bool enabled() const override { return m_manager.enabled(); }
    void start() override { m_manager.start(); }
    void stop() override { m_manager.stop(); }

private:
    HoverInspectorManager &m_manager;
};

// While the inspector runs, F8 in this program's own windows goes no
// further: the event source's global F8 has already toggled the freeze.
class OwnFreezeKeyFilter : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F8)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

QString processName(qint64 pid)
{
    const auto comm = regularfile::readHead(QStringLiteral("/proc/%1/comm").arg(pid), 256).bytes;
    return comm ? QString::fromUtf8(*comm).trimmed() : QString();
}

} // namespace

HoverInspectorWiring::HoverInspectorWiring(Services services)
    : m_s(std::move(services)), m_queries(std::make_unique<QThreadPool>()), m_context(std::make_unique<QObject>())
{
    Q_ASSERT(m_s.app && m_s.windowManager && m_s.screens && m_s.windows && m_s.notifications);
    // One query at a time, in order, away from the GUI thread.
    m_queries->setMaxThreadCount(1);
    if (!m_s.openEvents && m_s.withWindows && QGuiApplication::platformName() == QLatin1String("xcb"))
        m_s.openEvents = [clock = &m_s.app->clock()]() -> std::unique_ptr<EventMonitorSource> {
            auto x = std::make_unique<XInputEventMonitorSource>(*clock);
            if (!x->isAvailable())
                return nullptr;
            return x;
        };
    if (m_s.openEvents)
        m_events = std::make_unique<OnDemandEventMonitorSource>(m_s.openEvents);
    HoverInspectorManager::Services ms;
    ms.windows = m_s.windows;
    ms.clock = &m_s.app->clock();
    ms.scheduler = &m_s.app->scheduler();
    ms.events = m_events.get();
    if (DictationPermissions *permissions = m_s.permissions)
        ms.accessibilityTrusted = [permissions] { return permissions->accessibilityTrusted(); };
    QThreadPool *pool = m_queries.get();
    ms.runQuery = [pool](std::function<void()> query) { pool->start(std::move(query)); };
    ms.processName = processName;
    ms.inspectElement = [app = m_s.app](qint64 pid, QPointF point) {
        std::optional<HoveredElementInfo> found;
        app->accessibility().readTree(
            [&](AccessibleTree &tree) { found = hoverquery::inspectElement(tree, pid, point); });
        return found;
    };
    if (m_s.withWindows)
        ms.inspectOwnElement = ownwidget::inspect;
    ms.ownPid = QCoreApplication::applicationPid();
    m_manager = std::make_unique<HoverInspectorManager>(ms);
    m_tool = std::make_unique<HoverInspectorRole>(*m_manager);

    WindowManager &wm = *m_s.windowManager;
    wm.setHoverInspectorTool(m_tool.get());
    if (m_s.withWindows) {
        ScreenProvider *scr = m_s.screens;
        HoverInspectorManager *manager = m_manager.get();
        WindowManager *windows = &wm;
        // The overlay and the panel, whichever is made first: the overlay's
        // frame leaves out the panel's place.
        struct InspectorViews {
            QPointer<HoverInspectorHighlightView> overlay;
            QPointer<QWidget> panel;
        };
        auto views = std::make_shared<InspectorViews>();
        wm.setHoverInspectorFactories(
            [scr, manager, views, windows = m_s.windows](HoverInspectorTool &,
                                                         const QRectF &screenFrame) -> std::unique_ptr<ManagedWindow> {
                auto *view = new HoverInspectorHighlightView(*manager,
                                                             surfacewindow::toWindowSystem(scr->space(), screenFrame));
                views->overlay = view;
                view->setPanel(views->panel);
                surfacewindow::configure(view, true);
                view->setWindowTitle(QStringLiteral("Hover Inspector Highlight"));
                // Shaped to the line and the tag it draws: the screen-wide
                // window is too large for the outline made from its picture,
                // which would keep its first highlight on the screen.
                QPointer<HoverInspectorHighlightView> shaped(view);
                QObject::connect(
                    view, &HoverInspectorHighlightView::outlineChanged, view,
                    [shaped, windows] {
                        if (!shaped || !shaped->isVisible())
                            return;
                        surfacewindow::applyShape(shaped, *windows, QRegion(), [shaped] {
                            return surfacewindow::devicePixels(shaped->outline(), shaped->devicePixelRatioF());
                        });
                    },
                    Qt::QueuedConnection);
                return std::make_unique<WidgetWindow>(view, true, *scr);
            },
            [scr, manager, windows, views, app = m_s.app](HoverInspectorTool &) -> std::unique_ptr<ManagedWindow> {
                auto *view = new HoverInspectorInfoView(*manager, app->pasteboard());
                views->panel = view;
                if (views->overlay)
                    views->overlay->setPanel(view);
                // Closed on the next turn: the button's own click is still running.
                QObject::connect(view, &HoverInspectorInfoView::closeRequested, windows, [windows] {
                    QTimer::singleShot(0, windows, [windows] { windows->closeHoverInspector(); });
                });
                view->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
                view->setAttribute(Qt::WA_ShowWithoutActivating);
                return std::make_unique<WidgetWindow>(view, true, *scr);
            });
    }
    QObject::connect(m_manager.get(), &HoverInspectorManager::enabledChanged, m_context.get(), [this] {
        if (!qApp)
            return;
        if (m_manager->enabled()) {
            if (!m_ownKeys) {
                m_ownKeys = std::make_unique<OwnFreezeKeyFilter>();
                qApp->installEventFilter(m_ownKeys.get());
            }
        } else if (m_ownKeys) {
            qApp->removeEventFilter(m_ownKeys.get());
            m_ownKeys.reset();
        }
    });
    m_s.notifications->observe(kToggleHoverInspector, m_context.get(), [this] { toggle(); });
}

HoverInspectorWiring::~HoverInspectorWiring()
{
    m_context.reset();
    if (m_s.windowManager)
        m_s.windowManager->setHoverInspectorTool(nullptr);
    if (m_manager)
        m_manager->stop();
    m_queries->waitForDone();
}

void HoverInspectorWiring::toggle()
{
    WindowManager &wm = *m_s.windowManager;
    if (wm.hoverInspectorInfoPanel())
        wm.closeHoverInspector();
    else
        wm.showHoverInspector();
}

} // namespace wiring
