// The program's floating windows on an X server without a compositing
// manager (Xvfb and openbox, run by CTest), each shown as the program shows
// it, with the program's one keeper of outlines (DrawnOutlines) installed: for
// every shown top-level window the X server's shape is read against what the
// window draws (ShownWindowShapes): nothing black inside the shape that the
// window does not draw, nothing it draws outside it. Each case shows the
// window in the state where its outline once went wrong: the permission help
// panel and the approval card (shapes shifted to the window's top left), the
// agent overlay with a long status line, the media shelf after a copy, the
// "Read article" pill (a square grey margin, no speaker), the bar's take
// turned to chat while it runs.

#include "ShownWindowShapes.h"

#include "Holdwell/recentmedia/views/RecentMediaShelfWindow.h"
#include "Holdwell/store/ClipboardProjectsHub.h"
#include "Lectorine/engine/ScreenReaderSettings.h"
#include "Lectorine/interface/ArticleOffer.h"
#include "Lectorine/interface/views/ArticleReadButtonPanel.h"
#include "account/PermissionHelpController.h"
#include "account/views/PermissionHelpBar.h"
#include "agent/core/AgentModeController.h"
#include "agent/core/AgentSettings.h"
#include "agent/core/AgentTurnRunner.h"
#include "agent/views/AgentOverlayWindow.h"
#include "agent/views/ApprovalCardWindow.h"
#include "desktop/views/WindowTrafficLights.h"
#include "floatingbar/FloatingBarController.h"
#include "floatingbar/FloatingBarFocusCoordinator.h"
#include "floatingbar/views/DrawnOutlines.h"
#include "floatingbar/views/RecordingWindow.h"
#include "pages/WorkflowBrowserStore.h"
#include "pages/views/WorkflowsPage.h"

#include "../SurfaceRig.h"
#include "support/DesktopNeeds.h"
#include "support/TakeStateDriver.h"
#include "support/TestRunner.h"

#include "platform/desktop/linux/QtScreenProvider.h"
#include "platform/desktop/linux/X11WindowSurfaces.h"
#include "platform/memory/MemoryPermissions.h"
#include "platform/memory/MemoryPrivacySettings.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

const testsupport::DesktopNeeds kShapesNeeds{.tools = {"xsetroot"}, .xcb = true, .runBy = "CTest under Xvfb"};
// The root's colour: one no window of the program draws.
const QColor kShapesRoot(0x2e, 0x8b, 0x57);
constexpr int kCutWithinMs = 5000;

QImage screenOfShapes()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Every shown window's shape is what it draws, once the program has cut
// them (no outline waits to be given); else what showed.
QString shapesOnceCut(const DrawnOutlines &outlines)
{
    QStringList failed;
    if (QTest::qWaitFor(
            [&] {
                if (outlines.isPending())
                    return false;
                failed = shownshapes::failures();
                return failed.isEmpty();
            },
            kCutWithinMs))
        return {};
    return failed.join(QLatin1Char('\n'));
}

#define VERIFY_SHAPES()                                                                                                \
    do {                                                                                                               \
        const QString failed = shapesOnceCut(*m_outlines);                                                             \
        QVERIFY2(failed.isEmpty(), qPrintable(failed));                                                                \
    } while (false)

struct ShapesHeldTurns : AgentTurnRunner {
    AgentTurnHandlers h;
    void run(const QString &, const QList<ChatMessage> &, const QString &, const QString &,
             AgentTurnHandlers handlers) override
    {
        h = std::move(handlers);
    }
    void cancelTurns() override {}
};

// A microphone that hears nothing.
struct ShapesQuietListening : AgentListening {
    bool isRecording() const override { return false; }
    void startTranscriptionTake() override {}
    void stopAndTranscribe() override {}
    void cancelTake() override {}
};

struct ShapesSilentVoice : AgentVoice {
    void speak(const QString &, const QString &, double, std::function<void()>) override {}
    void stop() override {}
};

// Counts a widget's paints (after each has run).
struct PaintCount : QObject {
    explicit PaintCount(QWidget &widget) { widget.installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(
                this, [this] { ++count; }, Qt::QueuedConnection);
        return false;
    }
};

QByteArray shapesPng(QColor colour, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

class tst_WindowShapesOnX11 : public QObject {
    Q_OBJECT

    X11WindowSurfaces m_surfaces;
    std::unique_ptr<DrawnOutlines> m_outlines;

private Q_SLOTS:
    void init()
    {
        QProcess::execute(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), kShapesRoot.name()});
        // Made before the windows, as the program makes it.
        m_outlines = std::make_unique<DrawnOutlines>(m_surfaces);
    }
    void cleanup() { m_outlines.reset(); }

    void permissionHelpPanel_data()
    {
        QTest::addColumn<bool>("settingsOpen");
        QTest::newRow("arrow to the settings") << true;
        QTest::newRow("no settings program") << false;
    }
    void permissionHelpPanel()
    {
        VANTORIX_SKIP_UNLESS(kShapesNeeds);
        if (m_surfaces.hasCompositingManager())
            QSKIP("a compositing manager runs here");
        QFETCH(bool, settingsOpen);
        ManualClock clock;
        NotificationCenter notifications;
        MemoryPermissions permissions;
        MemoryPrivacySettings settings;
        settings.paneOpens = settingsOpen;
        settings.applicationOpensOk = settingsOpen;
        PermissionHelpController controller({nullptr, nullptr}, permissions, settings, notifications, clock);
        controller.show(PrivacyPane::Accessibility);
        QCoreApplication::processEvents();
        PermissionHelpBar panel(controller);
        panel.move(300, 200);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        VERIFY_SHAPES();
        // Its card shows where it is drawn, its second line whole: the
        // screen there is not the root.
        const QImage screen = screenOfShapes();
        const QPoint card = panel.geometry().topLeft() + QPoint(panel.width() / 2, 36 + 58);
        QVERIFY(screen.pixelColor(card) != kShapesRoot);
    }

    void approvalCard()
    {
        VANTORIX_SKIP_UNLESS(kShapesNeeds);
        if (m_surfaces.hasCompositingManager())
            QSKIP("a compositing manager runs here");
        ApprovalCardWindow card(&m_surfaces);
        card.show(
            *ApprovalPrompt::fromMessage({{"token", "t"}, {"workflow_name", "Deploy"}}, QStringLiteral("https://x/r")),
            [](const ApprovalCards::Decision &) {}, [] {});
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        VERIFY_SHAPES();
    }

    // Listening, its badge pulsing without end; and paused after the
    // silence, its status a whole sentence, which shows whole in the card.
    void agentOverlay_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::newRow("listening") << false;
        QTest::newRow("paused after silence") << true;
    }
    void agentOverlay()
    {
        VANTORIX_SKIP_UNLESS(kShapesNeeds);
        if (m_surfaces.hasCompositingManager())
            QSKIP("a compositing manager runs here");
        QFETCH(bool, paused);
        ManualClock clock;
        UserDefaults defaults;
        ShapesHeldTurns turns;
        ShapesQuietListening microphone;
        ShapesSilentVoice voice;
        AgentModeController agent{
            AgentModeController::Services{&turns, &microphone, &voice, nullptr, nullptr, &defaults, &clock, &clock}};
        settings::write(defaults, agentsettings::kHandsFree, paused);
        AgentOverlayWindow overlay(agent, &m_surfaces);
        agent.activate(QString());
        // Each listening ends unheard, the last with the pause.
        for (int step = 0; paused && step < 400 && agent.statusText().startsWith(QLatin1String("Listening")); ++step)
            clock.advance(AgentModeController::kCheckEveryMs);
        for (int step = 0; paused && step < 400 && !agent.statusText().startsWith(QLatin1String("Paused")); ++step)
            clock.advance(AgentModeController::kCheckEveryMs);
        QVERIFY2(!paused || agent.statusText().startsWith(QLatin1String("Paused")), qPrintable(agent.statusText()));
        overlay.show();
        QVERIFY(QTest::qWaitForWindowExposed(&overlay));
        QVERIFY(overlay.isPulsing());
        VERIFY_SHAPES();
        // The status line shows whole inside the card.
        const QString status = agent.statusText();
        QLabel *line = nullptr;
        for (QLabel *label : overlay.findChildren<QLabel *>())
            if (label->text() == status && label->isVisible())
                line = label;
        QVERIFY2(line, qPrintable(status));
        const QRect needed = line->fontMetrics().boundingRect(QRect(0, 0, line->width(), 10000),
                                                              Qt::TextWordWrap | Qt::AlignLeft, status);
        QVERIFY2(needed.width() <= line->width() && needed.height() <= line->height(),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(line->width())
                                .arg(line->height())));
        QVERIFY(line->geometry().right() < overlay.width() - 8);
        // The card keeps its width and its corner, whole on the screen.
        QCOMPARE(overlay.width(), AgentOverlayWindow::kWidth);
        QVERIFY(overlay.screen()->availableGeometry().contains(overlay.frameGeometry()));
    }

    // After a copy, once the shelf has settled, the window's outline is its
    // tiles, with no frame around them.
    void mediaShelfAfterACopy()
    {
        VANTORIX_SKIP_UNLESS(kShapesNeeds);
        if (m_surfaces.hasCompositingManager())
            QSKIP("a compositing manager runs here");
        QtScreenProvider screens;
        QtScheduler timers;
        ClipboardProjectsHub hub;
        RecentMediaShelfWindow shelf(RecentMediaShelfWindow::Services{hub, timers, screens, &m_surfaces});
        const ClipboardItem first = ClipboardItem::image(shapesPng(Qt::red, {40, 40}), QDateTime());
        shelf.setItems({first}, false, {});
        shelf.setGeometry(200, 200, 120, 300);
        shelf.orderFront();
        QVERIFY(QTest::qWaitForWindowExposed(&shelf));
        VERIFY_SHAPES();
        // Each copy gives the shelf its list: with a new tile, then the same
        // list again (a copy that adds none).
        QList<ClipboardItem> items{first};
        for (const QColor colour : {QColor(Qt::blue), QColor(Qt::yellow)}) {
            items.prepend(ClipboardItem::image(shapesPng(colour, {40, 40}), QDateTime()));
            for (int copy = 0; copy < 2; ++copy) {
                bool settled = false;
                shelf.setItems(items, true, [&settled] { settled = true; });
                QTRY_VERIFY_WITH_TIMEOUT(settled, kCutWithinMs);
                VERIFY_SHAPES();
            }
        }
    }

    // The pill alone shows: the window's corners show what lies behind, and
    // its read part carries the speaker before its words.
    void readArticlePill()
    {
        VANTORIX_SKIP_UNLESS(kShapesNeeds);
        if (m_surfaces.hasCompositingManager())
            QSKIP("a compositing manager runs here");
        UserDefaults defaults;
        ScreenReaderSettings settings(defaults);
        ArticleOffer::Roles roles;
        roles.settings = &settings;
        ArticleOffer offer(roles);
        ArticleReadButtonPanel pill(offer, QColor(36, 115, 242));
        pill.move(400, 300);
        pill.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pill));
        VERIFY_SHAPES();
        const QRect frame = pill.geometry();
        QTRY_COMPARE_WITH_TIMEOUT(screenOfShapes().pixelColor(frame.topLeft() + QPoint(1, 1)), kShapesRoot,
                                  kCutWithinMs);
        QCOMPARE(screenOfShapes().pixelColor(frame.bottomRight() - QPoint(1, 1)), kShapesRoot);
        // White is drawn left of where the words begin: the symbol.
        QPushButton *read = nullptr;
        for (QPushButton *button : pill.findChildren<QPushButton *>())
            if (button->text() == QLatin1String("Read article"))
                read = button;
        QVERIFY(read);
        const QRect button = read->geometry().translated(frame.topLeft());
        const int wordsFrom = button.right() - 6 - read->fontMetrics().horizontalAdvance(read->text()) - 2;
        const QImage screen = screenOfShapes();
        int white = 0;
        for (int y = button.top(); y <= button.bottom(); ++y)
            for (int x = button.left(); x < wordsFrom; ++x)
                white += screen.pixelColor(x, y).lightness() > 230 ? 1 : 0;
        QVERIFY2(white > 20, qPrintable(QString::number(white)));
    }

    // A window with its own buttons over its pages, like the desktop window,
    // showing the workflows page whose editor cannot start: its error state
    // shows, and the window's buttons and their tooltips still show as they
    // are drawn (no widget of the window but the editor's host is native).
    void workflowsErrorBesideTheWindowButtons()
    {
        VANTORIX_SKIP_UNLESS(kShapesNeeds);
        if (m_surfaces.hasCompositingManager())
            QSKIP("a compositing manager runs here");
        QTemporaryDir folders;
        UserDefaults defaults;
        WorkflowBrowserStore::Sources sources;
        sources.editorPath = folders.filePath(QStringLiteral("no-such-editor"));
        sources.dataRoot = folders.filePath(QStringLiteral("data"));
        sources.cacheRoot = folders.filePath(QStringLiteral("cache"));
        sources.origin = [] { return QUrl(QStringLiteral("http://127.0.0.1:9")); };
        sources.origins = [] { return QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9"))}; };
        sources.openOutside = [](const QUrl &) {};
        WorkflowBrowserStore store(defaults, sources);
        QWidget window;
        window.setWindowTitle(QStringLiteral("Vantorix"));
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 30, 0, 0);
        auto *page = new WorkflowsPage(store, [] { return std::optional<QString>(QStringLiteral("a@example.com")); });
        column->addWidget(page);
        auto *lights = new WindowTrafficLights(false, &window);
        lights->move(14, 14);
        lights->raise();
        window.setGeometry(100, 100, 800, 560);
        // Another page shows first; the workflows page comes when it is picked.
        page->hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        VERIFY_SHAPES();
        page->show();
        QTRY_VERIFY_WITH_TIMEOUT(store.errorMessage().has_value(), testsupport::kSettleMs);
        QCoreApplication::processEvents();
        VERIFY_SHAPES();
        QStringList native;
        for (QWidget *w : window.findChildren<QWidget *>())
            if (w->internalWinId() && w->objectName() != QLatin1String("workflow-editor"))
                native << QString::fromLatin1(w->metaObject()->className());
        QVERIFY2(native.isEmpty(), qPrintable(native.join(QLatin1Char(' '))));
        // A tooltip of one of its buttons, shown after the error.
        QWidget *close = lights->closeButton();
        QToolTip::showText(close->mapToGlobal(QPoint(6, 6)), QStringLiteral("Close"), close);
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), kCutWithinMs);
        VERIFY_SHAPES();
        QToolTip::hideText();
    }

    // A running take turned to chat (its key's modifier pressed while it
    // runs): the capsule is cut to what it draws now.
    void barTakeTurnedToChat()
    {
        VANTORIX_SKIP_UNLESS(kShapesNeeds);
        if (m_surfaces.hasCompositingManager())
            QSKIP("a compositing manager runs here");
        SurfaceRig r;
        QtScreenProvider screens;
        SystemClock systemClock;
        QtScheduler timers;
        FloatingBarFocusCoordinator focus;
        FloatingBarController::Services s = r.barServices(focus);
        s.screens = &screens;
        s.clock = &systemClock;
        s.scheduler = &timers;
        FloatingBarController controller(s);
        RecordingWindow::Services w;
        w.controller = &controller;
        w.viewModel = r.vm.get();
        w.status = r.status.get();
        w.focus = &focus;
        w.screens = &screens;
        w.surfaces = &m_surfaces;
        w.clock = &systemClock;
        RecordingWindow bar(w);
        controller.showBar();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        TakeStateDriver(*r.vm).setIsRecording(true);
        SurfaceRig::deliver();
        QTRY_COMPARE(controller.displayMode(), BarDisplayMode::Recording);
        VERIFY_SHAPES();
        // The first frame painted in the new mode is already cut to it.
        PaintCount paints(bar);
        r.vm->prepareTake(RecordingMode::ChatCompletion);
        QTRY_VERIFY(paints.count > 0);
        const shownshapes::Reading first = shownshapes::read(&bar);
        QVERIFY(first.read);
        QVERIFY2(first.drawnOutside == 0, qPrintable(first.describe()));
        VERIFY_SHAPES();
        TakeStateDriver(*r.vm).setIsRecording(false);
    }
};

VANTORIX_TEST(tst_WindowShapesOnX11)
#include "tst_WindowShapesOnX11.moc"
