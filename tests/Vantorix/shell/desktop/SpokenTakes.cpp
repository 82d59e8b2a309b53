#include "SpokenTakes.h"

#include "DesktopSession.h"

// Keys through XTest as a keyboard sends them (see tst_PushToTalkOnDesktop).
#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace desktop {

namespace {
constexpr int kStepMs = 30000;
}

QStringList speakSentences(const QTemporaryDir &dir, const QStringList &sentences)
{
    QStringList files;
    for (int i = 0; i < sentences.size(); ++i) {
        const QString voice = dir.filePath(QStringLiteral("voice-%1.wav").arg(i));
        const QString sample = dir.filePath(QStringLiteral("take-%1.wav").arg(i));
        if (!runToEnd(QStringLiteral("flite"), {"-voice", "kal16", "-t", sentences[i], "-o", voice}, kStepMs, kStepMs)
            || !runToEnd(QStringLiteral("sox"),
                         {"-R", voice, "-r", "48000", "-c", "1", "-b", "16", sample, "pad", "0.3", "0.8"}, kStepMs,
                         kStepMs))
            return {};
        files << sample;
    }
    return files;
}

bool dictateOnce(App &app, xtest::Keyboard &keys, const QString &sample)
{
    const QString started = QStringLiteral("[TakeLifecycle] start app=");
    const QString listening = QStringLiteral("tap callback #1:");
    const qsizetype starts = app.log().count(started);
    const qsizetype taps = app.log().count(listening);
    keys.press(XK_Control_R);
    const auto release = qScopeGuard([&keys] { keys.release(XK_Control_R); });
    if (!QTest::qWaitFor([&] { return app.log().count(started) > starts; }, kStepMs))
        return false;
    // The sentence plays once the microphone delivers its first buffer.
    if (!QTest::qWaitFor([&] { return app.log().count(listening) > taps; }, kStepMs))
        return false;
    return runToEnd(QStringLiteral("paplay"), {"-d", "spk", sample}, kStepMs, kStepMs);
}

qint64 activeWindowPid()
{
    return run(QStringLiteral("xdotool"), {"getactivewindow", "getwindowpid"}).toLongLong();
}

} // namespace desktop
