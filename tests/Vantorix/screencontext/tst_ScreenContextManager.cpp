// The screen context capture on a desktop in memory (windows, accessibility
// trees, frames and recognition) with a hand-driven clock: each
// application's outcome, one capture at a time, the window selection and
// grouping, failures and time-outs of the window list, the filters and the
// text they format, and the selected text of the frontmost application.

#include "screencontext/ScreenContextManager.h"

#include "platform/Clock.h"
#include "platform/desktop/memory/MemoryAccessibility.h"
#include "platform/desktop/memory/MemoryScreenCapture.h"
#include "platform/desktop/memory/MemoryTextRecognizer.h"
#include "platform/desktop/memory/SimulatedDesktop.h"

#include "support/OptionalMetaTypes.h"
#include "support/TestRunner.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

using Attributes = QMap<QString, QString>;

namespace {
constexpr qint64 kEditor = 101;
const QString kPermissionHint = QStringLiteral(
    "\n\nScreen capture needs an X11 session whose server Vantorix can read.");

struct ScreenContextRig {
    ManualClock clock;
    SimulatedDesktop desktop;
    MemoryAccessibility accessibility{desktop};
    MemoryScreenCapture capture;
    MemoryTextRecognizer recognizer;
    QList<std::function<void()>> held; // steps not run yet, when holdSteps
    bool holdSteps = false;
    std::unique_ptr<ScreenContextManager> manager;

    ScreenContextRig()
    {
        ScreenContextManager::Services s;
        s.accessibility = &accessibility;
        s.capture = &capture;
        s.recognizer = &recognizer;
        s.applications = &desktop.applications();
        s.scheduler = &clock;
        s.runOffThread = [this](std::function<void()> step) {
            if (holdSteps)
                held.append(std::move(step));
            else
                step();
        };
        manager = std::make_unique<ScreenContextManager>(s);
    }

    void launch(qint64 pid, const QString &name)
    {
        desktop.applications().launch(RunningApplication{pid, name, name.toLower(), {}, 0});
    }
    void addWindow(std::optional<qint64> pid, const QString &app, const std::optional<QString> &title,
                   QRectF frame = QRectF(0, 0, 400, 300))
    {
        capture.content.windows.append(
            ShareableWindow{quintptr(capture.content.windows.size() + 1), pid, app, title, frame});
    }
    void recognizes(const QStringList &lines)
    {
        RecognitionOutcome o;
        double bottom = 0.9;
        for (const QString &line : lines) {
            o.observations.append(TextObservation{QRectF(0.1, bottom, 0.5, 0.02), line});
            bottom -= 0.1;
        }
        recognizer.outcome = o;
    }
    // Runs the capture to its end, moving the clock past each frame's hold.
    void finish()
    {
        for (int i = 0; i < 200 && manager->isCapturing(); ++i) {
            QCoreApplication::processEvents();
            clock.advance(250);
        }
        QCoreApplication::processEvents();
    }
};
} // namespace

class ScreenContextManagerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void outcomeOfOneApplication_data()
    {
        QTest::addColumn<QString>("axText"); // "-": not on the accessibility bus
        QTest::addColumn<bool>("owned");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("frame"); // "lines", "nothing", "marker", "fails"
        QTest::addColumn<std::optional<QString>>("record");
        QTest::addColumn<int>("recognitions");
        QTest::newRow("accessibility text")
            << "from the tree" << true << true << "lines" << std::optional<QString>("from the tree") << 0;
        QTest::newRow("no accessibility text: recognition")
            << "-" << true << true << "lines" << std::optional<QString>("seen on\nscreen") << 1;
        QTest::newRow("no-text marker from the tree: left out")
            << "No text detected on screen" << true << true << "lines" << std::optional<QString>() << 0;
        QTest::newRow("no owning application: recognition")
            << "from the tree" << false << true << "lines" << std::optional<QString>("seen on\nscreen") << 1;
        QTest::newRow("process not running: recognition")
            << "from the tree" << true << false << "lines" << std::optional<QString>("seen on\nscreen") << 1;
        QTest::newRow("recognition finds nothing: left out")
            << "-" << true << true << "nothing" << std::optional<QString>() << 1;
        QTest::newRow("recognition gives the marker: left out")
            << "-" << true << true << "marker" << std::optional<QString>() << 1;
        QTest::newRow("frame fails: left out") << "-" << true << true << "fails" << std::optional<QString>() << 0;
    }
    void outcomeOfOneApplication()
    {
        QFETCH(QString, axText);
        QFETCH(bool, owned);
        QFETCH(bool, running);
        QFETCH(QString, frame);
        QFETCH(std::optional<QString>, record);
        QFETCH(int, recognitions);
        ScreenContextRig rig;
        if (running)
            rig.launch(kEditor, QStringLiteral("Editor"));
        if (axText != QLatin1String("-"))
            rig.desktop.tree().addWindow(kEditor, {{QStringLiteral("AXValue"), axText}});
        const QString app = owned ? QStringLiteral("Editor") : QStringLiteral("Unknown");
        rig.addWindow(owned ? std::optional<qint64>(kEditor) : std::nullopt, app, QStringLiteral("notes.txt"));
        if (frame == QLatin1String("lines"))
            rig.recognizes({QStringLiteral("seen on"), QStringLiteral("screen")});
        else if (frame == QLatin1String("marker"))
            rig.recognizer.outcome.notObservations = true;
        else if (frame == QLatin1String("fails"))
            rig.capture.frameFor = [](const QList<ShareableWindow> &, QSize) { return recognition::error(2); };

        rig.manager->captureContext(false);
        QVERIFY(rig.manager->isCapturing());
        rig.finish();
        QVERIFY(!rig.manager->isCapturing());
        QCOMPARE(rig.recognizer.calls, recognitions);
        QList<WindowContext> expected;
        if (record)
            expected.append(WindowContext{app, app, QStringLiteral("notes.txt"), *record});
        QCOMPARE(rig.manager->windowContexts(), expected);
        QVERIFY(rig.manager->showDebugWindow());
        if (frame != QLatin1String("fails") && recognitions == 1)
            QCOMPARE(rig.recognizer.lastMinimumHeight, 0.012);
    }

    // The frame shows the application's windows only (all of them, also the
    // small ones), at the size of the main display scaled to 1800 pixels, and
    // is taken after the one-second hold.
    void frameOfOneApplication()
    {
        ScreenContextRig rig;
        rig.capture.content.mainDisplay = QSize(3024, 1964);
        rig.addWindow(std::nullopt, QStringLiteral("Unknown"), std::nullopt);
        rig.addWindow(std::nullopt, QStringLiteral("Other"), std::nullopt);
        rig.addWindow(std::nullopt, QStringLiteral("Unknown"), std::nullopt, QRectF(0, 0, 20, 20));
        QSize asked;
        rig.capture.frameFor = [&asked](const QList<ShareableWindow> &,
                                        QSize size) -> std::variant<QImage, CaptureError> {
            asked = size;
            return QImage(size, QImage::Format_RGB32);
        };
        rig.manager->captureContext(false);
        QCoreApplication::processEvents();
        rig.clock.advance(999);
        QCoreApplication::processEvents();
        QVERIFY(rig.capture.frames.isEmpty());
        rig.finish();
        QCOMPARE(asked, QSize(1800, 1169));
        QCOMPARE(rig.capture.frames.size(), 2);
        QCOMPARE(rig.capture.frames.first().size(), 2);
        for (const ShareableWindow &w : rig.capture.frames.first())
            QCOMPARE(w.appName, QStringLiteral("Unknown"));
    }

    void oneCaptureAtATime()
    {
        ScreenContextRig rig;
        rig.manager->captureContext(false);
        rig.manager->captureContext(true);
        rig.finish();
        QCOMPARE(rig.capture.queries, 1);
        // Full page reads the same as visible.
        rig.launch(kEditor, QStringLiteral("Editor"));
        rig.desktop.tree().addWindow(kEditor, {{QStringLiteral("AXTitle"), QStringLiteral("text")}});
        rig.addWindow(kEditor, QStringLiteral("Editor"), std::nullopt);
        rig.manager->captureContext(true);
        rig.finish();
        const QList<WindowContext> full = rig.manager->windowContexts();
        rig.manager->captureContext(false);
        rig.finish();
        QCOMPARE(rig.manager->windowContexts(), full);
        QCOMPARE(full.size(), 1);
        QCOMPARE(full.first().windowTitle, QStringLiteral("Editor")); // untitled: the application's name
    }

    void nothingOnScreenOpensTheWindow()
    {
        ScreenContextRig rig;
        QSignalSpy shown(rig.manager.get(), &ScreenContextManager::showDebugWindowChanged);
        rig.manager->captureContext(false);
        rig.finish();
        QVERIFY(rig.manager->windowContexts().isEmpty());
        QCOMPARE(rig.manager->capturedContext(), QStringLiteral("No matching content found"));
        QCOMPARE(shown.count(), 1);
        QVERIFY(rig.manager->showDebugWindow());
    }

    void windowSelectionAndGrouping()
    {
        ScreenContextRig rig;
        rig.launch(kEditor, QStringLiteral("Editor"));
        rig.launch(kEditor + 1, QStringLiteral("Editor"));
        rig.desktop.tree().addWindow(kEditor, {{QStringLiteral("AXTitle"), QStringLiteral("first owner")}});
        rig.desktop.tree().addWindow(kEditor + 1, {{QStringLiteral("AXTitle"), QStringLiteral("second owner")}});
        rig.addWindow(kEditor, QStringLiteral("Editor"), QStringLiteral("too narrow"), QRectF(0, 0, 99, 500));
        rig.addWindow(kEditor, QStringLiteral("Editor"), QStringLiteral("a"), QRectF(0, 0, 100, 100));
        rig.addWindow(kEditor + 1, QStringLiteral("Editor"), QStringLiteral("b"));
        rig.addWindow(kEditor + 1, QStringLiteral("Editor"), QString());
        rig.addWindow(std::nullopt, QStringLiteral("Firefox"), QStringLiteral("Bookmarks"));
        rig.manager->captureContext(false);
        rig.finish();
        const QList<WindowContext> expected{{QStringLiteral("Editor"), QStringLiteral("Editor"), QStringLiteral("a, b"),
                                             QStringLiteral("first owner")}};
        QCOMPARE(rig.manager->windowContexts(), expected);
        QCOMPARE(rig.recognizer.calls, 0); // the browser's bookmarks window was never considered
    }

    void failedQuery_data()
    {
        QTest::addColumn<bool>("noDisplay");
        QTest::addColumn<QString>("description");
        QTest::newRow("query fails") << false << "The display could not be opened";
        QTest::newRow("no main display") << true << "Could not find main display";
    }
    void failedQuery()
    {
        QFETCH(bool, noDisplay);
        QFETCH(QString, description);
        ScreenContextRig rig;
        rig.launch(kEditor, QStringLiteral("Editor"));
        rig.desktop.tree().addWindow(kEditor, {{QStringLiteral("AXTitle"), QStringLiteral("before")}});
        rig.addWindow(kEditor, QStringLiteral("Editor"), std::nullopt);
        rig.manager->captureContext(false);
        rig.finish();
        rig.manager->setShowDebugWindow(false);
        if (noDisplay)
            rig.capture.content.mainDisplay.reset();
        else
            rig.capture.queryError = CaptureError{QStringLiteral("ScreenContextManager"), 0, description};
        rig.manager->captureContext(false);
        rig.finish();
        QCOMPARE(rig.manager->capturedContext(),
                 QStringLiteral("Error capturing screen: ") + description + kPermissionHint);
        QVERIFY(rig.manager->windowContexts().isEmpty());
        QVERIFY(!rig.manager->showDebugWindow());
    }

    // A window list that never comes ends the capture after five seconds; its
    // late answer changes nothing.
    void queryThatNeverReturns()
    {
        ScreenContextRig rig;
        rig.holdSteps = true;
        rig.manager->captureContext(false);
        QCOMPARE(rig.held.size(), 1);
        rig.clock.advance(4999);
        QCoreApplication::processEvents();
        QVERIFY(rig.manager->isCapturing());
        rig.clock.advance(1);
        QCoreApplication::processEvents();
        QVERIFY(!rig.manager->isCapturing());
        QVERIFY(rig.manager->capturedContext().startsWith(QStringLiteral("Error capturing screen: ")));
        rig.held.takeFirst()();
        QCoreApplication::processEvents();
        QVERIFY(!rig.manager->showDebugWindow());
    }

    // An application whose tree stops answering is left out, without a frame.
    void stalledApplicationLeftOut()
    {
        ScreenContextRig rig;
        rig.launch(kEditor, QStringLiteral("Editor"));
        auto w = rig.desktop.tree().addWindow(kEditor, {{QStringLiteral("AXTitle"), QStringLiteral("t")}});
        MemoryAccessibleTree::addChild(w, {})->stalls = true;
        rig.addWindow(kEditor, QStringLiteral("Editor"), std::nullopt);
        rig.manager->captureContext(false);
        rig.finish();
        QVERIFY(rig.manager->windowContexts().isEmpty());
        QVERIFY(rig.capture.frames.isEmpty());
    }

    void clearDuringCapture()
    {
        ScreenContextRig rig;
        rig.addWindow(std::nullopt, QStringLiteral("Unknown"), QStringLiteral("Paint"));
        rig.recognizes({QStringLiteral("drawn")});
        rig.manager->captureContext(false);
        rig.manager->clearContext();
        QVERIFY(rig.manager->isCapturing());
        rig.finish();
        QCOMPARE(rig.manager->capturedContext(), QStringLiteral("[Unknown] Paint\ndrawn"));
    }

    void formatted_data()
    {
        QTest::addColumn<std::optional<QString>>("appFilter");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("expected");
        const QString both = QStringLiteral("[Notes] n\nshopping list\n\n---\n\n[Mail] m\nInbox");
        QTest::newRow("everything") << std::optional<QString>() << "" << both;
        QTest::newRow("empty filter ignored") << std::optional<QString>("") << "" << both;
        QTest::newRow("filter is case-sensitive") << std::optional<QString>("notes") << ""
                                                  << "No matching content found";
        QTest::newRow("filter") << std::optional<QString>("Notes") << ""
                                << "[Notes] n\nshopping list";
        QTest::newRow("search ignores case") << std::optional<QString>() << "SHOPPING"
                                             << "[Notes] n\nshopping list";
        QTest::newRow("search matches a title") << std::optional<QString>() << "M"
                                                << "[Mail] m\nInbox";
        QTest::newRow("search matches nothing") << std::optional<QString>() << "zebra"
                                                << "No matching content found";
    }
    void formatted()
    {
        QFETCH(std::optional<QString>, appFilter);
        QFETCH(QString, search);
        QFETCH(QString, expected);
        const QList<WindowContext> contexts{{"Notes", "Notes", "n", "shopping list"}, {"Mail", "Mail", "m", "Inbox"}};
        QCOMPARE(ScreenContextManager::formatted(contexts, appFilter, search), expected);
    }

    void availableApps()
    {
        const QList<WindowContext> contexts{{"Safari", "Safari", "", ""},
                                            {"Notes", "Notes", "", ""},
                                            {"Safari", "Safari", "", ""},
                                            {"iTerm", "iTerm", "", ""}};
        QCOMPARE(ScreenContextManager::availableApps(contexts), (QStringList{"Notes", "Safari", "iTerm"}));
    }

    void selectedText_data()
    {
        QTest::addColumn<QString>("windowSelection");
        QTest::addColumn<QString>("elementSelection");
        QTest::addColumn<bool>("hasWindow");
        QTest::addColumn<QString>("expected");
        QTest::newRow("window's own selection") << "in window"
                                                << "in field" << true << "in window";
        QTest::newRow("the focused element's") << ""
                                               << "in field" << true << "in field";
        QTest::newRow("nothing selected") << ""
                                          << "" << true << "No text selected. Please select some text first.";
        QTest::newRow("no focused window")
            << ""
            << "" << false << "Could not get focused window. Try selecting some text first.";
    }
    void selectedText()
    {
        QFETCH(QString, windowSelection);
        QFETCH(QString, elementSelection);
        QFETCH(bool, hasWindow);
        QFETCH(QString, expected);
        ScreenContextRig rig;
        rig.launch(kEditor, QStringLiteral("Editor"));
        rig.desktop.applications().setFrontmost(kEditor);
        auto window = rig.desktop.tree().addWindow(kEditor, {{QStringLiteral("AXSelectedText"), windowSelection}});
        auto field = MemoryAccessibleTree::addChild(window, {{QStringLiteral("AXSelectedText"), elementSelection}});
        rig.desktop.tree().setFocus(kEditor, field, hasWindow ? window : MemoryAccessibleTree::NodePtr());
        rig.manager->captureSelectedText();
        QTRY_COMPARE(rig.manager->capturedContext(), expected);
    }

    void selectedTextWithoutTrust()
    {
        ScreenContextRig rig;
        rig.launch(kEditor, QStringLiteral("Editor"));
        rig.desktop.applications().setFrontmost(kEditor);
        rig.desktop.trusted = false;
        rig.manager->captureSelectedText();
        QTRY_COMPARE(rig.manager->capturedContext(),
                     QStringLiteral(
                         "Accessibility is off. Turn on the desktop's accessibility support (at-spi2-core) and restart "
                         "the application to read."));
    }
};

VANTORIX_TEST(ScreenContextManagerTest)
#include "tst_ScreenContextManager.moc"
