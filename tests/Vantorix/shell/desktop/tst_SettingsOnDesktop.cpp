// The settings page of the running program on a private desktop, opened from
// the tray's popover with Ctrl+O and Ctrl+, and driven by clicks where the
// accessibility tree puts its controls: the General pane's "Start at login"
// switch removes the desktop's autostart entry (which the first start wrote)
// and writes it again; the Account pane's "Log Out" shows the sign-in page at
// once, the token leaves the keyring and the stand-in hears the disconnect,
// and a code typed after a click on the code boxes signs in again; "Delete…"
// against a paid plan
// shows "Open Billing", then deletes the stand-in's user and signs out; a
// deletion the service holds keeps "Deleting…" through Escape; Escape leaves
// the page opened with Ctrl+, before any click in it.

#include "DesktopSession.h"

#include "support/TestRunner.h"

#include "devservice/DevServiceState.h"
#include "foundation/SessionCredentialStore.h"
#include "platform/SecretStore.h"
#include "platform/linux/LinuxSecretStore.h"

#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The program started, signed in, its Settings page at the Account pane.
bool openAccountPane(desktop::App &app, LinuxAccessibility &accessibility)
{
    if (!app.start() || !app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"))
        || !desktop::openSettingsFromTheTray(app))
        return false;
    const std::optional<QRect> account = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Account"));
    if (!account)
        return false;
    desktop::click(account->center());
    return desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Log Out")).has_value();
}

bool clickControl(desktop::App &app, LinuxAccessibility &accessibility, const QString &name)
{
    const std::optional<QRect> control = desktop::controlNamed(accessibility, app.pid(), name);
    if (control)
        desktop::click(control->center());
    return control.has_value();
}

devservice::FailureRule deletionAnswer(int status, const QByteArray &body)
{
    devservice::FailureRule rule;
    rule.method = QStringLiteral("DELETE");
    rule.path = QStringLiteral("/vantorix/account");
    rule.status = status;
    rule.body = body;
    rule.times = -1;
    return rule;
}

} // namespace

class SettingsOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void logOutShowsTheSignInPage()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        desktop::App app;
        QVERIFY2(openAccountPane(app, accessibility), qPrintable(app.log()));
        {
            LinuxSecretStore keyring;
            QCOMPARE(int(keyring.read(SessionCredentialStore::kService, SessionCredentialStore::kAccount).status),
                     int(SecretStore::Status::Ok));
        }
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Log Out")));
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Layer: sign-in"), 5000), qPrintable(app.log()));
        QTRY_VERIFY_WITH_TIMEOUT(!app.service()
                                      .state()
                                      .requestsTo(QStringLiteral("POST"), QStringLiteral("/vantorix/disconnect-device"))
                                      .isEmpty(),
                                 5000);
        // Asked of the keyring itself: this process keeps its own copy in memory.
        LinuxSecretStore keyring;
        QTRY_COMPARE_WITH_TIMEOUT(
            int(keyring.read(SessionCredentialStore::kService, SessionCredentialStore::kAccount).status),
            int(SecretStore::Status::NotFound), 5000);

        // Back in with an e-mailed code: a click on the code boxes, as a user
        // gives them the keyboard, then the six digits typed.
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Continue with email")));
        // The address field, just above "Email me a code".
        const std::optional<QRect> send = desktop::controlNamed(accessibility, app.pid(),
                                                                QStringLiteral("Email me a code"));
        QVERIFY2(send, "no address step");
        desktop::click(QPoint(send->center().x(), send->top() - 10 - 23));
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                      QStringLiteral("dee@example.com")});
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        QString code;
        QTRY_VERIFY_WITH_TIMEOUT(!(code = app.service().emailCode(QStringLiteral("dee@example.com"))).isEmpty(), 10000);
        const std::optional<QRect> boxes = desktop::controlNamed(accessibility, app.pid(),
                                                                 QStringLiteral("6-digit code"));
        QVERIFY2(boxes, "no code field on the sign-in page");
        for (int box = 0; box < 3; ++box)
            desktop::click(QPoint(boxes->left() + boxes->width() * (2 * box + 1) / 12, boxes->center().y()));
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), code});
        QTRY_VERIFY_WITH_TIMEOUT(!app.service()
                                      .state()
                                      .requestsTo(QStringLiteral("POST"), QStringLiteral("/vantorix/auth/email/verify"))
                                      .isEmpty(),
                                 10000);
        QTRY_COMPARE_WITH_TIMEOUT(
            int(keyring.read(SessionCredentialStore::kService, SessionCredentialStore::kAccount).status),
            int(SecretStore::Status::Ok), 10000);
        app.stop();
    }

    void deleteAgainstAPaidPlanThenForReal()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        desktop::App app;
        QVERIFY2(openAccountPane(app, accessibility), qPrintable(app.log()));
        const QString userId = app.service().state().userForEmail(QStringLiteral("dee@example.com")).id;
        app.service().state().addFailure(deletionAnswer(409, R"({"code":"paid_plan"})"));
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Delete…")));
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Delete my account")));
        QVERIFY2(desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Open Billing")),
                 "no way to the billing page after the paid-plan answer");
        QVERIFY(app.service().state().userById(userId));

        app.service().state().clearFailures();
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Delete my account")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.service().state().userById(userId), 10000);
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Layer: sign-in"), 5000), qPrintable(app.log()));
        app.stop();
    }

    void aHeldDeletionKeepsThePageThroughEscape()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        desktop::App app;
        QVERIFY2(openAccountPane(app, accessibility), qPrintable(app.log()));
        devservice::FailureRule stall = deletionAnswer(0, {});
        stall.action = devservice::FailureAction::Stall;
        app.service().state().addFailure(stall);
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Delete…")));
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Delete my account")));
        QVERIFY(desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Deleting…")));
        const qsizetype pagesBefore = app.log().count(QStringLiteral("[DesktopWindow] Page:"));
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        QTest::qWait(500);
        QCOMPARE(app.log().count(QStringLiteral("[DesktopWindow] Page:")), pagesBefore);
        QVERIFY(desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Deleting…")));
        app.stop();
    }

    void escapeLeavesTheSettingsOpenedWithTheKey()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")), qPrintable(app.log()));
        QVERIFY2(desktop::openSettingsFromTheTray(app), qPrintable(app.log()));
        QTest::qWait(300);
        const qsizetype pagesBefore = app.log().count(QStringLiteral("[DesktopWindow] Page:"));
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY_WITH_TIMEOUT(app.log().count(QStringLiteral("[DesktopWindow] Page:")) > pagesBefore, 5000);
        const QString log = app.log();
        const QString last = log.mid(log.lastIndexOf(QStringLiteral("[DesktopWindow] Page:")));
        QVERIFY2(!last.startsWith(QStringLiteral("[DesktopWindow] Page: Settings")), qPrintable(last.left(80)));
        app.stop();
    }

    // Settings → Shortcuts → Voice Commands, where command mode's notice
    // sends the user: a folder typed in finds the Tallyform key in its
    // ".env", the section says voice commands are ready, and command mode
    // then starts from the tray menu. The whole screen is kept as a picture.
    void voiceCommandsAreSetUpInTheShortcutsPane()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        qunsetenv("TALLYFORM_API_KEY");
        QTemporaryDir project;
        QVERIFY(project.isValid());
        {
            QFile env(QDir(project.path()).filePath(QStringLiteral(".env")));
            QVERIFY(env.open(QIODevice::WriteOnly));
            env.write("TALLYFORM_API_KEY=tf-desktop-key\n");
        }
        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")), qPrintable(app.log()));
        QString shown;
        QVERIFY2(desktop::pressTrayItem(app, QStringLiteral("Command Mode"), shown), qPrintable(shown));
        QVERIFY2(app.waitForLog(QStringLiteral("[CommandModeController] Not started: voice commands are off or have no "
                                               "Tallyform key"),
                                10000),
                 qPrintable(app.log().right(2000)));
        QVERIFY2(desktop::openSettingsFromTheTray(app), qPrintable(app.log()));
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Shortcuts")));

        // The section is at the pane's end: the wheel brings its field into the window.
        const QStringList windows = desktop::visibleWindowsNamed(QStringLiteral("^Vantorix$"));
        QVERIFY(!windows.isEmpty());
        const QRect frame = desktop::windowGeometry(windows.first());
        std::optional<QRect> field;
        QVERIFY(QTest::qWaitFor(
            [&] {
                field = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Tallyform key folder"));
                if (field && frame.contains(field->center()))
                    return true;
                desktop::run(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(frame.center().x() + 100),
                              QString::number(frame.center().y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                              QStringLiteral("5"), QStringLiteral("5")});
                return false;
            },
            30000));
        desktop::click(field->center());
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a")});
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), project.path()});
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Tab")});
        QVERIFY2(app.waitForLog(
                     QStringLiteral("[VoiceCommandsSetup] Tallyform key: found (key file %1/.env)").arg(project.path()),
                     15000),
                 qPrintable(app.log().right(2000)));
        QTest::qWait(300); // the section redraws its line
        desktop::screenshot().save(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("voice_commands_on_desktop.png")));

        QVERIFY2(desktop::pressTrayItem(app, QStringLiteral("Command Mode"), shown), qPrintable(shown));
        QVERIFY2(app.waitForLog(QStringLiteral("[CommandModeController] Started"), 10000), qPrintable(app.log()));
        app.stop();
    }

    void startAtLoginWritesAndRemovesTheAutostartEntry()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")), qPrintable(app.log()));
        QVERIFY2(desktop::openSettingsFromTheTray(app), qPrintable(app.log()));

        const std::optional<QRect> general = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("General"));
        QVERIFY2(general, "the General pane's row is not in the accessibility tree");
        desktop::click(general->center());
        const QString entry = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/vantorix.desktop");
        const bool before = QFileInfo::exists(entry);
        for (bool expected : {!before, before}) {
            const std::optional<QRect> toggle = desktop::controlNamed(accessibility, app.pid(),
                                                                      QStringLiteral("Start at login"));
            QVERIFY2(toggle, "the switch is not in the accessibility tree");
            desktop::click(toggle->center());
            QTRY_COMPARE_WITH_TIMEOUT(QFileInfo::exists(entry), expected, 5000);
            if (!expected)
                continue;
            // It starts this build's program, and nothing of this run alone:
            // the stand-in's address and port end with the run.
            QFile file(entry);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            QVERIFY2(
                text.contains("\nExec=\"" + QFileInfo(app.process().program()).canonicalFilePath().toUtf8() + "\"\n"),
                text.constData());
            QVERIFY2(!text.contains("--local") && !text.contains(app.service().apiBaseUrl().toString().toUtf8()),
                     text.constData());
        }
        app.stop();
    }
};

VANTORIX_TEST(SettingsOnDesktop)
#include "tst_SettingsOnDesktop.moc"
