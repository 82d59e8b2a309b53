// The AI Employee page in the real program on a private desktop: with the
// workspace switcher on, the sidebar's picker opens the Agents list, a click
// on an employee opens the conversation, a question typed into the composer
// and Return run an agent turn on the stand-in, and the answer is kept in the
// employee's thread on disk when the program quits.

#include "ChatDesktop.h"
#include "DesktopSession.h"

#include "devservice/DevServiceState.h"

#include "platform/desktop/linux/LinuxAccessibility.h"

#include "support/TestRunner.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class EmployeeChatOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void questionTypedOnThePageIsAnswered()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        chatdesktop::showWorkspaceSwitcher();
        desktop::App app;
        chatdesktop::agentReplies(app, QStringLiteral("Launch on **Monday**."));
        QVERIFY(chatdesktop::startOnHome(app, 15000));
        QVERIFY(chatdesktop::openFirstEmployee(app, chatdesktop::mainWindow()));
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
        chatdesktop::snapshot(QStringLiteral("employee-chat-on-desktop"));
        // "Pop out": the floating chat with the same employee's conversation.
        LinuxAccessibility accessibility;
        if (accessibility.waitForProbe(10000))
            QVERIFY2(!chatdesktop::popOut(accessibility, app).isEmpty(), "Pop out showed no floating chat");
        app.stop();
        // The thread was written by the time the program quit.
        const QString all = chatdesktop::keptThreads();
        QVERIFY2(all.contains(QStringLiteral("When do we launch?"))
                     && all.contains(QStringLiteral("Launch on **Monday**.")),
                 qPrintable(all));
    }
};

VANTORIX_TEST(EmployeeChatOnDesktop)
#include "tst_EmployeeChatOnDesktop.moc"
