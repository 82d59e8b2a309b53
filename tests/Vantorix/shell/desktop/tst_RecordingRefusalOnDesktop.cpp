// A call recording the service refuses, in the real program on a private
// desktop: the refusal's own message and its "Upgrade" show on the Meetings
// page's banner, as the meetings answers show them elsewhere, never the
// bare error word.

#include "DesktopSession.h"

#include "support/TestRunner.h"

#include "calls/MeetingRecording.h"
#include "devservice/DevServiceState.h"
#include "platform/Paths.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>
#include <QUuid>

namespace {

QString recordingsFolder()
{
    return QDir(Paths::applicationSupport()).filePath(QStringLiteral("MeetingRecordings"));
}

// A finished recording waiting to be sent, as the recorder leaves it.
bool writeWaitingRecording(QString *id)
{
    QDir(recordingsFolder()).removeRecursively();
    if (!QDir().mkpath(recordingsFolder()))
        return false;
    MeetingRecording record;
    record.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    record.platform = QStringLiteral("zoom");
    record.startedAt = QStringLiteral("2026-01-05T09:00:00.000Z");
    record.endedAt = QStringLiteral("2026-01-05T09:20:00.000Z");
    record.durationSeconds = 1200;
    record.state = QStringLiteral("ready");
    record.owner = QStringLiteral("dee@example.com"); // the desktop session's account
    QFile json(QDir(recordingsFolder()).filePath(record.id + QStringLiteral(".json")));
    QFile audio(QDir(recordingsFolder()).filePath(record.id + QStringLiteral(".aac")));
    if (!json.open(QIODevice::WriteOnly) || !audio.open(QIODevice::WriteOnly))
        return false;
    json.write(QJsonDocument(record.toJson()).toJson());
    audio.write(QByteArray(64 * 1024, '\x5a'));
    *id = record.id;
    return true;
}

} // namespace

class RecordingRefusalOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aRefusedRecordingShowsTheServicesMessageAndUpgrade()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        QString id;
        QVERIFY(writeWaitingRecording(&id));
        desktop::App app;
        devservice::FailureRule refused;
        refused.method = QStringLiteral("POST");
        refused.path = QStringLiteral("/vantorix/meetings/recordings");
        refused.status = 402;
        refused.times = -1;
        refused.body = R"({"error":"Payment required","detail":{"message":"Your plan has no recording hours left.",)"
                       R"("upgrade_url":"https:\/\/vantorix.example\/upgrade"}})";
        app.service().state().addFailure(refused);
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), 30000), qPrintable(app.log()));
        QTRY_VERIFY_WITH_TIMEOUT(
            !app.service()
                 .state()
                 .requestsTo(QStringLiteral("POST"), QStringLiteral("/vantorix/meetings/recordings"))
                 .isEmpty(),
            30000);
        QVERIFY2(desktop::openDesktopWindowFromTheTray(app), qPrintable(app.log()));
        const std::optional<QRect> meetings = desktop::controlNamed(accessibility, app.pid(),
                                                                    QStringLiteral("Meetings"));
        QVERIFY(meetings);
        desktop::click(meetings->center());
        QVERIFY2(
            desktop::waitForText(accessibility, app.pid(), QStringLiteral("Your plan has no recording hours left.")),
            qPrintable(app.log()));
        QVERIFY(!desktop::textShown(accessibility, app.pid(), QStringLiteral("Payment required")));
        QVERIFY2(desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Upgrade")), qPrintable(app.log()));
        // The recording waits on disk for a later try.
        QVERIFY(QFile::exists(QDir(recordingsFolder()).filePath(id + QStringLiteral(".aac"))));
        app.stop();
        QDir(recordingsFolder()).removeRecursively();
    }
};

VANTORIX_TEST(RecordingRefusalOnDesktop)
#include "tst_RecordingRefusalOnDesktop.moc"
