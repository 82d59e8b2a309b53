// The Meetings page in the real program on a private desktop, reached from
// the sidebar: a link typed into the new meeting sheet reaches the stand-in,
// the card follows the meeting from "Notetaker scheduled" to done, its detail
// view copies the notes; the settings page's notetaker card sends exactly
// the switch it changed.

#include "DesktopSession.h"

#include "support/TestRunner.h"

#include "devservice/DevServiceState.h"

#include "platform/desktop/AccessibleTree.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>
#include <QThreadPool>

namespace {

bool clickMeetingsControl(LinuxAccessibility &accessibility, desktop::App &app, const QString &name)
{
    const std::optional<QRect> control = desktop::controlNamed(accessibility, app.pid(), name);
    if (control)
        desktop::click(control->center());
    return control.has_value();
}

bool meetingsTextShown(LinuxAccessibility &accessibility, qint64 pid, const QString &text)
{
    return desktop::textShown(accessibility, pid, text);
}

bool waitForMeetingsText(LinuxAccessibility &accessibility, qint64 pid, const QString &text, int timeoutMs = 10000)
{
    return desktop::waitForText(accessibility, pid, text, timeoutMs);
}

devservice::MeetingsData &servedMeetings(desktop::App &app)
{
    return app.service().state().data(app.userId()).meetings;
}

QString clipboardText()
{
    return desktop::run(QStringLiteral("xclip"),
                        {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
}

} // namespace

class MeetingsOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs a private desktop (scripts/with-desktop) and xdotool");
    }

    void aMeetingFromItsLinkToItsNotes()
    {
        desktop::App app;
        QVERIFY(app.start());
        QVERIFY(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")));
        QVERIFY(app.waitForLog(QStringLiteral("[AppDelegate] Launch: meetings")));
        QVERIFY(desktop::openDesktopWindowFromTheTray(app));
        LinuxAccessibility accessibility;
        QVERIFY(clickMeetingsControl(accessibility, app, QStringLiteral("Meetings")));
        QVERIFY(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Meetings"), 5000));
        QVERIFY2(waitForMeetingsText(accessibility, app.pid(), QStringLiteral("No meetings yet")),
                 qPrintable(app.log()));

        // The new meeting sheet: a link and Return send the notetaker.
        QVERIFY(clickMeetingsControl(accessibility, app, QStringLiteral("New meeting")));
        QVERIFY(desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Paste the meeting link")));
        QTest::qWait(200);
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"),
                      QStringLiteral("https://zoom.us/j/4155550100")});
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        QTRY_COMPARE_WITH_TIMEOUT(app.service().state().requestsTo("POST", "/vantorix/meetings").size(), 1, 10000);
        QCOMPARE(app.service().state().requestsTo("POST", "/vantorix/meetings").first().json().value("meeting_url"),
                 QJsonValue("https://zoom.us/j/4155550100"));
        // The sheet closed on success; the card reads "Notetaker scheduled".
        QVERIFY2(waitForMeetingsText(accessibility, app.pid(), QStringLiteral("Notetaker scheduled")),
                 qPrintable(app.log()));
        QVERIFY(!meetingsTextShown(accessibility, app.pid(), QStringLiteral("Paste the meeting link")));

        // The service finishes it; a refresh shows the notes' summary.
        const QString id = servedMeetings(app).meetings.first().value("id").toString();
        QJsonObject &served = servedMeetings(app).meetings.first();
        served.insert("status", "done");
        served.insert("title", "Roadmap review");
        served.insert("summary", "The team agreed on the plan.");
        served.insert("key_points", QJsonArray{"Ship in May"});
        QVERIFY(clickMeetingsControl(accessibility, app, QStringLiteral("Refresh")));
        QVERIFY2(waitForMeetingsText(accessibility, app.pid(), QStringLiteral("The team agreed on the plan.")),
                 qPrintable(app.log()));
        QVERIFY(!meetingsTextShown(accessibility, app.pid(), QStringLiteral("Notetaker scheduled")));

        // Its detail view copies the notes as text.
        QVERIFY(clickMeetingsControl(accessibility, app, QStringLiteral("Roadmap review")));
        QTRY_COMPARE_WITH_TIMEOUT(app.service().state().requestsTo("GET", "/vantorix/meetings/" + id).size(), 1, 10000);
        QVERIFY(clickMeetingsControl(accessibility, app, QStringLiteral("Copy notes")));
        QString copied;
        QVERIFY(QTest::qWaitFor(
            [&] {
                copied = clipboardText();
                return copied.startsWith(QStringLiteral("Roadmap review \u00b7 "));
            },
            5000));
        QVERIFY2(copied.endsWith(QStringLiteral("\n\nThe team agreed on the plan.\n\nKey points\n- Ship in May")),
                 qPrintable(copied));
        QVERIFY(!app.log().contains(QStringLiteral("meetings: not available")));
        app.stop();
    }

    void theNotetakerCardSendsTheSwitchItChanged()
    {
        desktop::App app;
        QVERIFY(app.start());
        QVERIFY(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")));
        QVERIFY2(desktop::openSettingsFromTheTray(app), qPrintable(app.log()));
        LinuxAccessibility accessibility;
        QVERIFY(clickMeetingsControl(accessibility, app, QStringLiteral("Meetings")));
        const std::optional<QRect> toggle = desktop::controlNamed(accessibility, app.pid(),
                                                                  QStringLiteral("Record every meeting"));
        QVERIFY2(toggle, qPrintable(app.log()));
        QTRY_COMPARE_WITH_TIMEOUT(app.service().state().requestsTo("GET", "/vantorix/meetings/settings").size() > 0,
                                  true, 10000);
        desktop::click(toggle->center());
        QTRY_COMPARE_WITH_TIMEOUT(app.service().state().requestsTo("PUT", "/vantorix/meetings/settings").size(), 1,
                                  10000);
        QCOMPARE(app.service().state().requestsTo("PUT", "/vantorix/meetings/settings").first().json(),
                 QJsonObject({{"auto_join", true}}));
        QTRY_COMPARE_WITH_TIMEOUT(servedMeetings(app).settings.value("auto_join").toBool(), true, 5000);
        app.stop();
    }
};

VANTORIX_TEST(MeetingsOnDesktop)
#include "tst_MeetingsOnDesktop.moc"
