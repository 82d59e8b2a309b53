// Dictation into terminals and into windows whose text cannot be read, in the
// real program on a private desktop (Xvfb, openbox, the accessibility bus, a
// virtual microphone), each after the user typed "Start." there:
// - three takes with accented and non-Latin text into xterm (off the
//   accessibility bus, no key bindings of its own: typed keys) and into
//   lxterminal (a VTE terminal: on the bus, its focused element a terminal's
//   screen: pasted with Ctrl+Shift+V and read back on the screen) land whole,
//   spaced after "Start." and after each other, once; a program in lxterminal
//   that shows nothing of what it gets still gets each take once (the paste
//   is not followed by typed keys);
// - with a Qt field used earlier, xterm or a Tk window (off the bus) in front
//   with "Start." typed into it takes the three takes: the field stays as it
//   was and the window in front stays in front.
// Each take holds the dictation key through XTest while a spoken sentence
// plays into the microphone; the stand-in answers each take with its text.

#include "DesktopSession.h"
#include "SpokenTakes.h"
#include "TerminalSink.h"

#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"

#include "devservice/DevServiceState.h"

// Keys through XTest as a keyboard sends them (see tst_PushToTalkOnDesktop).
#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

constexpr int kStepMs = 30000;

bool micDesktopReady()
{
    return desktop::haveDesktop() && qEnvironmentVariable("VANTORIX_DESKTOP_MIC") == QLatin1String("1");
}

// What is spoken (any speech makes a take) and what the stand-in answers.
const QStringList kSpoken{QStringLiteral("first take"), QStringLiteral("second take"), QStringLiteral("third take")};
const QStringList kAccentedTakes{QStringLiteral("Café crème, Zoë, naïve résumé, 5 €."), QStringLiteral("Viele Grüße."),
                                 QStringLiteral("Привет.")};
const QStringList kPlainTakes{QStringLiteral("the quick brown fox jumped"), QStringLiteral("over the lazy dog"),
                              QStringLiteral("and then it went home")};

// The user types "Start." into the window in front.
bool typeStart(const std::function<QString()> &landed)
{
    desktop::run(QStringLiteral("xdotool"), {"type", "--delay", "60", "Start."});
    return QTest::qWaitFor([&] { return landed() == QLatin1String("Start."); }, kStepMs);
}

// Three takes after "Start.", each checked exactly as it lands.
void threeTakes(desktop::App &app, xtest::Keyboard &keys, const QStringList &samples, const QStringList &takes,
                const std::function<QString()> &landed)
{
    for (int i = 0; i < takes.size(); ++i) {
        app.service().state().scriptTranscription(takes[i]);
        QVERIFY2(desktop::dictateOnce(app, keys, samples[i]), qPrintable(app.log()));
        const QString expected = QStringLiteral("Start. ") + takes.mid(0, i + 1).join(QLatin1Char(' '));
        QString now;
        QVERIFY2(QTest::qWaitFor([&] { return (now = landed()) == expected; }, kStepMs),
                 qPrintable(QStringLiteral("landed \"%1\", expected \"%2\"\n%3").arg(now, expected, app.log())));
    }
}

} // namespace

class TerminalsOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void accentedTakesIntoATerminal_data()
    {
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<bool>("echo");
        QTest::addColumn<QString>("method");
        QTest::newRow("xterm, off the accessibility bus") << "xterm" << false << "typed_keys";
        QTest::newRow("lxterminal, a VTE terminal on the bus") << "lxterminal" << true << "terminal_paste";
        QTest::newRow("lxterminal, a program that shows nothing")
            << "lxterminal" << false << "terminal_paste_unverified";
    }
    void accentedTakesIntoATerminal()
    {
        QFETCH(QString, terminal);
        QFETCH(bool, echo);
        QFETCH(QString, method);
        if (!micDesktopReady())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        if (QStandardPaths::findExecutable(terminal).isEmpty())
            QSKIP("needs the terminal (scripts/setup installs it)");
        QTemporaryDir dir;
        const QStringList samples = desktop::speakSentences(dir, kSpoken);
        QCOMPARE(samples.size(), kSpoken.size());

        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kStepMs),
                 qPrintable(app.log()));

        TerminalSink sink;
        QVERIFY(sink.start(terminal, dir, echo));
        QVERIFY2(QTest::qWaitFor([&] { return desktop::activeWindowPid() == sink.process.processId(); }, kStepMs),
                 qPrintable(desktop::describeActiveWindow()));
        QVERIFY2(typeStart([&] { return sink.typed(); }), qPrintable(sink.typed()));

        xtest::Keyboard keys;
        QVERIFY(keys.isValid());
        threeTakes(app, keys, samples, kAccentedTakes, [&] { return sink.typed(); });
        if (QTest::currentTestFailed())
            return;
        // Typed, or pasted and read back, never left on the clipboard with a
        // paste key the terminal lacks; each take by one path alone.
        // The outcome is told once the read-back ends, after the text landed.
        const QString outcome = QStringLiteral("[DictationPasteController] method=");
        QString log;
        QVERIFY2(QTest::qWaitFor([&] { return (log = app.log()).count(outcome) >= kAccentedTakes.size(); }, kStepMs),
                 qPrintable(QStringLiteral("waited for three outcomes\n") + log));
        QVERIFY2(!log.contains(QStringLiteral("method=clipboard_only")), qPrintable(log));
        QVERIFY2(log.count(QStringLiteral("method=%1 ").arg(method)) == kAccentedTakes.size(), qPrintable(log));
        QVERIFY2(log.count(outcome) == kAccentedTakes.size(), qPrintable(log));
        app.stop();
    }

    void typedIntoAWindowInFrontOfAFieldUsedEarlier_data()
    {
        QTest::addColumn<QString>("front");
        QTest::newRow("xterm") << "xterm";
        QTest::newRow("a Tk window") << "tk";
    }
    void typedIntoAWindowInFrontOfAFieldUsedEarlier()
    {
        QFETCH(QString, front);
        if (!micDesktopReady())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        if (front == QLatin1String("tk")
            && QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                 {QStringLiteral("-c"), QStringLiteral("import tkinter")})
                != 0)
            QSKIP("needs Python's Tk module (python3-tk)");
        QTemporaryDir dir;
        const QStringList samples = desktop::speakSentences(dir, kSpoken + QStringList{QStringLiteral("hello")});
        QCOMPARE(samples.size(), kSpoken.size() + 1);

        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kStepMs),
                 qPrintable(app.log()));
        xtest::Keyboard keys;
        QVERIFY(keys.isValid());

        // A take into a Qt field first: the field the program remembers.
        testsupport::FieldHelperProcess field;
        QVERIFY(field.start());
        QCOMPARE(field.command("focus line"), QByteArray("ok"));
        QVERIFY2(QTest::qWaitFor([&] { return desktop::activeWindowPid() == field.pid(); }, kStepMs),
                 qPrintable(desktop::describeActiveWindow()));
        app.service().state().scriptTranscription(QStringLiteral("Hello there."));
        QVERIFY2(desktop::dictateOnce(app, keys, samples.last()), qPrintable(app.log()));
        QVERIFY2(QTest::qWaitFor([&] { return field.value("line") == QLatin1String("Hello there."); }, kStepMs),
                 qPrintable(field.value("line") + QLatin1Char('\n') + app.log()));

        // Then another window in front, typed into.
        TerminalSink sink;
        testsupport::FieldHelperProcess tk;
        std::function<QString()> landed;
        qint64 frontPid = 0;
        if (front == QLatin1String("xterm")) {
            QVERIFY(sink.start(QStringLiteral("xterm"), dir));
            frontPid = sink.process.processId();
            landed = [&] { return sink.typed(); };
            QVERIFY2(QTest::qWaitFor([&] { return desktop::activeWindowPid() == frontPid; }, kStepMs),
                     qPrintable(desktop::describeActiveWindow()));
        } else {
            QVERIFY(tk.startProgram(QStringLiteral("/usr/bin/python3"),
                                    {qEnvironmentVariable("VANTORIX_SOURCE_DIR")
                                     + QStringLiteral("/tests/Vantorix/shell/desktop/tk_text.py")}));
            frontPid = tk.pid();
            landed = [&] { return tk.value("text"); };
            // Tk names no process on its window: the window is known by its class.
            QVERIFY2(
                QTest::qWaitFor([&] { return desktop::describeActiveWindow().contains(QLatin1String("\"tktext\"")); },
                                kStepMs),
                qPrintable(desktop::describeActiveWindow()));
            QCOMPARE(tk.command("focus"), QByteArray("ok"));
        }
        const QString frontWindow = desktop::run(QStringLiteral("xdotool"), {"getactivewindow"});
        QVERIFY2(typeStart(landed), qPrintable(landed()));

        threeTakes(app, keys, samples, kPlainTakes, landed);
        if (QTest::currentTestFailed())
            return;
        // The field used earlier kept its text, and stayed behind.
        QCOMPARE(field.value("line"), QStringLiteral("Hello there."));
        QCOMPARE(desktop::run(QStringLiteral("xdotool"), {"getactivewindow"}), frontWindow);
        app.stop();
    }
};

VANTORIX_TEST(TerminalsOnDesktop)
#include "tst_TerminalsOnDesktop.moc"
