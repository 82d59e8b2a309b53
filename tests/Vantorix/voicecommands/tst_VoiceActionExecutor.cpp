// Carrying out decisions on a desktop in memory: switching to a running
// application before launching its entry, only catalogue entries launched,
// the volume's bounds, keys only into the window that was in front, two
// screenshots in one second both kept, and the panel, agent and menu paths.

#include "TallyformRig.h"

#include "voicecommands/VoiceActionExecutor.h"

#include "support/TestRunner.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

struct ExecutorRig : TallyformRig {
    QStringList agent;
    QList<bool> panel;
    QList<QUrl> opened;
    QList<AppMenuAction> menu;
    QStringList pressed;
    QString stamp = QStringLiteral("2026-01-01 at 09.00.00");
    std::unique_ptr<VoiceActionExecutor> executor;

    ExecutorRig()
    {
        VoiceActionExecutor::Services s{*router, desktop, clock, clock, {}, {}, {}, {}, {}, {}, {}, {}};
        s.activateAgent = [this](const QString &q) { agent << q; };
        s.actionsPanel = [this](bool show) { panel << show; };
        s.openUrl = [this](const QUrl &u) {
            opened << u;
            return true;
        };
        s.frontmostMenu = [this]() -> QCoro::Task<QList<AppMenuAction>> { co_return menu; };
        s.pressMenu = [this](AppMenuAction a) -> QCoro::Task<bool> {
            pressed << a.path;
            co_return true;
        };
        s.screenshotStamp = [this] { return stamp; };
        executor = std::make_unique<VoiceActionExecutor>(std::move(s));
    }

    VoiceActionOutcome run(VoiceRouteDecision d) { return QCoro::waitFor(executor->execute(std::move(d))); }
};

VoiceRouteDecision decision(VoiceIntent intent, const QString &utterance = {})
{
    VoiceRouteDecision d;
    d.intent = intent;
    d.utterance = utterance;
    return d;
}

VoiceRouteDecision openApp(const QString &name)
{
    VoiceRouteDecision d = decision(VoiceIntent::openApp);
    d.appName = name;
    return d;
}

VoiceRouteDecision system(SystemAction a)
{
    VoiceRouteDecision d = decision(VoiceIntent::system);
    d.systemAction = a;
    return d;
}

} // namespace

class VoiceActionExecutorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openOrSwitch()
    {
        ExecutorRig rig;
        rig.desktop.startsOnLaunch.insert("/apps/calculator.desktop", RunningApplication{42, "Calculator", {}, {}, 7});
        QCOMPARE(rig.run(openApp("Calculator")).message, QStringLiteral("Opened Calculator"));
        QCOMPARE(rig.desktop.calls(), QStringList{"launch /apps/calculator.desktop"});
        // Now running: brought to the front, not launched again.
        rig.clock.advance(300001);
        QCOMPARE(rig.run(openApp("Calculator")), (VoiceActionOutcome{true, "Switched to Calculator", "app.badge", {}}));
        QCOMPARE(rig.desktop.calls().last(), QStringLiteral("activate Calculator"));
    }

    void notFound_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("case differs") << "calculator";
        QTest::newRow("a file path") << "/usr/bin/xterm";
    }
    void notFound()
    {
        QFETCH(QString, name);
        ExecutorRig rig;
        const VoiceActionOutcome out = rig.run(openApp(name));
        QCOMPARE(out, (VoiceActionOutcome{false, "App not found: " + name, "app.badge", {}}));
        QVERIFY(rig.desktop.calls().isEmpty());
    }

    void volume_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("to");
        QTest::newRow("95 up") << 95 << int(SystemAction::volumeUp) << 100;
        QTest::newRow("100 up") << 100 << int(SystemAction::volumeUp) << 100;
        QTest::newRow("130 up never lowers") << 130 << int(SystemAction::volumeUp) << 130;
        QTest::newRow("5 down") << 5 << int(SystemAction::volumeDown) << 0;
    }
    void volume()
    {
        QFETCH(int, from);
        QFETCH(int, action);
        QFETCH(int, to);
        ExecutorRig rig;
        rig.desktop.currentVolume = from;
        const VoiceActionOutcome out = rig.run(system(SystemAction(action)));
        QVERIFY(out.success);
        QCOMPARE(rig.desktop.volume(), std::optional<int>(to));
        QCOMPARE(out.message, systemaction::title(SystemAction(action)));
    }

    void keysGoToTheWindowInFront_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("keys");
        QTest::newRow("redo") << int(SystemAction::redo) << "Text Editor"
                              << "keys Ctrl+Shift+z";
        QTest::newRow("copy") << int(SystemAction::copy) << "Text Editor"
                              << "keys Ctrl+c";
        QTest::newRow("copy in a terminal") << int(SystemAction::copy) << "gnome-terminal-server"
                                            << "keys Ctrl+Shift+c";
        QTest::newRow("save") << int(SystemAction::save) << "Text Editor"
                              << "keys Ctrl+s";
    }
    void keysGoToTheWindowInFront()
    {
        QFETCH(int, action);
        QFETCH(QString, app);
        QFETCH(QString, keys);
        ExecutorRig rig;
        rig.desktop.running = {RunningApplication{7, app, app.toLower(), {}, 1}};
        rig.desktop.frontmostPid = 7;
        QVERIFY(rig.run(system(SystemAction(action))).success);
        QCOMPARE(rig.desktop.calls(), QStringList{keys});

        rig.desktop.frontmostPid.reset(); // nothing in front: no key at all
        QVERIFY(!rig.run(system(SystemAction(action))).success);
        QCOMPARE(rig.desktop.calls().size(), 1);
    }

    void twoScreenshotsInOneSecond()
    {
        ExecutorRig rig;
        QTemporaryDir dir;
        rig.desktop.pictures = dir.filePath("Pictures");
        const VoiceActionOutcome first = rig.run(system(SystemAction::takeScreenshot));
        const VoiceActionOutcome second = rig.run(system(SystemAction::takeScreenshot));
        QCOMPARE(first.message, QStringLiteral("Saved screenshot to Pictures"));
        QVERIFY(second.success);
        QVERIFY(QFile::exists(dir.filePath("Pictures/Screenshot 2026-01-01 at 09.00.00.png")));
        QVERIFY(QFile::exists(dir.filePath("Pictures/Screenshot 2026-01-01 at 09.00.00 (2).png")));
    }

    void panelAgentAndDictation()
    {
        ExecutorRig rig;
        QCOMPARE(rig.run(decision(VoiceIntent::showActions, "hide the actions")).message,
                 QStringLiteral("Actions hidden"));
        QCOMPARE(rig.run(decision(VoiceIntent::showActions, "Close that!")).message, QStringLiteral("Actions hidden"));
        QCOMPARE(rig.run(decision(VoiceIntent::showActions, "show me what I can say, hidden")).message,
                 QStringLiteral("Showing actions"));
        QCOMPARE(rig.panel, (QList<bool>{false, false, true}));
        QCOMPARE(rig.run(decision(VoiceIntent::agent, "what is on my calendar")).message,
                 QStringLiteral("Asked the agent"));
        QCOMPARE(rig.agent, QStringList{"what is on my calendar"});
        QCOMPARE(rig.run(decision(VoiceIntent::dictation)),
                 (VoiceActionOutcome{false, "Dictation is not an action", "text.cursor", {}}));
        QCOMPARE(rig.run(decision(VoiceIntent::system)).message, QStringLiteral("No system action matched"));
    }

    void webRequestOpensAPage_data()
    {
        QTest::addColumn<QString>("utterance");
        QTest::addColumn<QString>("url");
        QTest::newRow("named site") << "go to github"
                                    << "https://github.com";
        QTest::newRow("a domain") << "open wikipedia.org"
                                  << "https://wikipedia.org";
        QTest::newRow("dot com spoken") << "go to example dot com"
                                        << "https://example.com";
        QTest::newRow("a search") << "search youtube for lo-fi"
                                  << "https://www.google.com/search?q=search%20youtube%20for%20lo-fi";
    }
    void webRequestOpensAPage()
    {
        QFETCH(QString, utterance);
        QFETCH(QString, url);
        QCOMPARE(VoiceActionExecutor::webRequestUrl(utterance).toString(QUrl::FullyEncoded), url);
    }

    // Without a browser task the request's page goes to the desktop's
    // launcher, and the outcome says what it answered: a browser that did
    // not start is a failure, said as such.
    void webRequestSaysWhetherABrowserOpened_data()
    {
        QTest::addColumn<bool>("launched");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::newRow("opened") << true << true << "Opened github.com";
        QTest::newRow("no browser started") << false << false << "Couldn't open github.com: no web browser started";
    }
    void webRequestSaysWhetherABrowserOpened()
    {
        QFETCH(bool, launched);
        QFETCH(bool, success);
        QFETCH(QString, message);
        ExecutorRig rig;
        QList<QUrl> pages;
        VoiceActionExecutor::Services s{*rig.router, rig.desktop, rig.clock, rig.clock, {}, {}, {}, {}, {}, {}, {}, {}};
        // The page's opener starts the program and answers true whatever it does.
        s.openUrl = [](const QUrl &) { return true; };
        s.openPage = [&](QUrl url) -> QCoro::Task<bool> {
            pages << url;
            co_return launched;
        };
        VoiceActionExecutor executor(std::move(s));
        const VoiceActionOutcome outcome = QCoro::waitFor(executor.openWebRequest(QStringLiteral("go to github")));
        QCOMPARE(pages, QList<QUrl>{QUrl(QStringLiteral("https://github.com"))});
        QCOMPARE(outcome.success, success);
        QCOMPARE(outcome.message, message);
    }

    void menuCommandWithFollowUp()
    {
        ExecutorRig rig;
        const AppMenuAction newNote{{"File", "New Note"}, QString::fromUtf8("File › New Note"), {}, {}};
        VoiceRouteDecision d = decision(VoiceIntent::appAction, "new note groceries");
        d.menuAction = newNote;
        d.contentToType = QStringLiteral("Groceries");
        const VoiceActionOutcome out = rig.run(d);
        QCOMPARE(out, (VoiceActionOutcome{true, newNote.path, "filemenu.and.selection", QString("Groceries")}));
        QCOMPARE(rig.pressed, QStringList{newNote.path});
        QCOMPARE(rig.run(decision(VoiceIntent::appAction)).message, QStringLiteral("No matching menu command"));
    }

    void menuCommandInAnotherApp()
    {
        ExecutorRig rig;
        VoiceRouteDecision d = decision(VoiceIntent::appAction, "in terminal open a new tab");
        d.targetApp = QStringLiteral("Nowhere");
        QCOMPARE(rig.run(d), (VoiceActionOutcome{false, "App not found: Nowhere", "app.badge", {}}));

        // A running target whose first activation is refused: the open finds
        // it running, and with no menu commands in front the outcome is the switch.
        rig.desktop.running = {RunningApplication{9, "Terminal", "org.gnome.terminal", {}, 2}};
        d.targetApp = QStringLiteral("Terminal");
        rig.desktop.failNext = true;
        auto out = std::make_shared<Outcome<VoiceActionOutcome>>();
        collect(rig.executor->execute(d), out);
        for (int i = 0; i < 40 && !out->done(); ++i) {
            QTest::qWait(10);
            rig.clock.advance(60);
        }
        QTRY_VERIFY(out->done());
        QCOMPARE(out->value->message, QStringLiteral("Switched to Terminal"));
    }
};

VANTORIX_TEST(VoiceActionExecutorTest)
#include "tst_VoiceActionExecutor.moc"
