// An approval in the real program on a private desktop: the service pushes a
// desktop alert and an approval prompt over the transcription socket; the
// desktop's notification server shows the alert, the approval card appears,
// and a click on its Approve button (XTest, through xdotool) sends the answer
// to the service's resume address.

#include "DesktopSession.h"

#include "devservice/agent/AgentStandIn.h"

#include "support/TestRunner.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {

constexpr int kApprovalStepMs = 30000;

// The visible windows of the desktop's notification server (pidof names the
// servers of every desktop on the machine; only this display's have windows here).
QStringList notificationWindows()
{
    QStringList windows;
    const QString pids = desktop::run(QStringLiteral("pidof"), {QStringLiteral("notification-daemon")});
    for (const QString &pid : pids.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        windows += desktop::visibleWindowsOf(pid.toLongLong());
    return windows;
}

} // namespace

class ApprovalOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void approveFromTheCard()
    {
        if (!desktop::haveDesktop()
            || desktop::run(QStringLiteral("pidof"), {QStringLiteral("notification-daemon")}).isEmpty())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, xdotool, notification-daemon)");
        desktop::App app;
        devservice::AgentStandIn *agent = devservice::AgentStandIn::install(app.service());
        // The answer goes to the resume address on the service's web origin.
        QVERIFY(app.service().start());
        QVERIFY(app.start({QStringLiteral("--local-web"), app.service().webBaseUrl().toString()}));
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kApprovalStepMs),
                 qPrintable(app.log()));
        QVERIFY2(QTest::qWaitFor([&] { return app.socket().openConnections() > 0; }, 2 * kApprovalStepMs),
                 qPrintable(app.log()));

        const QStringList before = notificationWindows();
        QCOMPARE(app.socket().pushAll({{"type", "notification"},
                                       {"data",
                                        QJsonObject{{"title", "Deploy is waiting"},
                                                    {"body", "Approve the release <v2> & ship"},
                                                    {"url", "https://example.com/runs/7"}}}}),
                 1);
        QVERIFY2(QTest::qWaitFor([&] { return notificationWindows().size() > before.size(); }, kApprovalStepMs),
                 qPrintable(QStringLiteral("no alert on the desktop (notification servers %1, windows before %2)\n%3")
                                .arg(desktop::run(QStringLiteral("pidof"), {QStringLiteral("notification-daemon")}),
                                     before.join(' '), app.log())));

        QCOMPARE(
            app.socket().pushAll(
                {{"type", "hitl_prompt"},
                 {"data",
                  QJsonObject{{"token", "tok-7"}, {"workflow_name", "Deploy"}, {"question", "Ship v2 to everyone?"}}}}),
            1);
        QVERIFY2(app.waitForLog(QStringLiteral("[ApprovalCardWindow] shown "), kApprovalStepMs), qPrintable(app.log()));
        const QRegularExpression place(QStringLiteral("\"Approve\" at (\\d+),(\\d+) (\\d+)x(\\d+)"));
        const QRegularExpressionMatch m = place.match(app.log());
        QVERIFY2(m.hasMatch(), qPrintable(app.log()));
        const QRect button(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());

        // The card: the program's visible window named "Vantorix" as wide as the card.
        QRect card;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         for (const QString &id : desktop::visibleWindowsOf(app.pid())) {
                             const QRect r = desktop::windowGeometry(id);
                             if (desktop::run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id})
                                     == QLatin1String("Vantorix")
                                 && r.width() == 360)
                                 card = r;
                         }
                         return card.isValid();
                     },
                     kApprovalStepMs),
                 qPrintable(app.log()));
        desktop::click(card.topLeft() + button.center());
        QVERIFY2(QTest::qWaitFor([&] { return !agent->answers().isEmpty(); }, kApprovalStepMs), qPrintable(app.log()));
        const QJsonObject answer = agent->answers().first().body;
        QCOMPARE(answer.value("token").toString(), QStringLiteral("tok-7"));
        QCOMPARE(answer.value("kind").toString(), QStringLiteral("approve"));
        QCOMPARE(agent->answers().first().origin, QStringLiteral("web"));
        app.stop();
    }
};

VANTORIX_TEST(ApprovalOnDesktop)
#include "tst_ApprovalOnDesktop.moc"
