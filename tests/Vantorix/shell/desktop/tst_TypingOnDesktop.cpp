// Dictation into windows that are not on the accessibility bus, in the real
// program on a private desktop (Xvfb, openbox, the accessibility bus, a
// virtual microphone): three takes into a Tk text window and three into a
// plain xterm (no key bindings of its own) land in full, one space between
// takes. Each take holds the dictation key through XTest while a spoken
// sentence plays into the microphone; the stand-in answers each take with its
// words.

#include "DesktopSession.h"
#include "SpokenTakes.h"

#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"

#include "devservice/DevServiceState.h"

// Keys through XTest as a keyboard sends them (see tst_PushToTalkOnDesktop).
#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kTypingStepMs = 30000;

const QStringList kTypedTakes{QStringLiteral("the quick brown fox jumped"), QStringLiteral("over the lazy dog"),
                              QStringLiteral("and then it went home")};

bool typingDesktopReady()
{
    return desktop::haveDesktop() && qEnvironmentVariable("VANTORIX_DESKTOP_MIC") == QLatin1String("1");
}

// The spoken takes, one file each, as the microphone plays them.
QStringList speakTakes(const QTemporaryDir &dir)
{
    return desktop::speakSentences(dir, kTypedTakes);
}

} // namespace

class TypingOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void threeTakesIntoATkTextWindow()
    {
        if (!typingDesktopReady())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"), QStringLiteral("import tkinter")})
            != 0)
            QSKIP("needs Python's Tk module (python3-tk)");
        QTemporaryDir dir;
        const QStringList samples = speakTakes(dir);
        QCOMPARE(samples.size(), kTypedTakes.size());

        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kTypingStepMs),
                 qPrintable(app.log()));

        testsupport::FieldHelperProcess tk;
        QVERIFY(tk.startProgram(QStringLiteral("/usr/bin/python3"),
                                {qEnvironmentVariable("VANTORIX_SOURCE_DIR")
                                 + QStringLiteral("/tests/Vantorix/shell/desktop/tk_text.py")}));
        // Tk names no process on its window: the window is known by its class.
        QVERIFY2(QTest::qWaitFor([&] { return desktop::describeActiveWindow().contains(QLatin1String("\"tktext\"")); },
                                 kTypingStepMs),
                 qPrintable(desktop::describeActiveWindow()));

        xtest::Keyboard keys;
        QVERIFY(keys.isValid());
        for (int i = 0; i < kTypedTakes.size(); ++i) {
            app.service().state().scriptTranscription(kTypedTakes[i]);
            QVERIFY2(desktop::dictateOnce(app, keys, samples[i]), qPrintable(app.log()));
            const QString expected = kTypedTakes.mid(0, i + 1).join(QLatin1Char(' '));
            QString landed;
            QVERIFY2(QTest::qWaitFor([&] { return (landed = tk.value("text")) == expected; }, kTypingStepMs),
                     qPrintable(QStringLiteral("landed \"%1\", expected \"%2\"\n%3").arg(landed, expected, app.log())));
        }
        QVERIFY(app.log().contains(QStringLiteral("has no accessibility tree; typed")));
        app.stop();
    }

    void threeTakesIntoAPlainTerminal()
    {
        if (!typingDesktopReady())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        QTemporaryDir dir;
        const QStringList samples = speakTakes(dir);
        QCOMPARE(samples.size(), kTypedTakes.size());
        const QString out = dir.filePath(QStringLiteral("typed"));

        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kTypingStepMs),
                 qPrintable(app.log()));

        // The terminal as it comes: no key bindings added. The shell keeps
        // exactly the bytes that arrive, without echo or line editing.
        QProcess xterm;
        xterm.start(QStringLiteral("xterm"),
                    {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("stty -icanon -echo; cat > '%1'").arg(out)});
        QVERIFY(xterm.waitForStarted(5000));
        const auto stop = qScopeGuard([&] {
            if (xterm.state() != QProcess::NotRunning) {
                xterm.kill();
                xterm.waitForFinished(2000);
            }
        });
        QVERIFY2(QTest::qWaitFor([&] { return desktop::activeWindowPid() == xterm.processId(); }, kTypingStepMs),
                 qPrintable(desktop::describeActiveWindow()));
        auto typed = [&out] {
            QFile f(out);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };

        xtest::Keyboard keys;
        QVERIFY(keys.isValid());
        for (int i = 0; i < kTypedTakes.size(); ++i) {
            app.service().state().scriptTranscription(kTypedTakes[i]);
            QVERIFY2(desktop::dictateOnce(app, keys, samples[i]), qPrintable(app.log()));
            const QString expected = kTypedTakes.mid(0, i + 1).join(QLatin1Char(' '));
            QString landed;
            QVERIFY2(QTest::qWaitFor([&] { return (landed = typed()) == expected; }, kTypingStepMs),
                     qPrintable(QStringLiteral("landed \"%1\", expected \"%2\"\n%3").arg(landed, expected, app.log())));
        }
        app.stop();
    }
};

VANTORIX_TEST(TypingOnDesktop)
#include "tst_TypingOnDesktop.moc"
