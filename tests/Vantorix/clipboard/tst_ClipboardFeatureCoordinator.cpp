// The clipboard feature's coordinator on a hand-driven clock: where its
// panels go, replacing and hiding them, the feature's switch, the sibling
// application's notifications, pointer presses outside, Ask AI, and the
// paste's keys and timings with the application in front checked before
// each key.

#include "CoordinatorRig.h"

#include "support/TestRunner.h"

#include "Holdwell/store/SharedClipboardStore.h"

#include "platform/KeyChord.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {
// The two clipboard keys as the grabber is given them: Super+Shift+V, Super+Shift+C.
constexpr quint32 kSuperShift = keymods::super | keymods::shift;
constexpr quint32 kHistoryKeysym = 'v';
constexpr quint32 kAskAIKeysym = 'c';
} // namespace

using namespace coordinatorrig;

class ClipboardFeatureCoordinatorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Centred on the pointer, top edge 20 below it, inside the work area;
    // on a work area smaller than the panel the left and bottom edges win.
    void panelsGoUnderThePointer_data()
    {
        QTest::addColumn<QRectF>("workArea");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QRectF>("history");
        QTest::addColumn<QRectF>("ask");
        const QRectF screen(0, 0, 1440, 875);
        QTest::newRow("middle") << screen << QPointF(720, 700) << QRectF(510, 200, 420, 480)
                                << QRectF(520, 632, 400, 48);
        QTest::newRow("top right corner")
            << screen << QPointF(1440, 875) << QRectF(1020, 375, 420, 480) << QRectF(1040, 807, 400, 48);
        QTest::newRow("bottom left corner")
            << screen << QPointF(0, 0) << QRectF(0, 0, 420, 480) << QRectF(0, 0, 400, 48);
        QTest::newRow("smaller than the panel")
            << QRectF(100, 50, 300, 200) << QPointF(250, 150) << QRectF(100, 50, 420, 480) << QRectF(100, 82, 400, 48);
    }
    void panelsGoUnderThePointer()
    {
        QFETCH(QRectF, workArea);
        QFETCH(QPointF, pointer);
        QFETCH(QRectF, history);
        QFETCH(QRectF, ask);
        Rig rig;
        ScreenInfo screen;
        screen.frame = workArea;
        screen.visibleFrame = workArea;
        rig.screens.setScreens({screen});
        rig.screens.setPointer(pointer);
        rig.start();
        rig.coordinator->showPanel();
        rig.coordinator->showAIPanel();
        QCOMPARE(rig.windows.frames.value(Window::History), history);
        QCOMPARE(rig.windows.frames.value(Window::AskAI), ask);
        // The Ask-AI key leaves the history panel open beside it.
        QVERIFY(rig.windows.isShown(Window::History));
        QVERIFY(rig.windows.isShown(Window::AskAI));
    }

    // Shown again within the old one's fade: the new panel stays and is
    // tracked; the end of the old fade closes nothing.
    void showingAgainDuringTheFadeKeepsTheNewPanel()
    {
        Rig rig;
        rig.start();
        rig.coordinator->showPanel();
        rig.coordinator->panelModel()->setSearchText(QStringLiteral("old"));
        rig.coordinator->hidePanel();
        rig.clock.advance(50);
        rig.coordinator->showPanel();
        ClipboardPanelModel *fresh = rig.coordinator->panelModel();
        QVERIFY(fresh);
        QCOMPARE(fresh->searchText(), QString()); // a fresh panel: empty search, first row
        QCOMPARE(fresh->selectedIndex(), 0);
        rig.clock.advance(100);
        QVERIFY(rig.windows.isShown(Window::History));
        QCOMPARE(rig.coordinator->panelModel(), fresh);
        QCOMPARE(rig.windows.calls, QStringList({"show history", "fade history 100", "close history", "show history"}));
        // A hide that runs its course closes it.
        rig.coordinator->hidePanel();
        rig.clock.advance(99);
        QVERIFY(rig.windows.isShown(Window::History));
        rig.clock.advance(1);
        QVERIFY(!rig.windows.isShown(Window::History));
        QVERIFY(!rig.coordinator->panelModel());
    }

    // The switch: off closes both panels, cancels the answer and gives the
    // keys up; on takes them without opening anything; while off the keys
    // and the operations open nothing.
    void theSwitchClosesAndUngrabs()
    {
        Rig rig(true);
        rig.start();
        QVERIFY(rig.grabber.isRegistered(kHistoryKeysym, kSuperShift));
        QVERIFY(rig.grabber.isRegistered(kAskAIKeysym, kSuperShift));
        rig.coordinator->showPanel();
        rig.coordinator->showAIPanel();
        QVERIFY(rig.coordinator->hasPointerMonitor());
        QCOMPARE(rig.pointerEvents.monitorCount(), 2);

        rig.settings.setClipboardHistoryEnabled(false);
        rig.settle();
        rig.clock.advance(100);
        QVERIFY(!rig.windows.isShown(Window::History));
        QVERIFY(!rig.windows.isShown(Window::AskAI));
        QVERIFY(rig.stream.calls.contains(QStringLiteral("cancel")));
        QVERIFY(!rig.hotkeys.isActive());
        QVERIFY(!rig.grabber.isRegistered(kHistoryKeysym, kSuperShift));
        QVERIFY(!rig.grabber.isRegistered(kAskAIKeysym, kSuperShift));
        QCOMPARE(rig.pointerEvents.monitorCount(), 0);

        rig.windows.calls.clear();
        rig.coordinator->showPanel();
        rig.coordinator->showAIPanel();
        rig.coordinator->submitAIPrompt(QStringLiteral("q"));
        QVERIFY(rig.windows.calls.isEmpty());

        rig.settings.setClipboardHistoryEnabled(true);
        rig.settle();
        QVERIFY(rig.grabber.isRegistered(kHistoryKeysym, kSuperShift));
        QVERIFY(rig.windows.calls.isEmpty());
        // The history key opens the panel.
        QCOMPARE(rig.grabber.pressHotKey(kHistoryKeysym, kSuperShift), 0);
        rig.settle();
        QVERIFY(rig.windows.isShown(Window::History));
    }

    // The activity notification: three times by the end of setup(), twice
    // per change of the switch; the sibling's yield re-takes the keys only
    // while the feature is on.
    void siblingNotifications()
    {
        Rig rig;
        rig.start(false);
        QCOMPARE(rig.siblings.postedCount(ClipboardFeatureCoordinator::kActivityChanged), 3);
        rig.settings.setClipboardHistoryEnabled(true);
        rig.settle();
        QCOMPARE(rig.siblings.postedCount(ClipboardFeatureCoordinator::kActivityChanged), 5);

        rig.settings.setClipboardHistoryEnabled(false);
        rig.settle();
        const int registrations = int(rig.grabber.registrations().size());
        rig.siblings.deliver(ClipboardFeatureCoordinator::kSiblingYielded);
        QCOMPARE(int(rig.grabber.registrations().size()), registrations);
        QVERIFY(!rig.grabber.isRegistered(kHistoryKeysym, kSuperShift));

        // On: another process held the history key, so ours failed; after
        // its yield both keys end registered.
        rig.grabber.holdElsewhere(kHistoryKeysym, kSuperShift);
        rig.settings.setClipboardHistoryEnabled(true);
        rig.settle();
        QVERIFY(!rig.hotkeys.hasHotKey());
        rig.grabber.releaseElsewhere(kHistoryKeysym, kSuperShift);
        rig.siblings.deliver(ClipboardFeatureCoordinator::kSiblingYielded);
        QVERIFY(rig.hotkeys.hasHotKey());
        QVERIFY(rig.hotkeys.hasAIHotKey());
    }

    // A press in another application closes the history panel, one on the
    // media bar does not; any press closes the Ask-AI panel.
    void pressesOutsideClosePanels()
    {
        Rig rig(true, true);
        rig.settings.setShowMediaBar(true);
        rig.start();
        rig.manager->add(ClipboardItem::file(QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")), rig.clock.now()));
        rig.coordinator->showPanel();
        QVERIFY(rig.windows.isShown(Window::MediaBar));
        QCOMPARE(rig.windows.frames.value(Window::MediaBar), QRectF(10, 12, 1420, 140));

        MonitoredEvent onBar;
        onBar.globalPosition = rig.screens.space().toWindowSystem(QPointF(700, 80));
        rig.pointerEvents.deliver(onBar);
        QVERIFY(!rig.windows.calls.contains(QStringLiteral("fade history 100")));

        MonitoredEvent elsewhere;
        elsewhere.type = MonitoredEvent::Type::RightMouseDown;
        elsewhere.globalPosition = rig.screens.space().toWindowSystem(QPointF(700, 600));
        rig.pointerEvents.deliver(elsewhere);
        QVERIFY(rig.windows.calls.contains(QStringLiteral("fade history 100")));
        QVERIFY(!rig.windows.isShown(Window::MediaBar));
        QVERIFY(!rig.coordinator->hasPointerMonitor());

        rig.coordinator->showAIPanel();
        rig.pointerEvents.deliver(onBar);
        QVERIFY(!rig.windows.isShown(Window::AskAI));
    }

    // The media bar follows its setting while the history panel is shown,
    // and only when the history holds an image or a file.
    void mediaBarFollowsItsSetting()
    {
        Rig rig(false, true);
        rig.start();
        rig.copy(QStringLiteral("text only"));
        rig.coordinator->showPanel();
        rig.settings.setShowMediaBar(true);
        rig.settle();
        QVERIFY(!rig.windows.isShown(Window::MediaBar));
        rig.manager->add(ClipboardItem::file(QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt")), rig.clock.now()));
        rig.settings.setShowMediaBar(false);
        rig.settle();
        rig.settings.setShowMediaBar(true);
        rig.settle();
        QVERIFY(rig.windows.isShown(Window::MediaBar));
        rig.settings.setShowMediaBar(false);
        rig.settle();
        QVERIFY(!rig.windows.isShown(Window::MediaBar));
        QVERIFY(rig.windows.isShown(Window::History));
    }

    // The history's first showing opens its store: the panel comes with the
    // rows once they are read (the media bar beside it, for a file read from
    // the store); a hide meanwhile cancels it; a store that does not answer
    // in time gets its panel without rows, which follow.
    void firstShowingWaitsForTheHistory_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("read") << "nothing";
        QTest::newRow("hidden meanwhile") << "hide";
        QTest::newRow("store held by the other application") << "locked";
    }
    void firstShowingWaitsForTheHistory()
    {
        QFETCH(QString, meanwhile);
        QTemporaryDir dir;
        HoldwellConfig::setHistoryDirectoryOverride(dir.path());
        const QString folder = HoldwellConfig::historyDirectory();
        {
            SharedClipboardStore earlier(folder);
            earlier.add(ClipboardItem::file(QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")),
                                            QDateTime::currentDateTimeUtc()));
        }
        Rig rig(false, true, dir.path());
        rig.settings.setShowMediaBar(true);
        rig.start();
        sqlite3 *other = nullptr;
        if (meanwhile == "locked") {
            QCOMPARE(sqlite3_open(QFile::encodeName(folder + "/shared-history.sqlite"), &other), SQLITE_OK);
            QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        rig.coordinator->showPanel();
        QVERIFY(!rig.windows.isShown(Window::History));
        if (meanwhile == "hide") {
            rig.coordinator->hidePanel();
            QTRY_VERIFY(rig.manager->hasRead());
            rig.clock.advance(ClipboardFeatureCoordinator::kFirstReadWaitMs);
            QVERIFY(!rig.windows.isShown(Window::History));
            return;
        }
        if (meanwhile == "locked") {
            QTest::qWait(50);
            rig.clock.advance(ClipboardFeatureCoordinator::kFirstReadWaitMs);
            QVERIFY(rig.windows.isShown(Window::History));
            QCOMPARE(rig.coordinator->panelModel()->items().size(), 0);
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
            QTRY_COMPARE(rig.coordinator->panelModel()->items().size(), 1);
            return;
        }
        QTRY_VERIFY(rig.windows.isShown(Window::History));
        QCOMPARE(rig.coordinator->panelModel()->items().size(), 1);
        QVERIFY(rig.windows.isShown(Window::MediaBar));
        rig.clock.advance(ClipboardFeatureCoordinator::kFirstReadWaitMs); // the wait's end shows nothing again
        QCOMPARE(rig.windows.calls.count(QStringLiteral("show history")), 1);
    }

    // Without the Ask-AI parts the key still shows the panel, which says so.
    void askAIWithoutItsPartsSaysSo()
    {
        Rig rig;
        rig.start();
        QCOMPARE(rig.grabber.pressHotKey(kAskAIKeysym, kSuperShift), 0);
        rig.settle();
        QVERIFY(rig.windows.isShown(Window::AskAI));
        QVERIFY(!rig.windows.askAIHadContent);
        rig.coordinator->submitAIPrompt(QStringLiteral("q"));
        QCOMPARE(rig.told, QStringList{ClipboardFeatureCoordinator::kAskAINotAvailable});
    }

    // The Ask-AI key over the history panel switches to Ask AI as the
    // panel's button does: the history goes, the application in front before
    // the panels stays the one to type into. Without the history panel the
    // key only opens Ask AI.
    void askAIKeyOverTheHistorySwitches()
    {
        Rig rig(true);
        rig.start();
        QCOMPARE(rig.grabber.pressHotKey(kHistoryKeysym, kSuperShift), 0);
        rig.settle();
        QVERIFY(rig.windows.isShown(Window::History));
        rig.desktop.applications().setFrontmost(Rig::kOwnPid);
        QCOMPARE(rig.grabber.pressHotKey(kAskAIKeysym, kSuperShift), 0);
        rig.settle();
        QVERIFY(rig.windows.isShown(Window::AskAI));
        rig.clock.advance(ClipboardFeatureCoordinator::kHistoryFadeOutMs);
        QVERIFY(!rig.windows.isShown(Window::History));
        QCOMPARE(rig.coordinator->previousApplication()->pid, Rig::kEditor);

        rig.windows.calls.clear();
        QCOMPARE(rig.grabber.pressHotKey(kAskAIKeysym, kSuperShift), 0);
        rig.settle();
        QVERIFY(rig.windows.isShown(Window::AskAI));
        QVERIFY(!rig.windows.calls.join(QLatin1Char(' ')).contains(QStringLiteral("history")));
    }

    // A question from the history panel: the service is prepared, the panel
    // shown, the previous application brought forward, and the question
    // sent one second later.
    void questionFromTheHistoryPanel()
    {
        Rig rig(true);
        rig.start();
        rig.coordinator->showPanel();
        rig.desktop.applications().setFrontmost(Rig::kOwnPid);
        rig.coordinator->panelModel()->setSearchText(QStringLiteral("  what is this \n"));
        rig.coordinator->panelModel()->switchToAI();
        QVERIFY(rig.windows.isShown(Window::AskAI));
        QVERIFY(rig.windows.askAIHadContent);
        QCOMPARE(rig.desktop.applications().frontmost()->pid, Rig::kEditor);
        rig.clock.advance(999);
        QCOMPARE(rig.stream.calls, QStringList{"prepare"});
        rig.clock.advance(1);
        QCOMPARE(rig.stream.calls, QStringList({"prepare", "send what is this@1000 → 42"}));
    }

    // Asked with this program's own window in front (its settings): the
    // answer has no application to go to, not the last one remembered nor
    // whatever is in front when it arrives; a paste says so.
    void askedFromOurOwnWindowGoesNowhere()
    {
        Rig rig(true);
        rig.start();
        rig.coordinator->showPanel(); // the editor in front: remembered
        rig.coordinator->closePanels();
        rig.clock.advance(1000); // faded out
        QVERIFY(!rig.windows.isShown(Window::History));
        rig.desktop.applications().setFrontmost(Rig::kOwnPid);
        rig.coordinator->showAIPanel();
        QVERIFY(rig.windows.isShown(Window::AskAI));
        rig.coordinator->submitAIPrompt(QStringLiteral("summarize my clipboard"));
        rig.clock.advance(1000);
        QVERIFY2(rig.stream.calls.last().startsWith(QStringLiteral("send summarize my clipboard@"))
                     && rig.stream.calls.last().endsWith(QStringLiteral(" → none")),
                 qPrintable(rig.stream.calls.last()));
        QCOMPARE(rig.desktop.applications().frontmost()->pid, Rig::kOwnPid);

        rig.coordinator->showPanel();
        rig.coordinator->paste();
        rig.clock.advance(1000);
        QCOMPARE(rig.told.last(),
                 QStringLiteral("Not pasted: no application to paste into. The item is on the clipboard."));
    }

    // The paste: the panel goes at once, the previous application comes
    // forward, then the keys, each while that application is in front.
    void pasteKeysAndTimings_data()
    {
        QTest::addColumn<qint64>("target");
        QTest::addColumn<bool>("autoEnter");
        QTest::addColumn<int>("switchAtMs"); // another application comes forward then; -1 never
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<QStringList>("polling");
        QTest::addColumn<int>("notices");
        QTest::newRow("editor") << Rig::kEditor << false << -1 << QStringList{"Ctrl+V@100 → 42"}
                                << QStringList{"pause@0", "resume@300"} << 0;
        QTest::newRow("editor, Auto-Enter")
            << Rig::kEditor << true << -1 << QStringList({"Ctrl+V@100 → 42", "Return@110 → 42"})
            << QStringList{"pause@0", "resume@350"} << 0;
        QTest::newRow("terminal") << Rig::kTerminal << false << -1 << QStringList{"Ctrl+Shift+V@100 → 43"}
                                  << QStringList{"pause@0", "resume@300"} << 0;
        QTest::newRow("another window before the paste key")
            << Rig::kEditor << true << 50 << QStringList{} << QStringList{"pause@0", "resume@350"} << 1;
        QTest::newRow("another window before Return") << Rig::kEditor << true << 105 << QStringList{"Ctrl+V@100 → 42"}
                                                      << QStringList{"pause@0", "resume@350"} << 0;
    }
    void pasteKeysAndTimings()
    {
        QFETCH(qint64, target);
        QFETCH(bool, autoEnter);
        QFETCH(int, switchAtMs);
        QFETCH(QStringList, presses);
        QFETCH(QStringList, polling);
        QFETCH(int, notices);
        Rig rig;
        rig.settings.setAutoSubmitEnabled(autoEnter);
        rig.settings.setAutoSubmitForApp(true, QStringLiteral("notes"));
        rig.start();
        rig.copy(QStringLiteral("alpha"));
        rig.copy(QStringLiteral("beta"));
        rig.desktop.applications().setFrontmost(target);
        rig.coordinator->showPanel();
        rig.desktop.applications().setFrontmost(Rig::kOwnPid); // the panel took the keyboard
        QVERIFY(rig.coordinator->panelModel()->handleKey(Qt::Key_2, Qt::ControlModifier));
        QCOMPARE(rig.desktop.clipboardText(), QStringLiteral("alpha"));
        QVERIFY(rig.windows.isShown(Window::History)); // the paste comes on a later turn
        rig.settle();
        QVERIFY(!rig.windows.isShown(Window::History));
        QCOMPARE(rig.windows.calls.last(), QStringLiteral("close history"));
        QCOMPARE(rig.desktop.applications().frontmost()->pid, target);
        if (switchAtMs >= 0) {
            rig.clock.advance(switchAtMs);
            rig.desktop.applications().setFrontmost(Rig::kBrowser);
        }
        rig.clock.advance(400 - std::max(switchAtMs, 0));
        QCOMPARE(rig.keys.presses, presses);
        QCOMPARE(rig.polling, polling);
        QCOMPARE(int(rig.told.size()), notices);
        QCOMPARE(rig.desktop.clipboardText(), QStringLiteral("alpha")); // kept where nothing was pasted
    }

    // The browser's page decides Auto-Enter when the application does not.
    void autoEnterForTheBrowsersPage()
    {
        Rig rig;
        rig.settings.setAutoSubmitEnabled(true);
        rig.settings.setAutoSubmitForSiteOf(true, QStringLiteral("https://chat.example.org/room"));
        rig.start();
        rig.copy(QStringLiteral("hello"));
        rig.desktop.applications().setFrontmost(Rig::kBrowser);
        rig.coordinator->showPanel();
        rig.settle(); // the page's host is read while the panel is shown
        rig.coordinator->panelModel()->pasteSelection();
        rig.settle();
        rig.clock.advance(400);
        QCOMPARE(rig.keys.presses, QStringList({"Ctrl+V@100 → 44", "Return@110 → 44"}));
    }

    // Without Auto-paste the entry stays on the clipboard and polling
    // resumes at once; without synthetic keys the user is asked, and
    // "Later" stops the question.
    void pasteWithoutKeys()
    {
        Rig rig;
        rig.start();
        rig.copy(QStringLiteral("one"));
        rig.settings.setAutoPaste(false);
        rig.coordinator->showPanel();
        rig.coordinator->panelModel()->pasteSelection();
        rig.settle();
        QCOMPARE(rig.polling, QStringList({"pause@0", "resume@0"}));
        QCOMPARE(rig.desktop.applications().frontmost()->pid, Rig::kEditor);

        rig.settings.setAutoPaste(true);
        rig.keys.available = false;
        rig.polling.clear();
        rig.coordinator->showPanel();
        rig.coordinator->panelModel()->pasteSelection();
        rig.settle();
        QCOMPARE(rig.windows.permissionTitle, QStringLiteral("Accessibility Permission Required"));
        QCOMPARE(rig.polling, QStringList({"pause@0", "resume@0"}));
        rig.windows.permissionAnswer(true);
        QCOMPARE(rig.helpShown, 1);
        QVERIFY(!rig.settings.suppressAccessibilityAlert());
        rig.windows.permissionAnswer(false);
        QVERIFY(rig.settings.suppressAccessibilityAlert());

        // Suppressed: the paste is tried, and the user learns it failed.
        rig.windows.calls.clear();
        rig.coordinator->showPanel();
        rig.coordinator->panelModel()->pasteSelection();
        rig.settle();
        rig.clock.advance(400);
        QVERIFY(!rig.windows.calls.contains(QStringLiteral("ask permission")));
        QCOMPARE(rig.told.size(), 1);
        QVERIFY(rig.told.first().endsWith(QStringLiteral("The item is on the clipboard.")));
    }

    // The panel opened while this program is in front keeps the earlier
    // application as the one to paste into.
    void ownWindowIsNeverThePreviousApplication()
    {
        Rig rig;
        rig.start();
        rig.coordinator->showPanel();
        rig.desktop.applications().setFrontmost(Rig::kOwnPid);
        rig.coordinator->showPanel();
        QCOMPARE(rig.coordinator->previousApplication()->pid, Rig::kEditor);
    }
};

VANTORIX_TEST(ClipboardFeatureCoordinatorTest)
#include "tst_ClipboardFeatureCoordinator.moc"
