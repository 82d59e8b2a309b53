// Time tracking in the real program on a private desktop, against the
// stand-in: two windows switched by the window manager become two sessions
// in the pending file (0600) with their window classes and, while titles are
// on, their titles; a launch with 300 waiting sessions uploads them at the
// first poll with the time zone and millisecond UTC dates; the idle time the
// tracker reads follows the keyboard; the analytics page shows the
// stand-in's words and its time card turns recording off.

#include "DesktopSession.h"

#include "support/FieldHelperProcess.h"
#include "support/FileMode.h"
#include "support/TestRunner.h"

#include "analytics/core/AnalyticsSettings.h"
#include "analytics/core/AppTimeTracker.h"
#include "devservice/DevServiceState.h"

#include "platform/UserDefaults.h"
#include "platform/desktop/linux/LinuxAccessibility.h"
#include "platform/desktop/linux/XScreenSaverIdleTime.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

namespace {

const QString kTrackedEmail = QStringLiteral("dee@example.com");

// Recording on for the account, on the stand-in and in the settings the program reads.
void recordTime(desktop::App &app, bool titles)
{
    devservice::DevServiceState &state = app.service().state();
    QJsonObject &settings = state.data(state.userForEmail(kTrackedEmail).id).timeSettings;
    settings.insert(QStringLiteral("enabled"), true);
    settings.insert(QStringLiteral("titles"), titles);
    const std::unique_ptr<UserDefaults> settingsFile = desktop::programSettings();
    UserDefaults &d = *settingsFile;
    settings::write(d, analyticssettings::timeAnalyticsEnabled, true);
    settings::write(d, analyticssettings::timeAnalyticsTitles, titles);
    d.synchronize();
    QFile::remove(AppTimeTracker::defaultFileName());
}

QJsonArray pendingFile()
{
    QFile f(AppTimeTracker::defaultFileName());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).array();
}

// The last session of the file of that application.
QJsonObject sessionOf(const QJsonArray &sessions, const QString &app)
{
    QJsonObject last;
    for (const QJsonValue &v : sessions)
        if (v.toObject().value(QStringLiteral("app")).toString() == app)
            last = v.toObject();
    return last;
}

bool quitFromTheTray(desktop::App &app)
{
    QString shown;
    if (!desktop::pressTrayItem(app, QStringLiteral("Quit Vantorix"), shown)) {
        qInfo().noquote() << "tray menu:" << shown;
        return false;
    }
    return app.process().waitForFinished(20000);
}

// The desktop window from the tray's popover (Ctrl+O), on its Home tab.
bool openDesktopWindow(desktop::App &app)
{
    if (!desktop::openDesktopWindowFromTheTray(app))
        return false;
    return app.waitForLog(QStringLiteral("[DesktopWindow] Page: Home"), 5000);
}

bool startedAndSignedIn(desktop::App &app, bool hosted = false)
{
    return (hosted ? app.startAsHostedService() : app.start())
        && app.waitForLog(QStringLiteral("[AppDelegate] Launch: time tracking"))
        && app.waitForLog(QStringLiteral("[AppTimeTracker] Recording app time"));
}

} // namespace

class TimeTrackingOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoWindowsBecomeTwoSessions_data()
    {
        QTest::addColumn<bool>("titles");
        QTest::newRow("titles on") << true;
        QTest::newRow("titles off") << false;
    }
    void twoWindowsBecomeTwoSessions()
    {
        QFETCH(bool, titles);
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        desktop::App app;
        recordTime(app, titles);
        testsupport::FieldHelperProcess notes;
        testsupport::FieldHelperProcess sheet;
        QVERIFY(notes.startProgram(testsupport::FieldHelperProcess::program(),
                                   {QStringLiteral("--class"), QStringLiteral("Notes"), QStringLiteral("--title"),
                                    QStringLiteral("Notes – draft")}));
        QVERIFY(sheet.startProgram(
            testsupport::FieldHelperProcess::program(),
            {QStringLiteral("--class"), QStringLiteral("Sheet"), QStringLiteral("--title"), QStringLiteral("Sheet")}));
        QVERIFY2(startedAndSignedIn(app), qPrintable(app.log()));
        const QString notesWindow = desktop::visibleWindowsOf(notes.pid()).value(0);
        const QString sheetWindow = desktop::visibleWindowsOf(sheet.pid()).value(0);
        QVERIFY(!notesWindow.isEmpty() && !sheetWindow.isEmpty());
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("windowactivate"), QStringLiteral("--sync"), notesWindow});
        QTest::qWait(5000);
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("windowactivate"), QStringLiteral("--sync"), sheetWindow});
        QTest::qWait(5000);
        QVERIFY2(quitFromTheTray(app), qPrintable(app.log()));

        const QJsonArray sessions = pendingFile();
        QVERIFY2(!sessions.isEmpty(), qPrintable(app.log()));
        QCOMPARE(testsupport::fileMode(AppTimeTracker::defaultFileName()) & 0777, 0600);
        const QJsonObject first = sessionOf(sessions, QStringLiteral("Notes"));
        const QJsonObject second = sessionOf(sessions, QStringLiteral("Sheet"));
        QVERIFY2(!first.isEmpty() && !second.isEmpty(), QJsonDocument(sessions).toJson().constData());
        const double notesSeconds = first.value("end").toDouble() - first.value("start").toDouble();
        QVERIFY2(notesSeconds >= 4.0 && notesSeconds <= 8.0, qPrintable(QString::number(notesSeconds)));
        QVERIFY(second.value("end").toDouble() - second.value("start").toDouble() >= 4.0);
        // The second session starts where the first ended: the switch was announced.
        QVERIFY(std::abs(second.value("start").toDouble() - first.value("end").toDouble()) < 0.5);
        if (titles) {
            QCOMPARE(first.value("title").toString(), QStringLiteral("Notes – draft"));
            QCOMPARE(second.value("title").toString(), QStringLiteral("Sheet"));
        } else {
            for (const QJsonValue &v : sessions)
                QVERIFY(!v.toObject().contains(QStringLiteral("title")));
        }
        QCOMPARE(first.value("account").toString(), kTrackedEmail);
    }

    // 300 sessions waiting at launch go out at the first poll; the file then
    // holds only what closed since.
    void waitingSessionsUploadAtTheFirstPoll()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        desktop::App app;
        recordTime(app, false);
        QJsonArray seeded;
        const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
        for (int i = 0; i < 300; ++i)
            seeded << QJsonObject{{"app", QStringLiteral("Seeded %1").arg(i)},
                                  {"start", now - 60.0 * (300 - i) - 30},
                                  {"end", now - 60.0 * (300 - i)},
                                  {"account", kTrackedEmail}};
        QFile f(AppTimeTracker::defaultFileName());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(seeded).toJson());
        f.close();
        QVERIFY2(startedAndSignedIn(app), qPrintable(app.log()));
        const QString path = QStringLiteral("/vantorix/time/sessions");
        QVERIFY2(QTest::qWaitFor([&] { return !app.service().state().requestsTo("POST", path).isEmpty(); },
                                 AppTimeTracker::kPollIntervalMs + 10000),
                 qPrintable(app.log()));
        const QJsonObject body =
            QJsonDocument::fromJson(app.service().state().requestsTo("POST", path).first().body).object();
        QCOMPARE(body.value("tz").toString(), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
        const QJsonArray sent = body.value("sessions").toArray();
        QVERIFY(sent.size() >= 300);
        const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));
        QVERIFY(iso.match(sent.first().toObject().value("start").toString()).hasMatch());
        QVERIFY(iso.match(sent.first().toObject().value("end").toString()).hasMatch());
        QVERIFY(app.waitForLog(QStringLiteral("AppTimeTrackerDidUpload")));
        QVERIFY2(quitFromTheTray(app), qPrintable(app.log()));
        for (const QJsonValue &v : pendingFile())
            QVERIFY(!v.toObject().value("app").toString().startsWith(QStringLiteral("Seeded")));
    }

    // The idle time the tracker reads: about 0 after a key, growing after.
    void idleTimeFollowsTheKeyboard()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        XScreenSaverIdleTime idle;
        QVERIFY(idle.isAvailable());
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift")});
        const double afterKey = idle.secondsSinceInput().value_or(-1);
        QVERIFY2(afterKey >= 0 && afterKey < 1.0, qPrintable(QString::number(afterKey)));
        QTest::qWait(2100);
        const double later = idle.secondsSinceInput().value_or(-1);
        QVERIFY2(later >= 1.9, qPrintable(QString::number(later)));
    }

    // The analytics page: the stand-in's words, the time card; "Record which
    // apps I use" off sends {"enabled":false} and the pending file goes.
    void analyticsPageTurnsRecordingOff()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        desktop::App app;
        recordTime(app, false);
        devservice::DevServiceState &state = app.service().state();
        devservice::UserData &data = state.data(state.userForEmail(kTrackedEmail).id);
        data.transcriptions.prepend(QJsonObject{{"id", "t-analytics"},
                                                {"text", "words"},
                                                {"word_count", 4321},
                                                {"duration", 30.0},
                                                {"active_app", "Notes"},
                                                {"created_at", devservice::DevServiceState::timestamp()}});
        // The time card shows the service's figures: the stand-in as the hosted service.
        QVERIFY2(startedAndSignedIn(app, true), qPrintable(app.log()));
        // A session closed and saved: the file the switch must delete.
        testsupport::FieldHelperProcess notes;
        QVERIFY(notes.start(QStringLiteral("Notes")));
        QTest::qWait(4000);
        testsupport::FieldHelperProcess sheet;
        QVERIFY(sheet.start(QStringLiteral("Sheet")));
        QVERIFY2(QTest::qWaitFor([] { return QFile::exists(AppTimeTracker::defaultFileName()); },
                                 AppTimeTracker::kPollIntervalMs + 5000),
                 qPrintable(app.log()));

        QVERIFY2(openDesktopWindow(app), qPrintable(app.log()));
        const std::optional<QRect> link = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Analytics"));
        QVERIFY2(link, qPrintable(app.log()));
        desktop::click(link->center());
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Analytics"), 5000), qPrintable(app.log()));
        QTRY_VERIFY_WITH_TIMEOUT(!state.requestsTo("GET", "/vantorix/analytics/daily").isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!state.requestsTo("GET", "/vantorix/time/range").isEmpty(), 10000);
        const QString window = desktop::visibleWindowsNamed(QStringLiteral("^Vantorix$")).value(0);
        auto showsWords = [&] {
            const QString shown = desktop::joined(desktop::linesShownIn(window));
            return shown.contains(QStringLiteral("4,321")) || shown.contains(QStringLiteral("4321"));
        };
        QTRY_VERIFY_WITH_TIMEOUT(showsWords(), 10000);
        // The time card is the page's last card: the wheel brings it into view.
        const QRect area = desktop::windowGeometry(window);
        for (int i = 0; i < 15; ++i)
            desktop::click(area.center(), 5);

        // The card's gear opens its settings panel.
        QVERIFY(!desktop::textShown(accessibility, app.pid(), QStringLiteral("Record which apps I use")));
        const std::optional<QRect> gear = desktop::controlNamed(accessibility, app.pid(),
                                                                QStringLiteral("What is recorded and who sees it"));
        QVERIFY(gear);
        desktop::click(gear->center());
        const std::optional<QRect> recording = desktop::controlNamed(accessibility, app.pid(),
                                                                     QStringLiteral("Record which apps I use"));
        QVERIFY(recording);
        desktop::click(recording->center());
        QTRY_VERIFY_WITH_TIMEOUT(!state.requestsTo("PUT", "/vantorix/time/settings").isEmpty(), 10000);
        QCOMPARE(QJsonDocument::fromJson(state.requestsTo("PUT", "/vantorix/time/settings").last().body).object(),
                 (QJsonObject{{"enabled", false}}));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(AppTimeTracker::defaultFileName()), 10000);
        QVERIFY(app.waitForLog(QStringLiteral("[AppTimeTracker] Stopped recording app time")));
        app.stop();
    }
};

VANTORIX_TEST(TimeTrackingOnDesktop)
#include "tst_TimeTrackingOnDesktop.moc"
