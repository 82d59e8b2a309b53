// The workflows page in the real program on a private desktop: the sidebar's
// Workflows area, "All workflows" starts the editor program, which loads the
// stand-in's workflows into the account's web store; "Log Out" in Settings
// ends the editor and removes that store's folders within the sign-out's
// bound.

#include "DesktopSession.h"

#include "support/TestRunner.h"

#include "desktop/DesktopSettings.h"
#include "pages/WorkflowBrowserPolicy.h"
#include "pages/WorkflowBrowserStore.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QDir>
#include <QTest>

#include <unistd.h>

namespace {

bool clickControl(desktop::App &app, LinuxAccessibility &accessibility, const QString &name)
{
    const std::optional<QRect> control = desktop::controlNamed(accessibility, app.pid(), name);
    if (control)
        desktop::click(control->center());
    return control.has_value();
}

// The web stores' folders (data and cache) the editor made.
QStringList storeFolders()
{
    QStringList found;
    for (const QString &root : {Paths::applicationSupport(), Paths::caches()}) {
        const QDir dir(root + QStringLiteral("/WorkflowEditor"));
        for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            found << dir.filePath(name);
    }
    return found;
}

// The editor program the running program started (its child), or 0.
qint64 editorOf(qint64 pid)
{
    const QString out = desktop::run(
        QStringLiteral("pgrep"),
        {QStringLiteral("-P"), QString::number(pid), QStringLiteral("-f"), QStringLiteral("vantorix-workflow-editor")});
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).toLongLong();
}

// The editor's shown window that draws the page (not a tiny helper window).
QString editorWindow(qint64 editor)
{
    for (const QString &window : desktop::visibleWindowsOf(editor))
        if (desktop::windowGeometry(window).width() > 200)
            return window;
    return {};
}

// Whether the window manager manages (frames) the window.
bool managedByTheWindowManager(const QString &window)
{
    return !desktop::run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")})
                .contains(QStringLiteral("not found"));
}

} // namespace

class WorkflowsOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs a private desktop (scripts/with-desktop) and xdotool");
    }

    // The editor is drawn inside the page, under its toolbar and right of the
    // sidebar, never as a window of its own; also after "Reload editor".
    void theEditorIsPartOfThePage()
    {
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        const std::unique_ptr<UserDefaults> written = desktop::programSettings();
        settings::write(*written, desktopsettings::kShowWorkspaceSwitcher, true);
        written->synchronize();
        qputenv("VANTORIX_WORKFLOW_EDITOR_NO_SANDBOX", "1");
        desktop::App app;
        // The page's web origin answers.
        QVERIFY(app.service().start());
        QVERIFY(app.start({QStringLiteral("--local-web"), app.service().webBaseUrl().toString()}));
        QVERIFY(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")));
        QVERIFY(desktop::openDesktopWindowFromTheTray(app));
        QVERIFY(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Home"), 5000));
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Workspace")));
        QTest::qWait(400);
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
        QVERIFY(clickControl(app, accessibility, QStringLiteral("All workflows")));
        QVERIFY2(app.waitForLog(QStringLiteral("[WorkflowBrowserStore] starting the editor"), 10000),
                 qPrintable(app.log()));
        const QRect frame = desktop::windowGeometry(desktop::visibleWindowsNamed(QStringLiteral("^Vantorix$")).first());
        const std::optional<QRect> reload = desktop::controlNamed(accessibility, app.pid(),
                                                                  QStringLiteral("Reload editor"));
        QVERIFY(reload);
        for (int round = 0; round < 2; ++round) {
            qint64 editor = 0;
            QString window;
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             editor = editorOf(app.pid());
                             window = editor ? editorWindow(editor) : QString();
                             return !window.isEmpty();
                         },
                         30000),
                     "the editor showed no window");
            // Placed by the page: settled under the toolbar, inside the window.
            QRect placed;
            const bool inPage = QTest::qWaitFor(
                [&] {
                    placed = desktop::windowGeometry(window);
                    return frame.contains(placed) && placed.top() >= reload->bottom();
                },
                10000);
            QVERIFY2(inPage,
                     qPrintable(QStringLiteral("the editor's window at %1,%2 %3x%4, the program's at %5,%6 %7x%8")
                                    .arg(placed.x())
                                    .arg(placed.y())
                                    .arg(placed.width())
                                    .arg(placed.height())
                                    .arg(frame.x())
                                    .arg(frame.y())
                                    .arg(frame.width())
                                    .arg(frame.height())));
            QVERIFY2(!managedByTheWindowManager(window), "the editor's window has a frame of its own");
            // The workflows page is drawn there, filling the page's width.
            QString drawn;
            const bool shows = QTest::qWaitFor(
                [&] {
                    drawn = desktop::joined(desktop::linesShownIn(window));
                    return drawn.contains(QStringLiteral("Write to the team"));
                },
                20000);
            const QImage shot = desktop::screenshot();
            if (const QString dir = qEnvironmentVariable("VANTORIX_DESKTOP_SNAPSHOTS"); !dir.isEmpty())
                shot.save(dir + QStringLiteral("/workflows-editor-%1.png").arg(round));
            QVERIFY2(shows, qPrintable(drawn));
            QVERIFY2(placed.right() >= frame.right() - 2, qPrintable(QString::number(placed.right())));
            if (round == 0)
                desktop::click(reload->center()); // "Reload editor": the editor stays where it is
        }
        app.stop();
    }

    // As root, with the engine's sandbox left on, the editor cannot run and
    // the page shows its error state; the window's own buttons (over the
    // sidebar's top left) still show as they are drawn, not as a black block.
    void theErrorStateLeavesTheWindowButtonsDrawn()
    {
        if (geteuid() != 0)
            QSKIP("the editor's error state shows for the root user");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        const std::unique_ptr<UserDefaults> written = desktop::programSettings();
        settings::write(*written, desktopsettings::kShowWorkspaceSwitcher, true);
        written->synchronize();
        qunsetenv("VANTORIX_WORKFLOW_EDITOR_NO_SANDBOX");
        desktop::App app;
        QVERIFY(app.start({QStringLiteral("--local-web"), app.service().webBaseUrl().toString()}));
        QVERIFY(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")));
        QVERIFY(desktop::openDesktopWindowFromTheTray(app));
        QVERIFY(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Home"), 5000));
        const std::optional<QRect> close = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Close"));
        const std::optional<QRect> minimise = desktop::controlNamed(accessibility, app.pid(),
                                                                    QStringLiteral("Minimise"));
        QVERIFY(close && minimise);
        // The three buttons, 12 pixels each and 8 apart, from the first.
        const QRect buttons(close->topLeft(), QSize(minimise->right() - close->left() + 1 + 8 + 12, close->height()));
        const auto blackThere = [&buttons] {
            const QImage shot = desktop::screenshot();
            int black = 0;
            for (int y = buttons.top(); y <= buttons.bottom(); ++y)
                for (int x = buttons.left(); x <= buttons.right(); ++x)
                    black += shot.valid(x, y) && qRed(shot.pixel(x, y)) < 10 && qGreen(shot.pixel(x, y)) < 10
                        && qBlue(shot.pixel(x, y)) < 10;
            return black;
        };
        QTRY_COMPARE_WITH_TIMEOUT(blackThere(), 0, 10000);

        // The area picker's menu, once it shows: Transcribe, Agents, Workflows.
        const QStringList before = desktop::visibleWindowsOf(app.pid());
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Workspace")));
        QTRY_VERIFY_WITH_TIMEOUT(desktop::visibleWindowsOf(app.pid()).size() > before.size(), 10000);
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
        QVERIFY(clickControl(app, accessibility, QStringLiteral("All workflows")));
        QVERIFY2(desktop::waitForText(accessibility, app.pid(), QString::fromUtf8("Couldn’t load workflows")),
                 qPrintable(app.log()));
        QTRY_COMPARE_WITH_TIMEOUT(blackThere(), 0, 10000);
        app.stop();
    }

    void loggingOutEmptiesTheEditorsWebStore()
    {
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        // The settings file the program reads.
        const std::unique_ptr<UserDefaults> written = desktop::programSettings();
        settings::write(*written, desktopsettings::kShowWorkspaceSwitcher, true);
        written->synchronize();
        // The tests run as root, where the engine runs only with its sandbox off on purpose.
        qputenv("VANTORIX_WORKFLOW_EDITOR_NO_SANDBOX", "1");
        for (const QString &folder : storeFolders())
            QDir(folder).removeRecursively();
        desktop::App app;
        QVERIFY(app.start({QStringLiteral("--local-web"), app.service().webBaseUrl().toString()}));
        QVERIFY(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")));
        QVERIFY(desktop::openDesktopWindowFromTheTray(app));
        QVERIFY(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Home"), 5000));

        // The area picker's menu: Transcribe, Agents, Workflows.
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Workspace")));
        QTest::qWait(400);
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
        QVERIFY(clickControl(app, accessibility, QStringLiteral("All workflows")));
        QVERIFY2(app.waitForLog(QStringLiteral("[WorkflowBrowserStore] starting the editor"), 10000),
                 qPrintable(app.log()));
        // The editor loads the stand-in's workflows into the account's store.
        QTRY_VERIFY_WITH_TIMEOUT(!storeFolders().isEmpty(), 30000);
        QTest::qWait(1000); // the page loaded into it
        const QStringList folders = storeFolders();

        // Settings → Account → "Log Out".
        QVERIFY(desktop::openSettingsFromTheTray(app));
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Account")));
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Log Out")));
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWiring] Signed out"), 5000), qPrintable(app.log()));
        // Ended and emptied within the bound (plus the log's own delay).
        QVERIFY2(app.waitForLog(QStringLiteral("[WorkflowBrowserStore] emptied 2 web store folders"),
                                WorkflowBrowserStore::kClearBoundMs + 1000),
                 qPrintable(app.log()));
        for (const QString &folder : folders)
            QVERIFY2(!QDir(folder).exists(), qPrintable(folder));
        QCOMPARE(storeFolders(), QStringList());
        app.stop();
    }
};

VANTORIX_TEST(WorkflowsOnDesktop)
#include "tst_WorkflowsOnDesktop.moc"
