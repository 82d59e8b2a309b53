// Dictation into windows that are not on the accessibility bus, in the real
// program on a private desktop (Xvfb, openbox, the accessibility bus, a
// virtual microphone): three takes into a Tk text window and three into a
// plain xterm (no key bindings of its own) land in full, one space between
// takes; a Tk window takes them by its paste key, which it confirms by asking
// the program for the clipboard's text, and one without a paste key gets
// them typed, each once. Each take holds the dictation key through XTest
// while a spoken sentence plays into the microphone; the stand-in answers
// each take with its words.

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

#include <functional>

namespace {

constexpr int kTypingStepMs = 30000;

const QStringList kTypedTakes{QStringLiteral("the quick brown fox jumped"), QStringLiteral("over the lazy dog"),
                              QStringLiteral("and then it went home")};
// How the program tells each take's insertion in its log.
const QString kOutcome = QStringLiteral("[DictationPasteController] method=");

const QStringList kAccentedTakes{QStringLiteral("Café crème, Zoë, naïve résumé, 5 €."), QStringLiteral("Viele Grüße."),
                                 QStringLiteral("Привет.")};

bool haveTk()
{
    return QProcess::execute(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"), QStringLiteral("import tkinter")})
        == 0;
}

// A Tk text window (tests/Vantorix/shell/desktop/tk_text.py) in front.
bool startTkText(testsupport::FieldHelperProcess &tk, const QStringList &args = {})
{
    if (!tk.startProgram(QStringLiteral("/usr/bin/python3"),
                         QStringList{qEnvironmentVariable("VANTORIX_SOURCE_DIR")
                                     + QStringLiteral("/tests/Vantorix/shell/desktop/tk_text.py")}
                             + args))
        return false;
    // Tk names no process on its window: the window is known by its class.
    return QTest::qWaitFor([&] { return desktop::describeActiveWindow().contains(QLatin1String("\"tktext\"")); },
                           kTypingStepMs);
}

bool typingDesktopReady()
{
    return desktop::haveDesktop() && qEnvironmentVariable("VANTORIX_DESKTOP_MIC") == QLatin1String("1");
}

// The spoken takes, one file each, as the microphone plays them.
QStringList speakTakes(const QTemporaryDir &dir)
{
    return desktop::speakSentences(dir, kTypedTakes);
}

// The program started and ready for dictation; why not, when it is not.
QString startReady(desktop::App &app)
{
    if (!app.start())
        return QStringLiteral("the program did not start\n") + app.log();
    if (!app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kTypingStepMs))
        return QStringLiteral("waited for the program to be initialized\n") + app.log();
    return {};
}

// Dictates `takes` in turn (each spoken by its sample, the stand-in answering
// with the take) and waits after each for `landed` to read `before` and the
// takes so far, one space apart; why not, when it does not.
QString dictateTakes(desktop::App &app, const QStringList &samples, const QStringList &takes, const QString &before,
                     const std::function<QString()> &landed)
{
    xtest::Keyboard keys;
    if (!keys.isValid())
        return QStringLiteral("no keyboard through XTest");
    for (int i = 0; i < takes.size(); ++i) {
        app.service().state().scriptTranscription(takes[i]);
        if (!desktop::dictateOnce(app, keys, samples[i]))
            return QStringLiteral("take %1 was not dictated\n%2").arg(i + 1).arg(app.log());
        const QString expected = before + takes.mid(0, i + 1).join(QLatin1Char(' '));
        QString text;
        if (!QTest::qWaitFor([&] { return (text = landed()) == expected; }, kTypingStepMs))
            return QStringLiteral("landed \"%1\", expected \"%2\"\n%3").arg(text, expected, app.log());
    }
    return {};
}

// The program's log once it tells `count` insertion outcomes (or when it
// gave up waiting).
QString logOfOutcomes(desktop::App &app, int count)
{
    QString log;
    // What came is checked by the caller, against the outcomes it expects.
    (void)QTest::qWaitFor([&] { return (log = app.log()).count(kOutcome) >= count; }, kTypingStepMs);
    return log;
}

// An xterm, started with `options`, whose shell keeps exactly the bytes that
// arrive in `out`, without echo or line editing.
void startCatTerminal(QProcess &xterm, const QStringList &options, const QString &out)
{
    xterm.start(QStringLiteral("xterm"),
                options
                    + QStringList{QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                                  QStringLiteral("stty -icanon -echo; cat > '%1'").arg(out)});
}

void stopProcess(QProcess &process)
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
    }
}

QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TypingOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void threeTakesIntoATkTextWindow()
    {
        if (!typingDesktopReady())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        if (!haveTk())
            QSKIP("needs Python's Tk module (python3-tk)");
        QTemporaryDir dir;
        const QStringList samples = speakTakes(dir);
        QCOMPARE(samples.size(), kTypedTakes.size());

        desktop::App app;
        const QString started = startReady(app);
        QVERIFY2(started.isEmpty(), qPrintable(started));

        testsupport::FieldHelperProcess tk;
        QVERIFY2(startTkText(tk), qPrintable(desktop::describeActiveWindow()));

        const QString dictated = dictateTakes(app, samples, kTypedTakes, QString(), [&] { return tk.value("text"); });
        QVERIFY2(dictated.isEmpty(), qPrintable(dictated));
        // Pasted, and confirmed by the window's own request for the text
        // (told once the request was seen, just after the text landed).
        const QString log = logOfOutcomes(app, kTypedTakes.size());
        QVERIFY2(log.count(kOutcome) >= kTypedTakes.size(),
                 qPrintable(QStringLiteral("waited for three outcomes\n") + log));
        QVERIFY2(log.count(QStringLiteral("method=cmd_v_requested ")) == kTypedTakes.size(), qPrintable(log));
        app.stop();
    }

    // After the user typed "Start." there: a Tk window takes accented and
    // non-Latin takes by its paste key, confirmed by its request for the
    // clipboard's text; one whose paste key is unbound asks nothing and gets
    // them typed. Each lands whole, spaced, once.
    void accentedTakesIntoATkWindow_data()
    {
        QTest::addColumn<bool>("pasteKey");
        QTest::addColumn<QString>("method");
        QTest::newRow("a Tk window that pastes") << true << "cmd_v_requested";
        QTest::newRow("a Tk window without a paste key") << false << "typed_keys";
    }
    void accentedTakesIntoATkWindow()
    {
        QFETCH(bool, pasteKey);
        QFETCH(QString, method);
        if (!typingDesktopReady())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        if (!haveTk())
            QSKIP("needs Python's Tk module (python3-tk)");
        QTemporaryDir dir;
        const QStringList samples = speakTakes(dir);
        QCOMPARE(samples.size(), kAccentedTakes.size());

        desktop::App app;
        const QString started = startReady(app);
        QVERIFY2(started.isEmpty(), qPrintable(started));

        testsupport::FieldHelperProcess tk;
        QVERIFY2(startTkText(tk, pasteKey ? QStringList() : QStringList{QStringLiteral("--no-paste")}),
                 qPrintable(desktop::describeActiveWindow()));
        QCOMPARE(tk.command("focus"), QByteArray("ok"));
        desktop::run(QStringLiteral("xdotool"), {"type", "--delay", "60", "Start."});
        QVERIFY2(QTest::qWaitFor([&] { return tk.value("text") == QLatin1String("Start."); }, kTypingStepMs),
                 qPrintable(tk.value("text")));

        const QString dictated = dictateTakes(app, samples, kAccentedTakes, QStringLiteral("Start. "),
                                              [&] { return tk.value("text"); });
        QVERIFY2(dictated.isEmpty(), qPrintable(dictated));
        // Each take by one path, told once; never left on the clipboard.
        const QString log = logOfOutcomes(app, kAccentedTakes.size());
        QVERIFY2(log.count(kOutcome) >= kAccentedTakes.size(),
                 qPrintable(QStringLiteral("waited for three outcomes\n") + log));
        QVERIFY2(log.count(QStringLiteral("method=%1 ").arg(method)) == kAccentedTakes.size(), qPrintable(log));
        QVERIFY2(log.count(kOutcome) == kAccentedTakes.size(), qPrintable(log));
        // Nothing more lands afterwards (a late paste of a typed take).
        QTest::qWait(1000);
        QCOMPARE(tk.value("text"), QStringLiteral("Start. ") + kAccentedTakes.join(QLatin1Char(' ')));
        app.stop();
    }

    // An xterm started under a class that is no terminal's ("Notes") is
    // still known by its program: the takes are typed, and no Ctrl+V reaches
    // the program in it (a shell would take the next key literally).
    void accentedTakesIntoATerminalUnderAnotherClass()
    {
        if (!typingDesktopReady())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        QTemporaryDir dir;
        const QStringList samples = speakTakes(dir);
        QCOMPARE(samples.size(), kAccentedTakes.size());
        const QString out = dir.filePath(QStringLiteral("typed"));

        desktop::App app;
        const QString started = startReady(app);
        QVERIFY2(started.isEmpty(), qPrintable(started));

        // The program in it keeps exactly the bytes that arrive.
        QProcess xterm;
        startCatTerminal(xterm, {QStringLiteral("-class"), QStringLiteral("Notes")}, out);
        QVERIFY(xterm.waitForStarted(5000));
        const auto stop = qScopeGuard([&] { stopProcess(xterm); });
        QVERIFY2(QTest::qWaitFor([&] { return desktop::activeWindowPid() == xterm.processId(); }, kTypingStepMs),
                 qPrintable(desktop::describeActiveWindow()));
        QVERIFY2(desktop::describeActiveWindow().contains(QLatin1String("\"Notes\"")),
                 qPrintable(desktop::describeActiveWindow()));
        desktop::run(QStringLiteral("xdotool"), {"type", "--delay", "60", "Start."});
        QVERIFY2(QTest::qWaitFor([&] { return fileText(out) == QLatin1String("Start."); }, kTypingStepMs),
                 qPrintable(fileText(out)));

        const QString dictated = dictateTakes(app, samples, kAccentedTakes, QStringLiteral("Start. "),
                                              [&] { return fileText(out); });
        QVERIFY2(dictated.isEmpty(), qPrintable(dictated));
        const QString log = logOfOutcomes(app, kAccentedTakes.size());
        QVERIFY2(log.count(kOutcome) >= kAccentedTakes.size(),
                 qPrintable(QStringLiteral("waited for three outcomes\n") + log));
        QVERIFY2(log.count(QStringLiteral("method=typed_keys ")) == kAccentedTakes.size(), qPrintable(log));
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
        const QString started = startReady(app);
        QVERIFY2(started.isEmpty(), qPrintable(started));

        // The terminal as it comes: no key bindings added. The shell keeps
        // exactly the bytes that arrive, without echo or line editing.
        QProcess xterm;
        startCatTerminal(xterm, {}, out);
        QVERIFY(xterm.waitForStarted(5000));
        const auto stop = qScopeGuard([&] { stopProcess(xterm); });
        QVERIFY2(QTest::qWaitFor([&] { return desktop::activeWindowPid() == xterm.processId(); }, kTypingStepMs),
                 qPrintable(desktop::describeActiveWindow()));

        const QString dictated = dictateTakes(app, samples, kTypedTakes, QString(), [&] { return fileText(out); });
        QVERIFY2(dictated.isEmpty(), qPrintable(dictated));
        app.stop();
    }
};

VANTORIX_TEST(TypingOnDesktop)
#include "tst_TypingOnDesktop.moc"
