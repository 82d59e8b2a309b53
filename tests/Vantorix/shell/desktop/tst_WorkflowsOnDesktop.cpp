// The workflows page in the real program on a private desktop: the sidebar's
// Workflows area, "All workflows" starts the editor program, which loads the
// stand-in's workflows into the account's web store; "Log Out" in Settings
// ends the editor and removes that store's folders within the sign-out's
// bound.

#include "DesktopSession.h"

#include "support/TestRunner.h"

#include "desktop/DesktopSettings.h"
#include "pages/WorkflowBrowserStore.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QDir>
#include <QTest>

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

} // namespace

class WorkflowsOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs a private desktop (scripts/with-desktop) and xdotool");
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
