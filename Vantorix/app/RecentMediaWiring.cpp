#include "app/RecentMediaWiring.h"

#include "app/AppServices.h"
#include "app/ClipboardStoreWiring.h"
#include "app/FeatureContext.h"

#include "Holdwell/recentmedia/RecentMediaPresentationLease.h"
#include "Holdwell/recentmedia/RecentMediaQueue.h"
#include "Holdwell/recentmedia/RecentMediaWindowController.h"
#include "Holdwell/recentmedia/views/RecentMediaPreviewController.h"
#include "Holdwell/recentmedia/views/RecentMediaProjectMenuController.h"
#include "Holdwell/recentmedia/views/RecentMediaShelfWindow.h"
#include "Holdwell/store/ClipboardManager.h"
#include "Holdwell/store/ClipboardMonitor.h"
#include "Holdwell/store/ClipboardProjectsHub.h"
#include "Holdwell/store/core/HoldwellConfig.h"
#include "foundation/FileLog.h"

#include "platform/Clock.h"
#include "platform/desktop/InputEventMonitor.h"
#include "platform/desktop/MotionPreference.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/desktop/WindowSurfaces.h"
#include "platform/desktop/linux/GnomeMotionPreference.h"
#include "platform/desktop/linux/XInputEventMonitor.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace wiring {

namespace {

class RecentMediaShelf : public Feature {
public:
    RecentMediaShelf(AppServices &app, std::shared_ptr<ClipboardStoreParts> clipboard)
        : m_app(app), m_kept(std::move(clipboard)), m_clipboard(*m_kept)
    {}
    ~RecentMediaShelf() override
    {
        // The controller first: it stops its watch and lets go of the panel.
        m_controller.reset();
        m_menu.reset();
        m_preview.reset();
        m_window.reset();
        m_queue.reset();
    }
    QString name() const override { return QStringLiteral("recent media shelf"); }

    void start() override
    {
        if (!qobject_cast<QApplication *>(qApp)) {
            verboseLog(QStringLiteral("[RecentMediaWiring] recent media shelf: not available (no widgets)"));
            return;
        }
        ClipboardManager &manager = m_clipboard.manager();
        ClipboardMonitor &monitor = m_clipboard.monitor();
        ClipboardProjectsHub &hub = m_clipboard.projectsHub();
        Scheduler &scheduler = m_app.scheduler();
        ScreenProvider &screens = m_app.screens();
        WindowSurfaces *surfaces = &m_app.windowSurfaces();
        const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");

        m_queue = std::make_unique<RecentMediaQueue>();
        RecentMediaQueue *queue = m_queue.get();
        m_window = std::make_unique<RecentMediaShelfWindow>(
            RecentMediaShelfWindow::Services{hub, scheduler, screens, surfaces});
        RecentMediaShelfWindow *window = m_window.get();
        if (x11)
            m_motion = std::make_unique<GnomeMotionPreference>();
        else
            m_motion = std::make_unique<UsualMotion>();
        if (x11) {
            auto input = std::make_unique<XInputEventMonitor>(m_app.clock(), QByteArray(), true);
            if (input->isAvailable())
                m_input = std::move(input);
        }
        if (!m_input)
            verboseLog(QStringLiteral("[RecentMediaWiring] shelf gestures and paste watch: not available"));

        std::optional<QString> leasePath;
        if (HoldwellConfig::isSharedHistoryEnabled())
            leasePath = HoldwellConfig::historyDirectory() + QLatin1Char('/')
                + QLatin1String(RecentMediaPresentationLease::kFileName);
        RecentMediaWindowController::Services s{
            .queue = *queue,
            .screens = screens,
            .motion = *m_motion,
            .scheduler = scheduler,
            .input = m_input.get(),
            .history = [&manager] { return manager.items(); },
            .changeCount = [app = &m_app] { return app->pasteboard().changeCount(); },
            .pollClipboard =
                [&monitor] {
                    if (monitor.isMonitoring())
                        monitor.checkForChanges();
                },
            .shouldDismissOnPaste = [] { return HoldwellConfig::shouldDismissRecentOnPaste(); },
            .leasePath = leasePath,
        };
        m_controller = std::make_unique<RecentMediaWindowController>(std::move(s), *window);
        RecentMediaWindowController *controller = m_controller.get();

        const auto visibleShelf = [controller] { return controller->visiblePanelFrame(); };
        m_preview = std::make_unique<RecentMediaPreviewController>(screens, surfaces, visibleShelf);
        m_menu = std::make_unique<RecentMediaProjectMenuController>(hub, screens, surfaces, visibleShelf);
        RecentMediaPreviewController *preview = m_preview.get();
        RecentMediaProjectMenuController *menu = m_menu.get();

        // The clipboard feeds the queue.
        QObject::connect(&manager, &ClipboardManager::mediaAdded, queue,
                         [queue](const ClipboardItem &item) { queue->enqueue(item); });
        QObject::connect(&monitor, &ClipboardMonitor::mediaCopied, queue,
                         [queue](const QSet<QUuid> &ids, quint64 count) { queue->markCopied(ids, count); });
        QObject::connect(&manager, &ClipboardManager::pasteboardWritten, queue,
                         [queue](const ClipboardItem &item, quint64 count) {
                             queue->markCopied(item.isMedia() ? QSet<QUuid>{item.id} : QSet<QUuid>{}, count);
                         });
        QObject::connect(&manager, &ClipboardManager::itemForgotten, queue,
                         [queue](const ClipboardItem &item) { queue->dismiss(item.id); });
        QObject::connect(&manager, &ClipboardManager::allForgotten, queue, [queue] { queue->removeAll(); });
        // A row gone from the shared history (deleted here or by the sibling
        // application) leaves the shelf.
        QObject::connect(&manager, &ClipboardManager::historyRead, queue, [queue](const QList<ClipboardItem> &rows) {
            QSet<QUuid> kept;
            for (const ClipboardItem &row : rows)
                kept.insert(row.id);
            const QList<ClipboardItem> shelf = queue->items();
            for (const ClipboardItem &item : shelf)
                if (!kept.contains(item.id))
                    queue->dismiss(item.id);
        });
        QObject::connect(&manager, &ClipboardManager::itemsChanged, controller,
                         [controller] { controller->historyChanged(); });

        // The panels close with their item, or with everything.
        QObject::connect(queue, &RecentMediaQueue::closing, preview, [preview, menu](const QUuid &id) {
            preview->closeIfShowing(id);
            menu->closeIfShowing(id);
        });
        QObject::connect(queue, &RecentMediaQueue::closingAll, preview, [preview, menu] {
            preview->close();
            menu->close();
        });
        QObject::connect(controller, &RecentMediaWindowController::presentsNothing, preview,
                         [preview] { preview->close(); });
        QObject::connect(controller, &RecentMediaWindowController::swipeUpdate, window,
                         [window](const MediaTileSwipeUpdate &u) { window->swipe(u); });
        QObject::connect(window, &RecentMediaShelfWindow::dismissRequested, queue,
                         [queue](const QUuid &id) { queue->dismiss(id); });
        QObject::connect(window, &RecentMediaShelfWindow::closePanelsFor, preview, [preview, menu](const QUuid &id) {
            preview->closeIfShowing(id);
            menu->closeIfShowing(id);
        });
        QObject::connect(window, &RecentMediaShelfWindow::tileClicked, menu,
                         [preview, menu](const ClipboardItem &item) {
                             preview->closeIfShowing(item.id);
                             menu->toggle(item);
                         });
        QObject::connect(
            window, &RecentMediaShelfWindow::previewToggled, preview,
            [preview](const ClipboardItem &item, const QImage &thumbnail) { preview->toggle(item, thumbnail); });
        const auto followActive = [window, preview, menu] {
            QSet<QUuid> active;
            if (const auto id = preview->activeItemId())
                active.insert(*id);
            if (const auto id = menu->activeItemId())
                active.insert(*id);
            window->setActiveIDs(active);
        };
        QObject::connect(preview, &RecentMediaPreviewController::activeItemIdChanged, window, followActive);
        QObject::connect(menu, &RecentMediaProjectMenuController::activeItemIdChanged, window, followActive);

        // The screens: the panel follows the work area of its screen.
        const auto followScreen = [controller](QScreen *screen) {
            QObject::connect(screen, &QScreen::availableGeometryChanged, controller,
                             [controller] { controller->screensChanged(); });
            QObject::connect(screen, &QScreen::geometryChanged, controller,
                             [controller] { controller->screensChanged(); });
        };
        for (QScreen *screen : QGuiApplication::screens())
            followScreen(screen);
        QObject::connect(qApp, &QGuiApplication::screenAdded, controller, [controller, followScreen](QScreen *screen) {
            followScreen(screen);
            controller->screensChanged();
        });
        QObject::connect(qApp, &QGuiApplication::screenRemoved, controller,
                         [controller] { controller->screensChanged(); });
        QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, controller,
                         [controller] { controller->screensChanged(); });

        controller->start();
        // Clicks anywhere close the preview and the menu when outside them and
        // the shelf; the watch reports them once the shelf presents.
        m_clicks = std::make_unique<QObject>();
        if (m_input) {
            // The controller owns the watch's handler: clicks reach the panels
            // through it.
            QObject::connect(controller, &RecentMediaWindowController::mouseDown, m_clicks.get(),
                             [preview, menu](QPointF at) {
                                 preview->mouseDown(at);
                                 menu->mouseDown(at);
                             });
        }
        verboseLog(
            QStringLiteral("[RecentMediaWiring] shelf started%1")
                .arg(HoldwellConfig::isSharedHistoryEnabled() ? QStringLiteral(" (shared history)") : QString()));
    }

private:
    AppServices &m_app;
    std::shared_ptr<ClipboardStoreParts> m_kept;
    ClipboardStoreParts &m_clipboard;
    std::unique_ptr<RecentMediaQueue> m_queue;
    std::unique_ptr<MotionPreference> m_motion;
    std::unique_ptr<InputEventMonitor> m_input;
    std::unique_ptr<RecentMediaShelfWindow> m_window;
    std::unique_ptr<RecentMediaPreviewController> m_preview;
    std::unique_ptr<RecentMediaProjectMenuController> m_menu;
    std::unique_ptr<RecentMediaWindowController> m_controller;
    std::unique_ptr<QObject> m_clicks;
};

} // namespace

std::unique_ptr<Feature> recentMediaShelfFeature(const FeatureContext &context,
                                                 std::shared_ptr<ClipboardStoreParts> clipboard)
{
    return std::make_unique<RecentMediaShelf>(context.services, std::move(clipboard));
}

} // namespace wiring
