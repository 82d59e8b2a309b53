// A call recorded through the real program on the private desktop: a
// process named "zoom" records the microphone and plays the other side, the
// meeting detector's card offers "Record here", the tray menu's "Stop
// Recording the Call (…)" ends it, and the file holds each side in its own
// channel.

#include "DesktopSession.h"

#include "support/TestRunner.h"

#include "platform/Paths.h"
#include "platform/audio/linux/AdtsAacWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

bool runTool(const QString &program, const QStringList &args, QString *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return false;
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return true;
}

double windowDb(const std::vector<float> &s, size_t from, size_t n)
{
    double sum = 0;
    for (size_t i = from; i < from + n && i < s.size(); ++i)
        sum += double(s[i]) * s[i];
    return 10 * std::log10(sum / double(n) + 1e-12);
}

} // namespace

class CallRecordingOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordHereKeepsBothSidesApart()
    {
        for (const char *tool : {"flite", "sox", "pactl", "pacat", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty() || !desktop::haveDesktop())
                QSKIP("needs the private desktop with its sound server (scripts/with-desktop --mic)");
        QTemporaryDir dir;
        // The microphone hears a sink of its own; the call plays into "spk".
        // (A microphone is a source of its own, not a sink's monitor: the remap makes one.)
        QString sink, mic;
        QVERIFY(runTool("pactl", {"load-module", "module-null-sink", "sink_name=localvoice", "rate=48000"}, &sink));
        QVERIFY(runTool("pactl",
                        {"load-module", "module-remap-source", "master=localvoice.monitor", "source_name=localmic",
                         "channels=1", "rate=48000"},
                        &mic));
        QVERIFY(runTool("pactl", {"set-default-source", "localmic"}));
        auto unload = qScopeGuard([&] {
            runTool("pactl", {"set-default-source", "vmic"});
            runTool("pactl", {"unload-module", mic.trimmed()});
            runTool("pactl", {"unload-module", sink.trimmed()});
        });
        // Turns of 2.5 s: the other side, then the user, for a minute.
        QVERIFY(runTool("flite", {"-t", "this is the remote voice talking on the call", "-o", dir.filePath("r.wav")}));
        QVERIFY(runTool("flite", {"-t", "and this is the local voice answering here", "-o", dir.filePath("l.wav")}));
        QVERIFY(runTool("sox",
                        {dir.filePath("r.wav"), "-r", "48000", dir.filePath("remote.wav"), "trim", "0", "2.5", "pad",
                         "0", "2.5", "repeat", "12"}));
        QVERIFY(runTool("sox",
                        {dir.filePath("l.wav"), "-r", "48000", dir.filePath("local.wav"), "trim", "0", "2.5", "pad",
                         "2.5", "0", "repeat", "12"}));
        const QString zoom = dir.filePath("zoom");
        QVERIFY(QFile::copy(QStandardPaths::findExecutable("pacat"), zoom));
        QFile::setPermissions(zoom, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), 30000), qPrintable(app.log()));

        // The call application: on the microphone, and playing the other side.
        QProcess listening, talking, user;
        listening.start(zoom, {"--record", "--file-format=wav", "-d", "localmic", dir.filePath("heard.wav")});
        talking.start(zoom, {"--playback", "--file-format=wav", "-d", "spk", dir.filePath("remote.wav")});
        user.start("paplay", {"-d", "localvoice", dir.filePath("local.wav")});
        auto stopAll = qScopeGuard([&] {
            for (QProcess *p : {&listening, &talking, &user}) {
                p->kill();
                p->waitForFinished(3000);
            }
        });
        QVERIFY2(app.waitForLog(QStringLiteral("[MeetingDetector] Zoom call started"), 30000), qPrintable(app.log()));
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("Vantorix notification")).isEmpty(),
                                 10000);
        // The card is drawn: its button is found by its text on screen.
        const QString card = desktop::visibleWindowsNamed(QStringLiteral("Vantorix notification")).first();
        std::optional<QPoint> record;
        QString shownOnCard;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const auto lines = desktop::linesShownIn(card);
                         shownOnCard = desktop::joined(lines);
                         // Along the recognised line, as far as the words "Record here" are into it.
                         for (const auto &[text, where] : lines)
                             if (const qsizetype at = text.indexOf(QStringLiteral("Record")); at >= 0)
                                 record = QPoint(where.left()
                                                     + int(where.width() * (double(at) + 5.5) / double(text.size())),
                                                 where.center().y());
                         return record.has_value();
                     },
                     10000),
                 qPrintable(shownOnCard));
        QVERIFY2(shownOnCard.contains(QStringLiteral("Zoom call")), qPrintable(shownOnCard));
        desktop::click(*record);
        QVERIFY2(app.waitForLog(QStringLiteral("[CallRecorder] call sound on"), 15000), qPrintable(app.log()));
        // Some turns of both sides.
        QTest::qWait(9000);
        QString shown;
        QVERIFY2(desktop::pressTrayItem(app, QStringLiteral("Stop Recording the Call"), shown), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("Stop Recording the Call (00:0")), qPrintable(shown));
        QVERIFY2(app.waitForLog(QStringLiteral("ended: "), 15000), qPrintable(app.log()));

        const QString folder = QDir(Paths::applicationSupport()).filePath(QStringLiteral("MeetingRecordings"));
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.aac")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const DecodedAac decoded = decodeAdtsAacFile(QDir(folder).filePath(files.first()));
        QCOMPARE(decoded.channels, 2);
        // Half-second windows where one side is at least 20 dB above the other.
        int remote = 0, local = 0;
        for (size_t at = 0; at + 8000 <= decoded.left.size(); at += 8000) {
            const double me = windowDb(decoded.left, at, 8000), others = windowDb(decoded.right, at, 8000);
            remote += others - me >= 20 ? 1 : 0;
            local += me - others >= 20 ? 1 : 0;
        }
        qInfo("windows: %d of the other side, %d of the user", remote, local);
        QVERIFY(remote >= 3);
        QVERIFY(local >= 3);
        QVERIFY(!app.log().contains(QStringLiteral("call recording: not available")));
        app.stop();
    }
};

VANTORIX_TEST(CallRecordingOnDesktop)
#include "tst_CallRecordingOnDesktop.moc"
