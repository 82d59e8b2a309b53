// The hover inspector's manager on memory windows, a memory monitor source and
// a hand-driven clock: the permission message, one timer and one monitor
// however often it starts, what lies under the pointer (another program's
// window front to back, nothing, this program's own panel), a poll dropped
// while a query runs or while frozen, a late result after stop, the log's
// kinds and cap; and the information panel's rows and close button.

#include "screencontext/HoverInspectorManager.h"
#include "screencontext/views/HoverInspectorFormat.h"
#include "screencontext/views/HoverInspectorHighlightView.h"
#include "screencontext/views/HoverInspectorInfoView.h"

#include "platform/desktop/memory/MemoryPasteboard.h"
#include "platform/desktop/memory/MemoryWindowSurfaces.h"
#include "platform/desktop/memory/SimulatedDesktop.h"
#include "platform/memory/MemoryEventMonitorSource.h"

#include "support/TestRunner.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {
constexpr qint64 kOwnPid = 4242;

struct HoverInspectorManagerRig {
    ManualClock clock;
    MemoryWindowSurfaces windows;
    MemoryEventMonitorSource events;
    bool trusted = true;
    QList<std::function<void()>> queries; // held back when deferQueries
    bool deferQueries = false;
    // What our own window answers (none: the inspector's panel), and the questions.
    std::optional<HoveredElementInfo> ownElement;
    QList<std::pair<quintptr, QPointF>> ownAsked;
    std::unique_ptr<HoverInspectorManager> manager;

    HoverInspectorManagerRig()
    {
        // Bottom to top: a large editor, a small dialog on top of it, and our panel.
        windows.windows = {{11, 100, QRect(0, 0, 800, 600)},
                           {12, 200, QRect(100, 100, 200, 100)},
                           {13, kOwnPid, QRect(700, 500, 300, 300)},
                           {14, 0, QRect(850, 0, 100, 100)}};
        windows.titles = {
            {11, QStringLiteral("notes.txt")}, {12, QStringLiteral("Save?")}, {14, QStringLiteral("Tk fixture")}};
        // Tk names no process; its class says what it is.
        windows.classes = {{14, QStringLiteral("Wish")}};
        HoverInspectorManager::Services s;
        s.windows = &windows;
        s.clock = &clock;
        s.scheduler = &clock;
        s.events = &events;
        s.accessibilityTrusted = [this] { return trusted; };
        s.runQuery = [this](std::function<void()> q) {
            if (deferQueries)
                queries << std::move(q);
            else
                q();
        };
        s.processName = [](qint64 pid) { return pid == 100 ? QStringLiteral("editor") : QString(); };
        s.ownPid = kOwnPid;
        s.inspectOwnElement = [this](quintptr window, QPointF point) -> std::optional<HoveredElementInfo> {
            ownAsked << std::make_pair(window, point);
            return ownElement;
        };
        manager = std::make_unique<HoverInspectorManager>(s);
    }
    void pointAt(QPoint p) { windows.pointer = p; }
    void tick()
    {
        clock.advance(HoverInspectorManager::kPollMs);
        QCoreApplication::sendPostedEvents();
    }
};
} // namespace

class tst_HoverInspectorManager : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void permissionMessage();
    void startTwiceInstallsOnce();
    void underThePointer_data();
    void underThePointer();
    void ownPanelKeepsTheLastElement();
    void ownWindowShowsItsWidget();
    void elementOfTheWindowsOwner();
    void freezeKey();
    void droppedPolls();
    void lateResultAfterStop();
    void logKindsAndCap();
    void logDetails_data();
    void logDetails();
    void infoPanel();
};

void tst_HoverInspectorManager::permissionMessage()
{
    HoverInspectorManagerRig r;
    r.trusted = false;
    r.manager->start();
    QVERIFY(!r.manager->enabled());
    QCOMPARE(r.manager->lastError(),
             std::optional<QString>(QStringLiteral("Accessibility is off. Turn on the desktop's accessibility support "
                                                   "(at-spi2-core) and restart the application to read.")));
    QCOMPARE(r.events.monitorCount(), 0);
    r.trusted = true;
    r.manager->start();
    QVERIFY(r.manager->enabled());
    QVERIFY(!r.manager->lastError());
}

void tst_HoverInspectorManager::startTwiceInstallsOnce()
{
    HoverInspectorManagerRig r;
    r.pointAt(QPoint(50, 50));
    int queries = 0;
    r.deferQueries = false;
    QObject::connect(r.manager.get(), &HoverInspectorManager::hoveredChanged, [&] { ++queries; });
    r.manager->start();
    r.manager->start();
    QCOMPARE(r.events.monitorCount(), 2); // the pointer's log and the freeze key
    QCoreApplication::sendPostedEvents();
    QCOMPARE(queries, 1); // the immediate poll
    r.tick();
    QCOMPARE(queries, 2); // one timer: one query per tick
    r.manager->stop();
    r.manager->stop();
    QCOMPARE(r.events.monitorCount(), 0);
    r.tick();
    QCOMPARE(queries, 3); // the stop cleared hovered once; no more polls
    QVERIFY(!r.manager->hovered());
}

// The owner of the window under the pointer reports an element there: it is
// shown with the window's owner and chrome; where it reports none, and over
// this program's own windows, the window alone.
void tst_HoverInspectorManager::elementOfTheWindowsOwner()
{
    QList<qint64> asked;
    HoverInspectorManagerRig r;
    const auto element = [&asked](qint64 pid, QPointF point) -> std::optional<HoveredElementInfo> {
        asked << pid;
        if (pid != 100)
            return std::nullopt;
        HoveredElementInfo info;
        info.role = QStringLiteral("AXButton");
        info.title = QStringLiteral("Save");
        info.axFrame = QRectF(point, QSizeF(40, 20));
        return info;
    };
    const auto editor = HoverInspectorManager::inspect(
        r.windows, [](qint64) { return QStringLiteral("editor"); }, element, kOwnPid);
    QVERIFY(!editor); // no pointer yet
    r.pointAt(QPoint(50, 50));
    const auto button = HoverInspectorManager::inspect(
        r.windows, [](qint64) { return QStringLiteral("editor"); }, element, kOwnPid);
    QVERIFY(button);
    QCOMPARE(button->role, QStringLiteral("AXButton"));
    QCOMPARE(button->title, std::optional<QString>(QStringLiteral("Save")));
    QCOMPARE(button->appName, QStringLiteral("editor"));
    QCOMPARE(button->pid, qint64(100));
    QCOMPARE(button->windowTitle, std::optional<QString>(QStringLiteral("notes.txt")));
    QVERIFY(button->windowChrome);
    r.pointAt(QPoint(150, 150));
    const auto dialog = HoverInspectorManager::inspect(r.windows, {}, element, kOwnPid);
    QCOMPARE(dialog->role, QStringLiteral("AXUnknown"));
    QCOMPARE(dialog->axFrame, QRectF(100, 100, 200, 100));
    r.pointAt(QPoint(800, 700));
    QCOMPARE(HoverInspectorManager::inspect(r.windows, {}, element, kOwnPid)->pid, kOwnPid);
    QCOMPARE(asked, (QList<qint64>{100, 200}));
}

// F8 from the event source toggles the freeze on every key-down, repeats
// included; a button does not; the key's monitor goes with the stop.
void tst_HoverInspectorManager::freezeKey()
{
    HoverInspectorManagerRig r;
    MonitoredEvent f8;
    f8.type = MonitoredEvent::Type::FreezeKeyDown;
    QCOMPARE(r.events.deliver(f8), 0); // not running: nothing listens
    r.manager->start();
    QCOMPARE(r.events.deliver(f8), 1);
    QVERIFY(r.manager->frozen());
    r.events.deliver(f8); // held: the repeat toggles again
    QVERIFY(!r.manager->frozen());
    MonitoredEvent click;
    click.type = MonitoredEvent::Type::LeftMouseDown;
    r.events.deliver(click);
    QVERIFY(!r.manager->frozen());
    r.events.deliver(f8);
    r.manager->stop();
    QCOMPARE(r.events.deliver(f8), 0);
    QVERIFY(r.manager->frozen()); // the freeze outlives the stop
}

void tst_HoverInspectorManager::underThePointer_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<qint64>("pid"); // 0: nothing
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("title");
    QTest::newRow("the dialog in front of the editor") << QPoint(150, 150) << qint64(200) << "Unknown"
                                                       << "Save?";
    QTest::newRow("the editor") << QPoint(50, 50) << qint64(100) << "editor"
                                << "notes.txt";
    QTest::newRow("a window naming no process, by its class") << QPoint(900, 50) << qint64(0) << "Wish"
                                                              << "Tk fixture";
    QTest::newRow("empty desktop") << QPoint(900, 300) << qint64(0) << ""
                                   << "";
}

void tst_HoverInspectorManager::underThePointer()
{
    QFETCH(QPoint, pointer);
    QFETCH(qint64, pid);
    QFETCH(QString, app);
    QFETCH(QString, title);
    HoverInspectorManagerRig r;
    r.pointAt(pointer);
    r.manager->start();
    QCoreApplication::sendPostedEvents();
    const auto &h = r.manager->hovered();
    QCOMPARE(h.has_value(), !app.isEmpty());
    if (!h)
        return;
    QCOMPARE(h->pid, pid);
    QCOMPARE(h->appName, app);
    QCOMPARE(h->role, QStringLiteral("AXUnknown"));
    QCOMPARE(h->windowTitle, std::optional<QString>(title));
    QCOMPARE(h->mouseLocation, QPointF(pointer));
    QVERIFY(h->windowChrome);
    QCOMPARE(h->axFrame, h->windowChrome->bounds);
}

void tst_HoverInspectorManager::ownPanelKeepsTheLastElement()
{
    HoverInspectorManagerRig r;
    r.pointAt(QPoint(50, 50));
    r.manager->start();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(r.manager->hovered()->pid, qint64(100));
    r.pointAt(QPoint(900, 700)); // our own panel
    r.tick();
    QVERIFY(r.manager->hoveringSelf());
    QCOMPARE(r.manager->hovered()->pid, qint64(100));
    r.pointAt(QPoint(150, 150));
    r.tick();
    QVERIFY(!r.manager->hoveringSelf());
    QCOMPARE(r.manager->hovered()->pid, qint64(200));
}

// Our own windows other than the panel show the widget there, asked on the
// GUI thread with the window and the point; the panel's "none" keeps it.
void tst_HoverInspectorManager::ownWindowShowsItsWidget()
{
    HoverInspectorManagerRig r;
    HoveredElementInfo button;
    button.role = QStringLiteral("AXButton");
    button.subrole = QStringLiteral("QPushButton");
    button.title = QStringLiteral("Close");
    r.ownElement = button;
    r.pointAt(QPoint(50, 50));
    r.manager->start();
    QCoreApplication::sendPostedEvents();
    QVERIFY(r.ownAsked.isEmpty()); // another application's window is not ours to ask
    r.pointAt(QPoint(750, 550));
    r.tick();
    QCOMPARE(r.ownAsked, (QList<std::pair<quintptr, QPointF>>{{13, QPointF(750, 550)}}));
    const auto &h = r.manager->hovered();
    QVERIFY(h);
    QCOMPARE(h->role, QStringLiteral("AXButton"));
    QCOMPARE(h->subrole, std::optional<QString>(QStringLiteral("QPushButton")));
    QCOMPARE(h->pid, kOwnPid);
    QCOMPARE(h->mouseLocation, QPointF(750, 550));
    QVERIFY(h->windowChrome);
    QCOMPARE(h->windowChrome->windowNumber, quintptr(13));
    QVERIFY(!r.manager->hoveringSelf());
    // The same window answering none (the inspector's own panel): the button stays.
    r.ownElement.reset();
    r.tick();
    QVERIFY(r.manager->hoveringSelf());
    QCOMPARE(r.manager->hovered()->title, std::optional<QString>(QStringLiteral("Close")));
}

void tst_HoverInspectorManager::droppedPolls()
{
    HoverInspectorManagerRig r;
    r.deferQueries = true;
    r.pointAt(QPoint(50, 50));
    r.manager->start();
    QCOMPARE(r.queries.size(), 1);
    r.tick();
    r.tick();
    QCOMPARE(r.queries.size(), 1); // one query at a time: ticks meanwhile are dropped
    r.queries.takeFirst()();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(r.manager->hovered()->pid, qint64(100));
    r.manager->setFrozen(true);
    r.tick();
    QCOMPARE(r.queries.size(), 0); // frozen: no query
    r.manager->setFrozen(false);
    r.tick();
    QCOMPARE(r.queries.size(), 1);
}

void tst_HoverInspectorManager::lateResultAfterStop()
{
    HoverInspectorManagerRig r;
    r.deferQueries = true;
    r.pointAt(QPoint(50, 50));
    r.manager->start();
    r.manager->stop();
    r.queries.takeFirst()(); // the query that was running when the inspector stopped
    QCoreApplication::sendPostedEvents();
    QVERIFY(!r.manager->hovered());
}

void tst_HoverInspectorManager::logKindsAndCap()
{
    HoverInspectorManagerRig r;
    r.manager->start();
    using T = MonitoredEvent::Type;
    const QList<QPair<T, int>> presses = {
        {T::LeftMouseDown, 1}, {T::RightMouseUp, 3}, {T::OtherMouseDown, 2}, {T::OtherMouseUp, 2}};
    for (const auto &[type, button] : presses) {
        MonitoredEvent e;
        e.type = type;
        e.button = button;
        e.globalPosition = QPointF(10, 20);
        r.events.deliver(e);
    }
    QStringList kinds;
    for (const RecentInputEvent &e : r.manager->recentEvents())
        kinds << e.kind;
    QCOMPARE(kinds, (QStringList{"btn2-up", "btn2-down", "right-up", "left-down"})); // newest first
    QCOMPARE(r.manager->recentEvents().first().location, QPointF(10, 20));
    for (int i = 0; i < 30; ++i) {
        MonitoredEvent e;
        e.type = T::LeftMouseUp;
        r.events.deliver(e);
    }
    QCOMPARE(r.manager->recentEvents().size(), HoverInspectorManager::kMaxRecentEvents);
    QCOMPARE(r.manager->recentEvents().first().kind, QStringLiteral("left-up"));
    r.manager->stop();
    QVERIFY(r.manager->recentEvents().isEmpty());
}

void tst_HoverInspectorManager::logDetails_data()
{
    using T = MonitoredEvent::Type;
    QTest::addColumn<MonitoredEvent>("event");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("detail");
    const auto make = [](T type, int button = 1) {
        MonitoredEvent e;
        e.type = type;
        e.button = button;
        return e;
    };
    MonitoredEvent precise = make(T::ScrollWheel);
    precise.deltaX = 1.5;
    precise.deltaY = -3;
    precise.precise = true;
    QTest::newRow("touchpad scroll") << precise << "scroll" << QStringLiteral("Δx=+1.5 Δy=-3.0 precise");
    MonitoredEvent wheel = precise;
    wheel.precise = false;
    QTest::newRow("wheel scroll") << wheel << "scroll" << QStringLiteral("Δx=+1.5 Δy=-3.0");
    QTest::newRow("left drag") << make(T::LeftMouseDragged) << "left-drag"
                               << "";
    QTest::newRow("right drag") << make(T::RightMouseDragged) << "right-drag"
                                << "";
    QTest::newRow("middle drag") << make(T::OtherMouseDragged, 2) << "btn2-drag"
                                 << "";
    QTest::newRow("button 8 down") << make(T::OtherMouseDown, 8) << "btn8-down"
                                   << "";
    MonitoredEvent shift = make(T::FlagsChanged);
    shift.modifiers = MonitoredEvent::Shift | MonitoredEvent::CapsLock;
    QTest::newRow("shift with caps lock on") << shift << "flags"
                                             << "Caps Lock+Shift";
    QTest::newRow("every modifier released") << make(T::FlagsChanged) << "flags"
                                             << "none";
    MonitoredEvent pinch = make(T::Magnify);
    pinch.magnification = 0.125;
    QTest::newRow("pinch") << pinch << "magnify" << QStringLiteral("Δ=+0.125");
    MonitoredEvent rotate = make(T::Rotate);
    rotate.rotation = -12.345;
    QTest::newRow("rotate") << rotate << "rotate" << QStringLiteral("Δ=-12.35°");
    MonitoredEvent swipe = make(T::Swipe);
    swipe.deltaX = -1;
    swipe.deltaY = 0.3;
    QTest::newRow("swipe") << swipe << "swipe" << QStringLiteral("(-1.0, +0.3)");
    MonitoredEvent pressure = make(T::Pressure);
    pressure.pressure = 0.5;
    pressure.stage = 1;
    QTest::newRow("pressure") << pressure << "pressure"
                              << "0.50 stage=1";
    QTest::newRow("gesture begin") << make(T::BeginGesture) << "gesture-begin"
                                   << "";
    QTest::newRow("gesture") << make(T::Gesture) << "gesture"
                             << "";
    QTest::newRow("gesture end") << make(T::EndGesture) << "gesture-end"
                                 << "";
}

void tst_HoverInspectorManager::logDetails()
{
    QFETCH(MonitoredEvent, event);
    QFETCH(QString, kind);
    QFETCH(QString, detail);
    HoverInspectorManagerRig r;
    r.manager->start();
    QCOMPARE(r.events.deliver(event), 1);
    QCOMPARE(r.manager->recentEvents().size(), 1);
    QCOMPARE(r.manager->recentEvents().first().kind, kind);
    QCOMPARE(r.manager->recentEvents().first().detail, detail);
}

void tst_HoverInspectorManager::infoPanel()
{
    HoverInspectorManagerRig r;
    SimulatedDesktop desktop;
    MemoryPasteboard pasteboard(desktop);
    HoverInspectorInfoView info(*r.manager, pasteboard);
    QSignalSpy closes(&info, &HoverInspectorInfoView::closeRequested);
    HoverInspectorHighlightView highlight(*r.manager, QRect(0, 0, 1440, 900));
    QCOMPARE(info.badgeLabel()->text(), QStringLiteral("Paused"));
    QCOMPARE(info.content(), HoverInspectorInfoView::Content::Waiting);
    QCOMPARE(info.waitingLabel()->text(), QStringLiteral("Inspector is off"));
    QVERIFY(!info.copyButton()->isEnabled());
    r.pointAt(QPoint(150, 150));
    r.manager->start();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(info.content(), HoverInspectorInfoView::Content::Sections);
    QCOMPARE(info.shownSections().at(1).title, QStringLiteral("Window"));
    QCOMPARE(info.shownSections().at(1).rows.first(), (hoverinspectorformat::Row{"AX title", "Save?", {}}));
    QCOMPARE(highlight.highlight(), QRectF(100, 100, 200, 100));
    MonitoredEvent e;
    r.events.deliver(e);
    QCOMPARE(info.shownSections().at(info.shownSections().size() - 2).title, QStringLiteral("Recent events (1)"));
    QCOMPARE(info.shownSections().at(info.shownSections().size() - 2).rows.first().value, QStringLiteral("left-down"));
    info.copyButton()->click();
    QVERIFY(pasteboard.plainText()->startsWith(QStringLiteral("App: Unknown pid=200\nRole: AXUnknown\n")));
    info.freezeButton()->click();
    QVERIFY(r.manager->frozen());
    QCOMPARE(info.badgeLabel()->text(), QStringLiteral("Frozen (F8)"));
    QCOMPARE(info.freezeButton()->text(), QStringLiteral("Unfreeze"));
    QCOMPARE(closes.size(), 0);
    info.closeButton()->click();
    QCOMPARE(closes.size(), 1);
    QCOMPARE(hoverinspectorformat::rect(QRectF(-0.5, 10.7, 120.9, 30.2)), QStringLiteral("(0, 10) 120×30"));
}

VANTORIX_TEST(tst_HoverInspectorManager)
#include "tst_HoverInspectorManager.moc"
