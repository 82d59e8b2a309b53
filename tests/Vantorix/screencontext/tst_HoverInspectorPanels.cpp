// The hover inspector's info panel: the sections and rows of an element
// (present and absent fields, the window's alpha, the log's 12 newest of 30,
// attributes with a count of 0), the Copy report word for word, "—" for
// coordinates that are no number, the badge, the error before everything,
// and a render to PNG.

#include "screencontext/HoverInspectorManager.h"
#include "screencontext/views/HoverInspectorFormat.h"
#include "screencontext/views/HoverInspectorInfoView.h"

#include "platform/Clock.h"
#include "platform/desktop/memory/MemoryPasteboard.h"
#include "platform/desktop/memory/MemoryWindowSurfaces.h"
#include "platform/desktop/memory/SimulatedDesktop.h"
#include "platform/memory/MemoryEventMonitorSource.h"

#include "support/TestRunner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

using hoverinspectorformat::Row;
using hoverinspectorformat::Section;

namespace {
HoveredElementInfo richElement()
{
    HoveredElementInfo info;
    info.appName = QStringLiteral("Editor");
    info.appBundleID = QStringLiteral("org.example.editor");
    info.pid = 321;
    info.role = QStringLiteral("AXTextField");
    info.subrole = QStringLiteral("AXSearchField");
    info.title = QStringLiteral("Search");
    info.value = QStringLiteral("milk");
    info.description = QStringLiteral("Find in notes");
    info.help = QStringLiteral("Type to search");
    info.identifier = QStringLiteral("search");
    info.roleDescription = QStringLiteral("search field");
    info.placeholder = QStringLiteral("Search notes");
    info.url = QStringLiteral("https://example.com/notes");
    info.enabled = true;
    info.focused = false;
    info.axFrame = QRectF(10.9, 20.2, 30.7, 40.1);
    info.childrenCount = 2;
    info.parentRole = QStringLiteral("AXToolbar");
    info.allAttributes = {{QStringLiteral("AXRole"), QStringLiteral("AXTextField")},
                          {QStringLiteral("AXSize"), QStringLiteral("30×40")}};
    info.actions = {QStringLiteral("activate"), QStringLiteral("SetFocus")};
    info.mouseLocation = QPointF(15.5, 25.9);
    info.windowTitle = QStringLiteral("Notes");
    WindowChromeInfo chrome;
    chrome.ownerName = QStringLiteral("editor");
    chrome.ownerPID = 321;
    chrome.windowNumber = 4194307;
    chrome.layer = 0;
    chrome.title = QStringLiteral("Notes — Editor");
    chrome.bounds = QRectF(0, 0, 800, 600.6);
    chrome.alpha = 0.5;
    info.windowChrome = chrome;
    return info;
}

HoveredElementInfo bareElement()
{
    HoveredElementInfo info;
    info.appName = QStringLiteral("painter");
    info.pid = 77;
    info.axFrame = QRectF(1, 2, 3, 4);
    return info;
}

struct PanelRig {
    ManualClock clock;
    MemoryWindowSurfaces windows;
    MemoryEventMonitorSource events;
    SimulatedDesktop desktop;
    MemoryPasteboard pasteboard{desktop};
    std::unique_ptr<HoverInspectorManager> manager;
    std::unique_ptr<HoverInspectorInfoView> view;
    PanelRig()
    {
        HoverInspectorManager::Services s;
        s.windows = &windows;
        s.clock = &clock;
        s.scheduler = &clock;
        s.events = &events;
        manager = std::make_unique<HoverInspectorManager>(s);
        view = std::make_unique<HoverInspectorInfoView>(*manager, pasteboard);
    }
};
} // namespace

class HoverInspectorPanelsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sectionsOfAnElement()
    {
        const QList<Section> sections = hoverinspectorformat::sections(richElement(), {});
        const QList<Section> expected = {
            {"App", {{"Name", "Editor", {}}, {"Bundle", "org.example.editor", {}}, {"PID", "321", {}}}},
            {"Window",
             {{"AX title", "Notes", {}},
              {"X11 title", "Notes — Editor", {}},
              {"Owner", "editor (pid 321)", {}},
              {"Number", "4194307", {}},
              {"Layer", "0", {}},
              {"Bounds", "(0, 0) 800×600", {}},
              {"Alpha", "0.50", {}}}},
            {"Element",
             {{"Role", "AXTextField", {}},
              {"Subrole", "AXSearchField", {}},
              {"Role desc", "search field", {}},
              {"Title", "Search", {}},
              {"Identifier", "search", {}},
              {"Help", "Type to search", {}},
              {"Description", "Find in notes", {}},
              {"URL", "https://example.com/notes", {}},
              {"Parent", "AXToolbar", {}},
              {"Children", "2", {}}}},
            {"Geometry (AX coords)", {{"Origin", "(10, 20)", {}}, {"Size", "30 × 40", {}}, {"Cursor", "(15, 25)", {}}}},
            {"State", {{"Enabled", "yes", {}}, {"Focused", "no", {}}, {"Placeholder", "Search notes", {}}}},
            {"Value", {{"", "milk", {}}}},
            {"Actions", {{"", "activate, SetFocus", {}}}},
            {"All attributes (2)", {{"AXRole", "AXTextField", {}}, {"AXSize", "30×40", {}}}},
        };
        QCOMPARE(sections, expected);
    }

    // Absent fields leave their rows out; the window section needs a title
    // or the window; alpha 1 has no row; an empty value no section; the
    // attributes' section stays with a count of 0.
    void sectionsOfABareElement()
    {
        HoveredElementInfo info = bareElement();
        info.value = QString();
        QList<Section> sections = hoverinspectorformat::sections(info, {});
        QStringList titles;
        for (const Section &s : sections)
            titles << s.title;
        QCOMPARE(titles, (QStringList{"App", "Element", "Geometry (AX coords)", "State", "All attributes (0)"}));
        QCOMPARE(sections.first().rows, (QList<Row>{{"Name", "painter", {}}, {"PID", "77", {}}}));
        QVERIFY(sections.at(3).rows.isEmpty());
        QVERIFY(sections.last().rows.isEmpty());

        info.windowChrome = WindowChromeInfo{};
        sections = hoverinspectorformat::sections(info, {});
        QCOMPARE(sections.at(1).title, QStringLiteral("Window"));
        QCOMPARE(sections.at(1).rows.size(), 4); // owner, number, layer, bounds: no title, no alpha
    }

    void recentEventsShowTheNewestTwelve()
    {
        QList<RecentInputEvent> events;
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
        for (int i = 0; i < 30; ++i) {
            RecentInputEvent e;
            e.timestamp = start.addMSecs(-i);
            e.kind = QStringLiteral("k%1").arg(i);
            e.detail = i == 0 ? QStringLiteral("Δx=+1.5 Δy=-3.0 precise") : QString();
            events << e;
        }
        const QList<Section> sections = hoverinspectorformat::sections(bareElement(), events);
        const Section &log = sections.at(sections.size() - 2);
        QCOMPARE(log.title, QStringLiteral("Recent events (30)"));
        QCOMPARE(log.rows.size(), 12);
        QCOMPARE(
            log.rows.first(),
            (Row{hoverinspectorformat::eventTime(events.first()), "k0", QStringLiteral("Δx=+1.5 Δy=-3.0 precise")}));
        QCOMPARE(log.rows.last().value, QStringLiteral("k11"));
        QCOMPARE(hoverinspectorformat::eventTime(events.at(1)),
                 start.addMSecs(-1).toLocalTime().toString(QStringLiteral("HH:mm:ss.zzz")));
    }

    void copyReport_data()
    {
        QTest::addColumn<HoveredElementInfo>("info");
        QTest::addColumn<QString>("report");
        QTest::newRow("every field") << richElement()
                                     << QStringLiteral("App: Editor (org.example.editor) pid=321\n"
                                                       "Role: AXTextField / AXSearchField\n"
                                                       "Title: Search\n"
                                                       "Identifier: search\n"
                                                       "Description: Find in notes\n"
                                                       "Help: Type to search\n"
                                                       "Value: milk\n"
                                                       "Frame: 10,20 30×40\n"
                                                       "Actions: activate, SetFocus\n"
                                                       "\n"
                                                       "All attributes:\n"
                                                       "  AXRole = AXTextField\n"
                                                       "  AXSize = 30×40");
        QTest::newRow("no bundle, no attributes") << bareElement()
                                                  << QStringLiteral("App: painter pid=77\n"
                                                                    "Role: AXUnknown\n"
                                                                    "Frame: 1,2 3×4\n"
                                                                    "\n"
                                                                    "All attributes:");
        HoveredElementInfo odd = bareElement();
        odd.axFrame = QRectF(std::nan(""), -1e300, std::numeric_limits<double>::infinity(), -2.9);
        QTest::newRow("coordinates that are no number, or too large")
            << odd
            << QStringLiteral("App: painter pid=77\nRole: AXUnknown\nFrame: —,-9223372036854775808 —×-2\n\n"
                              "All attributes:");
    }
    void copyReport()
    {
        QFETCH(HoveredElementInfo, info);
        QFETCH(QString, report);
        QCOMPARE(hoverinspectorformat::copyReport(info), report);

        // The button puts it on the clipboard as plain text, only while something is hovered.
        PanelRig rig;
        QVERIFY(!rig.view->copyButton()->isEnabled());
        rig.manager->setHovered(info);
        QVERIFY(rig.view->copyButton()->isEnabled());
        rig.view->copyButton()->click();
        QCOMPARE(rig.pasteboard.plainText(), std::optional<QString>(report));
    }

    void geometryOfNoNumber()
    {
        HoveredElementInfo info = bareElement();
        info.axFrame = QRectF(std::nan(""), 5, 1e300, std::numeric_limits<double>::infinity());
        info.mouseLocation = QPointF(-std::numeric_limits<double>::infinity(), 3);
        const Section geometry = hoverinspectorformat::sections(info, {}).at(2);
        QCOMPARE(
            geometry.rows,
            (QList<Row>{{"Origin", "(—, 5)", {}}, {"Size", "9223372036854775807 × —", {}}, {"Cursor", "(—, 3)", {}}}));
    }

    // The outline in the overlay's coordinates and its label's centre; no
    // outline for an empty frame or one that is no number.
    void highlightGeometry_data()
    {
        QTest::addColumn<QRectF>("axFrame");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRectF>("outline");
        QTest::addColumn<QPointF>("labelCentre");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("primary screen") << QRectF(100, 50, 200, 40) << QRect(0, 0, 1440, 1000)
                                        << QRectF(100, 50, 200, 40) << QPointF(140, 40);
        QTest::newRow("top of the screen")
            << QRectF(100, 0, 200, 40) << QRect(0, 0, 1440, 1000) << QRectF(100, 0, 200, 40) << QPointF(140, 8);
        QTest::newRow("second screen") << QRectF(1500, 100, 10, 10) << QRect(1440, 0, 1920, 1080)
                                       << QRectF(60, 100, 10, 10) << QPointF(100, 90);
        QTest::newRow("no width") << QRectF(100, 50, 0, 40) << QRect(0, 0, 1440, 1000) << QRectF() << QPointF();
        QTest::newRow("not a number") << QRectF(std::nan(""), 50, 10, 40) << QRect(0, 0, 1440, 1000) << QRectF()
                                      << QPointF();
        QTest::newRow("infinite size") << QRectF(0, 0, inf, 40) << QRect(0, 0, 1440, 1000) << QRectF() << QPointF();
        QTest::newRow("far beyond any screen")
            << QRectF(1e300, 0, 10, 10) << QRect(0, 0, 1440, 1000) << QRectF() << QPointF();
    }
    void highlightGeometry()
    {
        QFETCH(QRectF, axFrame);
        QFETCH(QRect, screen);
        QFETCH(QRectF, outline);
        QFETCH(QPointF, labelCentre);
        const QRectF shown = hoverinspectorformat::highlightFrame(axFrame, screen);
        QCOMPARE(shown, outline);
        if (!outline.isNull())
            QCOMPARE(hoverinspectorformat::highlightLabelCentre(shown), labelCentre);
    }

    void badge_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("frozen");
        QTest::addColumn<bool>("hoveringSelf");
        QTest::addColumn<QString>("badge");
        QTest::newRow("frozen before all") << true << true << true << "Frozen (F8)";
        QTest::newRow("frozen while off") << false << true << false << "Frozen (F8)";
        QTest::newRow("over our own panel") << true << false << true << "Sticky";
        QTest::newRow("live") << true << false << false << "Live";
        QTest::newRow("off") << false << false << false << "Paused";
    }
    void badge()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, frozen);
        QFETCH(bool, hoveringSelf);
        QFETCH(QString, badge);
        QCOMPARE(hoverinspectorformat::badge(enabled, frozen, hoveringSelf), badge);
    }

    // The error of a refused start is all the content shows, hovered or not;
    // the waiting text follows the switch.
    void contentPrecedence()
    {
        PanelRig rig;
        QCOMPARE(rig.view->content(), HoverInspectorInfoView::Content::Waiting);
        QCOMPARE(rig.view->waitingLabel()->text(), QStringLiteral("Inspector is off"));
        rig.manager->start();
        QCOMPARE(rig.view->waitingLabel()->text(), QStringLiteral("Move the cursor over any UI element…"));
        rig.manager->stop();
        rig.manager->setHovered(richElement());
        QCOMPARE(rig.view->content(), HoverInspectorInfoView::Content::Sections);
        HoverInspectorManager::Services s;
        s.windows = &rig.windows;
        s.clock = &rig.clock;
        s.scheduler = &rig.clock;
        s.accessibilityTrusted = [] { return false; };
        HoverInspectorManager refused(s);
        HoverInspectorInfoView view(refused, rig.pasteboard);
        refused.setHovered(richElement());
        refused.start();
        QCOMPARE(view.content(), HoverInspectorInfoView::Content::Error);
        QCOMPARE(view.errorLabel()->text(), *refused.lastError());
    }

    // Esc in the info panel closes the inspector as its close button does.
    void escapeClosesTheInspector()
    {
        PanelRig rig;
        QSignalSpy closing(rig.view.get(), &HoverInspectorInfoView::closeRequested);
        rig.view->show();
        QApplication::setActiveWindow(rig.view.get());
        QVERIFY(QTest::qWaitForWindowActive(rig.view.get()));
        QTest::keyClick(rig.view->focusWidget() ? rig.view->focusWidget() : rig.view.get(), Qt::Key_Escape);
        QCOMPARE(closing.count(), 1);
    }

    void render()
    {
        PanelRig rig;
        rig.manager->setHovered(richElement());
        MonitoredEvent scroll;
        scroll.type = MonitoredEvent::Type::ScrollWheel;
        scroll.deltaX = 1.5;
        scroll.deltaY = -3;
        scroll.precise = true;
        rig.manager->start();
        rig.events.deliver(scroll);
        rig.manager->setFrozen(true);
        rig.manager->setHovered(richElement());
        QCOMPARE(rig.view->size(), QSize(360, 560));
        const QImage image = rig.view->grab().toImage();
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(360, 560));
        QVERIFY(image.save(QDir(QCoreApplication::applicationDirPath()).filePath("hover_inspector_info.png")));
    }
};

VANTORIX_TEST(HoverInspectorPanelsTest)
#include "tst_HoverInspectorPanels.moc"
