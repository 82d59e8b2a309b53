// Where a take goes when the user moves between windows, in the real program
// on a private desktop with real applications:
// - a long take typed into xterm while the user clicks into mousepad: the
//   typing stops at the click, nothing lands in mousepad, the user is told;
// - "Start." typed into xterm or a Tk window, Alt+Tab to mousepad and back
//   (the keys the user presses): the take is spaced after "Start.";
// - a browser started while the desktop's accessibility switch was off, its
//   text area clicked into after "Start." was typed there: the take is
//   spaced after it; only a blank area of its page clicked, nothing typed:
//   nothing tells where the take went, and the user is told it is on the
//   clipboard.

#include "WindowsOnDesktop.h"

namespace {

// The width of a window, from the X server.
int windowWidth(const QString &window)
{
    const QString shell = desktop::run(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", window});
    for (const QString &line : shell.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("WIDTH=")))
            return line.mid(6).toInt();
    return 0;
}

// The desktop's accessibility switch (org.a11y.Status on the bus launcher).
void setAccessibilitySwitch(bool on)
{
    desktop::run(QStringLiteral("dbus-send"),
                 {"--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                  "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                  on ? QStringLiteral("variant:boolean:true") : QStringLiteral("variant:boolean:false")});
}

// The window in front put where the test wants it, side by side with others.
void placeActiveWindow(int x, int y, int width, int height)
{
    const QString window = activeWindow();
    desktop::run(QStringLiteral("xdotool"),
                 {"windowsize", "--sync", window, QString::number(width), QString::number(height)});
    desktop::run(QStringLiteral("xdotool"), {"windowmove", "--sync", window, QString::number(x), QString::number(y)});
}

// The user's Alt+Tab: the window manager brings the window used before to
// the front.
bool altTabTo(const QString &window)
{
    desktop::run(QStringLiteral("xdotool"), {"key", "alt+Tab"});
    return QTest::qWaitFor([&] { return activeWindow() == window; }, kStepMs);
}

} // namespace

class WindowsLeftOnDesktop : public ApplicationFieldsRig {
    Q_OBJECT
private Q_SLOTS:
    // A long take typed into xterm; meanwhile the user clicks into mousepad
    // beside it. The typing stops at the click: what came before it is in
    // the shell, nothing in mousepad, and the user is told the rest is on
    // the clipboard.
    void clickIntoAnotherWindowWhileALongTakeIsTyped()
    {
        if (!ready())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        if (!installed({QStringLiteral("xterm"), QStringLiteral("mousepad")}))
            QSKIP("needs xterm and mousepad (scripts/setup)");
        QTemporaryDir dir;
        const QStringList samples = desktop::speakSentences(dir, {QStringLiteral("a short note for you")});
        QCOMPARE(samples.size(), 1);
        desktop::App app;
        QVERIFY2(programReady(app), qPrintable(app.log()));

        Started mousepad;
        QVERIFY2(mousepadStarted(mousepad), qPrintable(desktop::describeActiveWindow()));
        const QString mousepadWindow = activeWindow();
        placeActiveWindow(660, 60, 560, 400);
        TerminalSink sink;
        QVERIFY2(xtermInFront(sink, dir), qPrintable(desktop::describeActiveWindow()));
        placeActiveWindow(20, 60, 560, 400);

        QString take;
        for (int i = 0; take.size() < 20000; ++i)
            take += (i ? QStringLiteral(" word") : QStringLiteral("word")) + QString::number(i);
        xtest::Keyboard keys;
        QVERIFY(keys.isValid());
        app.service().state().scriptTranscription(take);
        const qsizetype before = insertions(app);
        QVERIFY2(dictateOnce(app, keys, samples[0]), qPrintable(app.log()));
        // Once the typing is under way, the user clicks into mousepad's text.
        QVERIFY2(QTest::qWaitFor([&] { return sink.typed().size() > 200; }, kStepMs),
                 qPrintable(QStringLiteral("the shell got \"%1\"\n%2").arg(sink.typed().right(200), app.log())));
        const QStringList windowsBefore = desktop::visibleWindowsOf(app.pid());
        desktop::run(QStringLiteral("xdotool"), {"mousemove", "--window", mousepadWindow, "200", "200", "click", "1"});
        QVERIFY2(insertionDone(app, before), qPrintable(app.log()));
        QVERIFY2(app.log().contains(QStringLiteral("method=typed_keys_partial")), qPrintable(app.log()));
        // The notice the user sees, as the screen shows it.
        QString shown;
        QVERIFY2(noticeShown(app, windowsBefore, QStringLiteral("Typing stopped before the end"), shown),
                 qPrintable(QStringLiteral("shown: \"%1\"\n%2").arg(shown, app.log())));
        QVERIFY2(QTest::qWaitFor([&] { return activeWindow() == mousepadWindow; }, kStepMs),
                 qPrintable(desktop::describeActiveWindow()));
        // What the shell got is the take's beginning, short of its end.
        const QString typed = sink.typed();
        QVERIFY2(
            take.startsWith(typed) && typed.size() < take.size(),
            qPrintable(
                QStringLiteral("the shell got %1 characters ending \"%2\"").arg(typed.size()).arg(typed.right(80))));
        std::optional<QString> inMousepad;
        QVERIFY2(QTest::qWaitFor(
                     [&] { return (inMousepad = textOf(mousepad.process.processId(), kEditableText)).has_value(); },
                     kStepMs),
                 "mousepad's field was not read");
        QVERIFY2(inMousepad->isEmpty(), qPrintable(QStringLiteral("mousepad got \"%1\"").arg(*inMousepad)));
        app.stop();
    }

    // A browser started while the desktop's accessibility switch was off,
    // its page's text area clicked into and "Start." typed there: the take
    // lands spaced after it. Only a blank area of the page clicked, nothing
    // typed: the page may take the paste key there whatever it does with
    // it, so the take is no success; it stays on the clipboard and the
    // notice says so.
    void browserStartedWhileTheAccessibilitySwitchWasOff_data()
    {
        QTest::addColumn<QString>("browser");
        QTest::addColumn<bool>("typedInto");
        QTest::newRow("Firefox, its text area typed into") << "firefox-esr" << true;
        QTest::newRow("Chromium, its text area typed into") << "chromium" << true;
        QTest::newRow("Firefox, a blank area clicked") << "firefox-esr" << false;
        QTest::newRow("Chromium, a blank area clicked") << "chromium" << false;
    }
    void browserStartedWhileTheAccessibilitySwitchWasOff()
    {
        QFETCH(QString, browser);
        QFETCH(bool, typedInto);
        if (!ready())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        if (!installed({browser}))
            QSKIP("needs the browser (scripts/setup)");
        QTemporaryDir dir;
        const QStringList samples = desktop::speakSentences(dir, {QStringLiteral("a short note for you")});
        QCOMPARE(samples.size(), 1);
        setAccessibilitySwitch(false);
        const auto switchBack = qScopeGuard([] { setAccessibilitySwitch(true); });
        // The text area fills the window's top part, not focused: the user
        // clicks into it.
        const QString page = titledPage(dir, QStringLiteral("clicked.html"), "style=\"width:90vw;height:50vh\"", false);
        Started started;
        if (browser == QLatin1String("chromium")) {
            QVERIFY(started.start(browser, plainChromiumArguments(dir, page)));
        } else {
            QDir().mkpath(dir.filePath(QStringLiteral("profile")));
            QVERIFY(started.start(browser,
                                  {QStringLiteral("--no-remote"), QStringLiteral("--profile"),
                                   dir.filePath(QStringLiteral("profile")), page}));
        }
        QVERIFY2(QTest::qWaitFor([] { return titledText() == QString(); }, kStepMs),
                 qPrintable(desktop::describeActiveWindow()));
        const QString window = activeWindow();

        desktop::App app;
        QVERIFY2(programReady(app), qPrintable(app.log()));
        QVERIFY2(QTest::qWaitFor([&] { return activeWindow() == window; }, kStepMs),
                 qPrintable(desktop::describeActiveWindow()));
        xtest::Keyboard keys;
        QVERIFY(keys.isValid());
        app.service().state().scriptTranscription(QStringLiteral("Call Peter."));
        if (!typedInto) {
            // The page right of its text area, where nothing takes text.
            const int width = windowWidth(window);
            QVERIFY(width > 200);
            desktop::run(QStringLiteral("xdotool"),
                         {"mousemove", "--window", window, QString::number(width - 15), "300", "click", "1"});
            const QStringList windowsBefore = desktop::visibleWindowsOf(app.pid());
            const qsizetype before = insertions(app);
            QVERIFY2(dictateOnce(app, keys, samples[0]), qPrintable(app.log()));
            QVERIFY2(insertionDone(app, before), qPrintable(app.log()));
            const QString log = app.log();
            const qsizetype at = log.lastIndexOf(QStringLiteral("[DictationPasteController] method="));
            const QString method = log.mid(at).section(QLatin1Char('='), 1, 1).section(QLatin1Char(' '), 0, 0);
            qInfo("%s: %s", qPrintable(browser), qPrintable(method));
            QVERIFY2(method == QLatin1String("clipboard_only") || method.endsWith(QLatin1String("_unconfirmed")),
                     qPrintable(log));
            QString shown;
            QVERIFY2(noticeShown(app, windowsBefore, QStringLiteral("Ctrl+V"), shown),
                     qPrintable(QStringLiteral("shown: \"%1\"\n%2").arg(shown, app.log())));
            QCOMPARE(desktop::run(QStringLiteral("xclip"), {"-o", "-selection", "clipboard"}),
                     QStringLiteral("Call Peter."));
            QCOMPARE(titledText(), std::optional<QString>(QString()));
            app.stop();
            return;
        }
        // The user clicks into the area and types there.
        desktop::run(QStringLiteral("xdotool"), {"mousemove", "--window", window, "300", "300", "click", "1"});
        desktop::run(QStringLiteral("xdotool"), {"type", "--delay", "60", kTyped});
        QVERIFY2(QTest::qWaitFor([] { return titledText() == kTyped; }, kStepMs),
                 qPrintable(desktop::describeActiveWindow()));
        // A click into the area below its text: the caret stays after it,
        // and nothing tells the program what lies before it but the page.
        desktop::run(QStringLiteral("xdotool"), {"mousemove", "--window", window, "300", "320", "click", "1"});

        const qsizetype before = insertions(app);
        QVERIFY2(dictateOnce(app, keys, samples[0]), qPrintable(app.log()));
        QVERIFY2(insertionDone(app, before), qPrintable(app.log()));
        std::optional<QString> landed;
        QVERIFY2(
            QTest::qWaitFor([&] { return (landed = titledText()) == QStringLiteral("Start. Call Peter."); }, kStepMs),
            qPrintable(QStringLiteral("the area holds \"%1\"\n%2")
                           .arg(landed.value_or(QStringLiteral("(not shown)")), app.log())));
        app.stop();
    }

    // "Start." typed into a window off the accessibility bus, then Alt+Tab
    // to mousepad and Alt+Tab back, as the user presses them: the Tab went
    // down while the window was still in front, and changed none of its
    // text. The take is spaced after "Start.".
    void altTabAwayAndBack_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("xterm") << "xterm";
        QTest::newRow("a Tk text window") << "tk";
    }
    void altTabAwayAndBack()
    {
        QFETCH(QString, window);
        if (!ready())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        if (!installed({QStringLiteral("xterm"), QStringLiteral("mousepad")})
            || QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                 {QStringLiteral("-c"), QStringLiteral("import tkinter")})
                != 0)
            QSKIP("needs xterm, mousepad and Python's Tk module (scripts/setup)");
        QTemporaryDir dir;
        const QStringList samples = desktop::speakSentences(dir, {QStringLiteral("a short note for you")});
        QCOMPARE(samples.size(), 1);
        desktop::App app;
        QVERIFY2(programReady(app), qPrintable(app.log()));

        Started mousepad;
        QVERIFY2(mousepadStarted(mousepad), qPrintable(desktop::describeActiveWindow()));
        const QString mousepadWindow = activeWindow();

        TerminalSink sink;
        testsupport::FieldHelperProcess tk;
        std::function<QString()> landed;
        if (window == QLatin1String("xterm")) {
            QVERIFY2(xtermInFront(sink, dir), qPrintable(desktop::describeActiveWindow()));
            landed = [&] { return sink.typed(); };
        } else {
            QVERIFY2(tkTextInFront(tk), qPrintable(desktop::describeActiveWindow()));
            landed = [&] { return tk.value("text"); };
        }
        const QString typedWindow = activeWindow();
        desktop::run(QStringLiteral("xdotool"), {"type", "--delay", "60", kTyped});
        QVERIFY2(QTest::qWaitFor([&] { return landed() == kTyped; }, kStepMs), qPrintable(landed()));

        QVERIFY2(altTabTo(mousepadWindow), qPrintable(desktop::describeActiveWindow()));
        QVERIFY2(altTabTo(typedWindow), qPrintable(desktop::describeActiveWindow()));

        QVERIFY2(takeInserted(app, QStringLiteral("Call Peter."), samples[0]), qPrintable(app.log()));
        QString text;
        QVERIFY2(QTest::qWaitFor([&] { return (text = landed()) == QStringLiteral("Start. Call Peter."); }, kStepMs),
                 qPrintable(QStringLiteral("the window holds \"%1\"\n%2").arg(text, app.log())));
        QCOMPARE(textOf(mousepad.process.processId(), kEditableText), QString());
        app.stop();
    }
};

VANTORIX_TEST(WindowsLeftOnDesktop)
#include "tst_WindowsLeftOnDesktop.moc"
