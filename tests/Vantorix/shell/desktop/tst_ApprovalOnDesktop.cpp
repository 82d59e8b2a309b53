// The agent in the real program on a private desktop.
// Spoken: "agent what time is it" plays into the virtual microphone while the
// dictation key is held (XTest); the question goes to the stand-in's agent
// stream, the overlay shows the answer and the system voice speaks it, a
// stream of the sound server while it does.
// Approval: the service pushes a desktop alert and an approval prompt over
// the transcription socket; the desktop's notification server shows the
// alert, the approval card appears, and a click on its Approve button (XTest,
// through xdotool) sends the answer to the service's resume address.

#include "DesktopSession.h"

#include "devservice/agent/AgentStandIn.h"

#include "support/TestRunner.h"

// The dictation key held through XTest as a keyboard holds it.
#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

constexpr int kApprovalStepMs = 30000;

// Whether the process runs on this test's display (its environment names it).
bool onThisDisplay(const QString &pid)
{
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environ.open(QIODevice::ReadOnly))
        return false;
    const QByteArray display = "DISPLAY=" + qgetenv("DISPLAY");
    const QList<QByteArray> entries = environ.readAll().split('\0');
    return std::find(entries.begin(), entries.end(), display) != entries.end();
}

// The visible windows of the desktop's notification server. pidof names the
// servers of every desktop on the machine; only this display's is asked:
// each search of another's finds nothing and is asked again, and while the
// searches run (one after the other, each a process waited for) the
// stand-in on this thread answers nothing, so a busy machine's dozen
// desktops kept the program's socket from its answers.
QStringList notificationWindows()
{
    QStringList windows;
    const QString pids = desktop::run(QStringLiteral("pidof"), {QStringLiteral("notification-daemon")});
    for (const QString &pid : pids.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (onThisDisplay(pid))
            windows += desktop::visibleWindowsOf(pid.toLongLong());
    return windows;
}

// The sound server's playback streams, one block of properties each.
QStringList playbackStreams()
{
    const QString out = desktop::run(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    QStringList streams = out.split(QRegularExpression(QStringLiteral("(^|\n)Sink Input #")), Qt::SkipEmptyParts);
    streams.removeIf([](const QString &s) { return !s.contains(QLatin1String("application.")); });
    return streams;
}

QString propertyOf(const QString &stream, const QString &name)
{
    const QRegularExpression line(QStringLiteral("%1 = \"([^\"]*)\"").arg(QRegularExpression::escape(name)));
    return line.match(stream).captured(1);
}

} // namespace

class ApprovalOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void spokenQuestionIsAnsweredAloud()
    {
        if (!desktop::haveDesktop() || qEnvironmentVariable("VANTORIX_DESKTOP_MIC") != QLatin1String("1"))
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString voice = dir.filePath(QStringLiteral("voice.wav"));
        const QString sample = dir.filePath(QStringLiteral("take.wav"));
        QVERIFY(desktop::runToEnd(QStringLiteral("flite"),
                                  {"-voice", "rms", "-t", "agent what time is it", "-o", voice}, kApprovalStepMs,
                                  kApprovalStepMs));
        QVERIFY(desktop::runToEnd(QStringLiteral("sox"),
                                  {"-R", voice, "-r", "48000", "-c", "1", "-b", "16", sample, "pad", "0.3", "0.8"},
                                  kApprovalStepMs, kApprovalStepMs));

        desktop::App app;
        app.socket().transcriber = devservice::TranscriptionSocketServer::Transcriber::Recognize;
        devservice::AgentStandIn::install(app.service());
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kApprovalStepMs),
                 qPrintable(app.log()));

        // The launch's last steps (after the session check, which a loaded
        // machine stretches) register keys again: the key is held once they are done.
        QVERIFY2(app.waitForLog(QStringLiteral("[AppDelegate] Launch: contacts permission"), 2 * kApprovalStepMs),
                 qPrintable(app.log()));
        xtest::Keyboard keys;
        QVERIFY(keys.isValid());
        keys.press(XK_Control_R);
        // The question plays once the microphone delivers its first buffer.
        QVERIFY2(app.waitForLog(QStringLiteral("tap callback #1:"), kApprovalStepMs), qPrintable(app.log()));
        QVERIFY(desktop::runToEnd(QStringLiteral("paplay"), {"-d", "spk", sample}, kApprovalStepMs, kApprovalStepMs));
        keys.release(XK_Control_R);

        // The recognised question, without the trigger word, is the turn's last message.
        const auto streamed = [&] {
            return app.service().state().requestsTo(QStringLiteral("POST"),
                                                    QStringLiteral("/vantorix/team-agent/stream"));
        };
        QVERIFY2(QTest::qWaitFor([&] { return !streamed().isEmpty(); }, 2 * kApprovalStepMs),
                 qPrintable(QStringLiteral("no agent turn; takes heard: %1\n%2")
                                .arg(app.socket().takes().isEmpty() ? QStringLiteral("none")
                                                                    : app.socket().takes().last().answer,
                                     app.log())));
        const QJsonArray messages = streamed().first().json().value("messages").toArray();
        QVERIFY(!messages.isEmpty());
        const QString question = messages.last().toObject().value("content").toString().toLower();
        QVERIFY2(question.contains(QLatin1String("what time is it")) && !question.startsWith(QLatin1String("agent")),
                 qPrintable(question));

        // The overlay: the program's visible window named "Agent", in the screen's top right.
        QStringList overlay;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         overlay = desktop::visibleWindowsNamed(QStringLiteral("^Agent$"));
                         overlay.removeIf([&](const QString &id) {
                             return desktop::run(QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), id})
                                        .toLongLong()
                                 != app.pid();
                         });
                         return !overlay.isEmpty();
                     },
                     kApprovalStepMs),
                 qPrintable(app.log()));

        // 20 pixels inside the top right of the work area (below the tray's
        // strut), on every desktop, and never given the keyboard.
        const QStringList area = desktop::run(QStringLiteral("xprop"),
                                              {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")})
                                     .section(QLatin1Char('='), 1)
                                     .split(QLatin1Char(','));
        QVERIFY(area.size() >= 4);
        const QRect work(area[0].trimmed().toInt(), area[1].trimmed().toInt(), area[2].trimmed().toInt(),
                         area[3].trimmed().toInt());
        QTRY_COMPARE_WITH_TIMEOUT(desktop::windowGeometry(overlay.first()).topRight(),
                                  QPoint(work.right() - 20, work.top() + 20), kApprovalStepMs);
        // Every desktop is the desktop number 0xFFFFFFFF.
        const auto desktopOf = [&] {
            return desktop::run(QStringLiteral("xprop"),
                                {QStringLiteral("-id"), overlay.first(), QStringLiteral("_NET_WM_DESKTOP")});
        };
        QVERIFY2(QTest::qWaitFor([&] { return desktopOf().endsWith(QLatin1String("= 4294967295")); }, kApprovalStepMs),
                 qPrintable(desktopOf()));
        QVERIFY(desktop::run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).toLongLong()
                != overlay.first().toLongLong());

        // The answer is spoken: the system voice takes it, and a playback
        // stream of the program (or of the speech service it speaks through)
        // appears on the sound server.
        QVERIFY2(app.waitForLog(QStringLiteral("[SpeechService] Speaking with"), kApprovalStepMs),
                 qPrintable(app.log()));
        QString speaker;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         for (const QString &stream : playbackStreams()) {
                             const QString pid = propertyOf(stream, QStringLiteral("application.process.id"));
                             const QString name = propertyOf(stream, QStringLiteral("application.name"));
                             // The speech service's dummy module speaks no words.
                             if (pid.toLongLong() == app.pid()
                                 || (name.startsWith(QLatin1String("speech-dispatcher-"))
                                     && name != QLatin1String("speech-dispatcher-dummy")))
                                 speaker = name;
                         }
                         return !speaker.isEmpty();
                     },
                     kApprovalStepMs),
                 qPrintable(QStringLiteral("no speech stream; streams:\n%1\n%2")
                                .arg(playbackStreams().join(QStringLiteral("\n---\n")), app.log())));
        qInfo().noquote() << "spoken question:" << question.section(QLatin1Char('\n'), 0, 0) << "; speech stream of"
                          << speaker;
        app.stop();
    }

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
