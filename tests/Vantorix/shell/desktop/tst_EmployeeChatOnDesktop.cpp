// The AI Employee page in the real program on a private desktop: with the
// workspace switcher on, the sidebar's picker opens the Agents list, a click
// on an employee opens the conversation, a question typed into the composer
// and Return run an agent turn on the stand-in, and the answer is kept in the
// employee's thread on disk when the program quits.

#include "DesktopSession.h"

#include "devservice/DevServiceState.h"
#include "devservice/agent/AgentStandIn.h"
#include "settings/core/SettingsPagesSettings.h"

#include "platform/Paths.h"
#include "platform/desktop/linux/LinuxAccessibility.h"
#include "platform/UserDefaults.h"

#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

QString employeePageWindow()
{
    const QStringList windows = desktop::visibleWindowsNamed(QStringLiteral("^Vantorix$"));
    return windows.isEmpty() ? QString() : windows.first();
}

void employeePageSnapshot(const QString &name)
{
    const QString dir = qEnvironmentVariable("VANTORIX_DESKTOP_SNAPSHOTS");
    if (!dir.isEmpty())
        desktop::run(QStringLiteral("scrot"), {QStringLiteral("-o"), dir + QLatin1Char('/') + name + ".png"});
}

} // namespace

class EmployeeChatOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void questionTypedOnThePageIsAnswered()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        const std::unique_ptr<UserDefaults> written = desktop::programSettings();
        settings::write(*written, settingspagessettings::kShowWorkspaceSwitcher, true);
        written->synchronize();
        desktop::App app;
        devservice::AgentStandIn *agent = devservice::AgentStandIn::install(app.service());
        using Step = devservice::AgentStandIn::Step;
        devservice::AgentStandIn::Script script;
        script.steps = {Step::event("delta", {{QStringLiteral("text"), QStringLiteral("Launch on **Monday**.")}}),
                        Step::event("done")};
        agent->scriptTurn(script);
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")), qPrintable(app.log()));
        const QRect icon = desktop::waitForTrayIcon();
        QVERIFY(!icon.isEmpty());
        desktop::click(icon.center());
        QStringList panels;
        QVERIFY(QTest::qWaitFor(
            [&panels] {
                panels = desktop::visibleWindowsNamed(QStringLiteral("Vantorix Panel"));
                return !panels.isEmpty();
            },
            5000));
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("windowactivate"), QStringLiteral("--sync"), panels.first()});
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+o")});
        QVERIFY(QTest::qWaitFor([] { return !employeePageWindow().isEmpty(); }, 5000));
        const QString window = employeePageWindow();
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Home")), qPrintable(app.log()));
        const QRect frame = desktop::windowGeometry(window);
        // The sidebar's picker (below the title) and its second entry, Agents;
        // then the first employee of the list.
        desktop::click(frame.topLeft() + QPoint(61, 117));
        QTest::qWait(300);
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
        QTest::qWait(500);
        desktop::click(frame.topLeft() + QPoint(130, 169));
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Page: AI Employee"), 5000), qPrintable(app.log()));
        // The page gives its composer the focus: a question and Return.
        QTest::qWait(1000);
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                      QStringLiteral("When do we launch?")});
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY2(app.waitForLog(QStringLiteral("[EmployeeTextChat] 🤖 Agent run for"), 10000), qPrintable(app.log()));
        QVERIFY(QTest::qWaitFor(
            [&app] {
                return !app.service()
                            .state()
                            .requestsTo(QStringLiteral("POST"), QStringLiteral("/vantorix/team-agent/stream"))
                            .isEmpty();
            },
            10000));
        const auto asked = app.service().state().requestsTo(QStringLiteral("POST"),
                                                            QStringLiteral("/vantorix/team-agent/stream"));
        QVERIFY(QString::fromUtf8(asked.last().body).contains(QStringLiteral("When do we launch?")));
        QTest::qWait(1000);
        QTest::qWait(300);
        employeePageSnapshot(QStringLiteral("employee-chat-on-desktop"));
        // "Pop out": the floating chat with the same employee's conversation.
        LinuxAccessibility accessibility;
        if (accessibility.waitForProbe(10000)) {
            const std::optional<QRect> popOut = desktop::controlNamed(accessibility, app.pid(),
                                                                      QStringLiteral("Pop out"));
            QVERIFY(popOut);
            desktop::click(popOut->center());
            QVERIFY2(app.waitForLog(QStringLiteral("[FloatingChatWidget] Conversation shown"), 5000),
                     qPrintable(app.log()));
            QVERIFY(QTest::qWaitFor(
                [] { return !desktop::visibleWindowsNamed(QStringLiteral("Vantorix Sidebar")).isEmpty(); }, 5000));
        }
        app.stop();
        // The thread was written by the time the program quit.
        const QDir threads(Paths::applicationSupport() + QStringLiteral("/threads"));
        QStringList kept;
        for (const QString &name : threads.entryList({QStringLiteral("*.json")}, QDir::Files)) {
            QFile file(threads.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                kept << QString::fromUtf8(file.readAll());
        }
        const QString all = kept.join('\n');
        QVERIFY2(all.contains(QStringLiteral("When do we launch?"))
                     && all.contains(QStringLiteral("Launch on **Monday**.")),
                 qPrintable(all));
    }
};

VANTORIX_TEST(EmployeeChatOnDesktop)
#include "tst_EmployeeChatOnDesktop.moc"
