// Where a take lands when the window in front is not the field the program
// remembered, in the real program on a private desktop with real
// applications:
// - Chromium started as users start it (no accessibility switch), its page's
//   field focused by the page: the take lands there, also with a field of
//   another application (mousepad) remembered, which stays as it was;
// - a Tk window typed into, then another application's field used, then the
//   Tk window back in front: the take lands in the Tk window, spaced after
//   what was typed there;
// - a spreadsheet's cell being edited (no field on the bus, a panel
//   focused): the take lands in the cell, not in mousepad's field;
// - xterm: what the service answers never reaches the shell as keys of its
//   own (a carriage return, a tab, a backspace), and a take over a thousand
//   characters lands whole;
// - a window that holds no text input in front of mousepad's remembered
//   field (xcalc nobody typed into, evince with its page clicked, a yes/no
//   dialog with its message clicked): no key of the take reaches it, and the
//   take stays on the clipboard, reported as not inserted; with no window
//   in front at all (mousepad minimised) the take goes to mousepad's field,
//   read back there, and nowhere else;
// - a take holding unpaired surrogates lands once, each one a replacement
//   character.

#include "WindowsOnDesktop.h"

#include <utility>

namespace {

// mousepad in front with "Mouse text." typed into its field: the field the
// program remembers.
bool mousepadTyped(Started &mousepad)
{
    if (!mousepadStarted(mousepad))
        return false;
    const qint64 pid = mousepad.process.processId();
    desktop::run(QStringLiteral("xdotool"), {"type", "--delay", "40", "Mouse text."});
    return QTest::qWaitFor([&] { return textOf(pid, kEditableText) == QStringLiteral("Mouse text."); }, kStepMs);
}

// The window's pixels as the X server holds them (xwd), once two readings in
// a row agree; empty when the window cannot be read.
QByteArray settledPixels(const QString &windowId)
{
    QByteArray last;
    QByteArray now;
    const bool settled = QTest::qWaitFor(
        [&] {
            last = std::exchange(now,
                                 output(QStringLiteral("xwd"), {"-silent", "-id", windowId}).value_or(QByteArray()));
            return !now.isEmpty() && now == last;
        },
        kStepMs);
    return settled ? now : QByteArray();
}

// The clipboard's text as another application pastes it.
QString clipboardText()
{
    return QString::fromUtf8(
        output(QStringLiteral("xclip"), {"-o", "-selection", "clipboard"}).value_or(QByteArray("(nothing)")));
}

// The shown window of that class, once it is the active one (xcalc names
// no process).
QString activeWindowOfClass(const QString &windowClass)
{
    QString found;
    (void)QTest::qWaitFor(
        [&] {
            found = desktop::run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--class", windowClass})
                        .section(QLatin1Char('\n'), 0, 0);
            return !found.isEmpty() && desktop::run(QStringLiteral("xdotool"), {"getactivewindow"}) == found;
        },
        kStepMs);
    return found;
}

} // namespace

class WindowsInFrontOnDesktop : public ApplicationFieldsRig {
    Q_OBJECT
private Q_SLOTS:
    void chromiumAsUsersStartIt_data()
    {
        QTest::addColumn<bool>("mousepadRemembered");
        QTest::newRow("nothing remembered") << false;
        QTest::newRow("a field of mousepad remembered") << true;
    }
    void chromiumAsUsersStartIt()
    {
        QFETCH(bool, mousepadRemembered);
        if (!ready())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        if (!installed({QStringLiteral("chromium")})
            || (mousepadRemembered && !installed({QStringLiteral("mousepad")})))
            QSKIP("needs chromium and mousepad (scripts/setup)");
        QTemporaryDir dir;
        const QStringList samples = desktop::speakSentences(dir, {QStringLiteral("a short note for you")});
        QCOMPARE(samples.size(), 1);
        desktop::App app;
        QVERIFY2(programReady(app), qPrintable(app.log()));

        Started mousepad;
        if (mousepadRemembered)
            QVERIFY2(mousepadTyped(mousepad), qPrintable(desktop::describeActiveWindow()));

        Started chromium;
        QVERIFY(chromium.start(
            QStringLiteral("chromium"),
            plainChromiumArguments(dir, titledPage(dir, QStringLiteral("area.html"), "rows=\"6\" cols=\"60\"", true))));
        // The page is shown, its area focused by the page itself; nothing is
        // typed or clicked there.
        QVERIFY2(QTest::qWaitFor([] { return titledText() == QString(); }, kStepMs),
                 qPrintable(desktop::describeActiveWindow()));

        const QString take = QStringLiteral("Meet me at noon.");
        QVERIFY2(takeInserted(app, take, samples[0]), qPrintable(app.log()));
        std::optional<QString> landed;
        QVERIFY2(QTest::qWaitFor([&] { return (landed = titledText()) == take; }, kStepMs),
                 qPrintable(QStringLiteral("the page's area holds \"%1\"\n%2")
                                .arg(landed.value_or(QStringLiteral("(not shown)")), app.log())));
        if (mousepadRemembered)
            QCOMPARE(textOf(mousepad.process.processId(), kEditableText), QStringLiteral("Mouse text."));
        // Asked for it, the browser built its page's tree: the field was
        // found there, pasted into and read back.
        QVERIFY2(app.log().contains(QStringLiteral("method=cmd_v_focused app=Chromium")), qPrintable(app.log()));
        app.stop();
    }

    // "Start." typed into a Tk window (off the accessibility bus), a field of
    // mousepad used, the Tk window back in front: the take goes there.
    void windowSwitchedAwayAndBack()
    {
        if (!ready())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        if (!installed({QStringLiteral("mousepad")})
            || QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                 {QStringLiteral("-c"), QStringLiteral("import tkinter")})
                != 0)
            QSKIP("needs mousepad and Python's Tk module (scripts/setup)");
        QTemporaryDir dir;
        const QStringList samples = desktop::speakSentences(dir, {QStringLiteral("a short note for you")});
        QCOMPARE(samples.size(), 1);
        desktop::App app;
        QVERIFY2(programReady(app), qPrintable(app.log()));

        testsupport::FieldHelperProcess tk;
        QVERIFY2(tkTextInFront(tk), qPrintable(desktop::describeActiveWindow()));
        const QString tkWindow = activeWindow();
        desktop::run(QStringLiteral("xdotool"), {"type", "--delay", "60", kTyped});
        QVERIFY2(QTest::qWaitFor([&] { return tk.value("text") == kTyped; }, kStepMs), qPrintable(tk.value("text")));

        Started mousepad;
        QVERIFY2(mousepadTyped(mousepad), qPrintable(desktop::describeActiveWindow()));
        desktop::run(QStringLiteral("xdotool"), {"windowactivate", tkWindow});
        QVERIFY2(QTest::qWaitFor(
                     [&] { return desktop::run(QStringLiteral("xdotool"), {"getactivewindow"}) == tkWindow; }, kStepMs),
                 qPrintable(desktop::describeActiveWindow()));

        QVERIFY2(takeInserted(app, QStringLiteral("Call Peter."), samples[0]), qPrintable(app.log()));
        QString landed;
        QVERIFY2(QTest::qWaitFor([&] { return (landed = tk.value("text")) == QStringLiteral("Start. Call Peter."); },
                                 kStepMs),
                 qPrintable(QStringLiteral("the Tk window holds \"%1\"\n%2").arg(landed, app.log())));
        QCOMPARE(textOf(mousepad.process.processId(), kEditableText), QStringLiteral("Mouse text."));
        app.stop();
    }

    // A spreadsheet cell in edit mode (Gnumeric draws its grid itself: the
    // focused element is a panel) with "Start." typed, and a field of
    // mousepad remembered before: the take goes into the cell, as the
    // formula bar shows it, and mousepad's field stays as it was.
    void canvasEditorTypedInto()
    {
        if (!ready())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        if (!installed({QStringLiteral("gnumeric"), QStringLiteral("mousepad")}))
            QSKIP("needs gnumeric and mousepad (scripts/setup)");
        QTemporaryDir dir;
        const QStringList samples = desktop::speakSentences(dir, {QStringLiteral("a short note for you")});
        QCOMPARE(samples.size(), 1);
        desktop::App app;
        QVERIFY2(programReady(app), qPrintable(app.log()));
        Started mousepad;
        QVERIFY2(mousepadTyped(mousepad), qPrintable(desktop::describeActiveWindow()));

        Started gnumeric;
        QVERIFY(gnumeric.start(QStringLiteral("gnumeric"), {QStringLiteral("--no-splash")}));
        const qint64 pid = gnumeric.process.processId();
        // The sheet's cell A1 is selected once the formula bar shows it.
        const auto namedCell = [](const QJsonObject &e) {
            return e.value(QLatin1String("role")).toString() == QLatin1String("text")
                && e.value(QLatin1String("text")).toString() == QLatin1String("A1");
        };
        QVERIFY2(QTest::qWaitFor([&] { return desktop::activeWindowPid() == pid && textOf(pid, namedCell); }, kStepMs),
                 qPrintable(desktop::describeActiveWindow()));
        desktop::run(QStringLiteral("xdotool"), {"type", "--delay", "60", kTyped});
        // What the cell holds while it is edited, as the formula bar shows it.
        const auto cellText = [pid] {
            return textOf(pid, [](const QJsonObject &e) {
                return e.value(QLatin1String("role")).toString() == QLatin1String("text") && has(e, "editable")
                    && e.value(QLatin1String("text")).toString().startsWith(QLatin1String("S"));
            });
        };
        QVERIFY2(QTest::qWaitFor([&] { return cellText() == kTyped; }, kStepMs),
                 qPrintable(cellText().value_or(QStringLiteral("(none)"))));

        QVERIFY2(takeInserted(app, QStringLiteral("Call Peter."), samples[0]), qPrintable(app.log()));
        std::optional<QString> landed;
        QVERIFY2(
            QTest::qWaitFor([&] { return (landed = cellText()) == QStringLiteral("Start. Call Peter."); }, kStepMs),
            qPrintable(
                QStringLiteral("the cell holds \"%1\"\n%2").arg(landed.value_or(QStringLiteral("(none)")), app.log())));
        QCOMPARE(textOf(mousepad.process.processId(), kEditableText), QStringLiteral("Mouse text."));
        app.stop();
    }

    // mousepad's field holds "Mouse text." and is remembered; then a window
    // that holds no text input comes in front of it, or none does.
    void windowWithoutTextInputInFront_data()
    {
        QTest::addColumn<QString>("front");
        QTest::newRow("xcalc, nobody typed there") << "xcalc";
        QTest::newRow("evince, its page clicked") << "evince";
        QTest::newRow("a yes/no dialog, its message clicked") << "dialog";
        QTest::newRow("no window in front (mousepad minimised)") << "none";
    }
    void windowWithoutTextInputInFront()
    {
        QFETCH(QString, front);
        if (!ready())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        if (!installed({"mousepad", "xcalc", "evince", "zenity", "xclip", "xwd"}))
            QSKIP("needs mousepad, xcalc, evince, zenity, xclip and xwd (scripts/setup)");
        QTemporaryDir dir;
        const QStringList samples = desktop::speakSentences(dir, {QStringLiteral("a short note for you")});
        QCOMPARE(samples.size(), 1);
        desktop::App app;
        QVERIFY2(programReady(app), qPrintable(app.log()));
        Started mousepad;
        QVERIFY2(mousepadTyped(mousepad), qPrintable(desktop::describeActiveWindow()));
        const qint64 mousepadPid = mousepad.process.processId();

        Started other;
        QString window;
        // What shows that nothing reached the window in front: its pixels.
        QByteArray pixels;
        const auto zoomShown = [&other] {
            return textOf(other.process.processId(), [](const QJsonObject &e) {
                return e.value(QLatin1String("text")).toString().endsWith(QLatin1Char('%'));
            });
        };
        std::optional<QString> zoom;
        if (front == QLatin1String("xcalc")) {
            QVERIFY(other.start(QStringLiteral("xcalc"), {}));
            window = activeWindowOfClass(QStringLiteral("xcalc"));
            QVERIFY2(!window.isEmpty(), qPrintable(desktop::describeActiveWindow()));
            pixels = settledPixels(window);
            QVERIFY(!pixels.isEmpty());
        } else if (front == QLatin1String("evince")) {
            const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
            QCOMPARE(QProcess::execute(qEnvironmentVariable("VANTORIX_PDF_FIXTURE"),
                                       {pdf, QStringLiteral("A page to read")}),
                     0);
            QVERIFY(other.start(QStringLiteral("evince"), {pdf}));
            window = activeWindowOfClass(QStringLiteral("evince"));
            QVERIFY2(!window.isEmpty(), qPrintable(desktop::describeActiveWindow()));
            QVERIFY2(QTest::qWaitFor([&] { return (zoom = zoomShown()).has_value(); }, kStepMs),
                     "evince shows no zoom level");
            desktop::click(desktop::windowGeometry(window).center());
        } else if (front == QLatin1String("dialog")) {
            QVERIFY(other.start(QStringLiteral("zenity"),
                                {QStringLiteral("--question"), QStringLiteral("--text=Delete everything?")}));
            window = activeWindowOfClass(QStringLiteral("zenity"));
            QVERIFY2(!window.isEmpty(), qPrintable(desktop::describeActiveWindow()));
            // The message, above the buttons.
            const QRect frame = desktop::windowGeometry(window);
            desktop::click(QPoint(frame.center().x(), frame.top() + frame.height() / 3));
        } else {
            desktop::run(QStringLiteral("xdotool"), {"getactivewindow", "windowminimize"});
            QVERIFY2(QTest::qWaitFor([&] { return desktop::activeWindowPid() != mousepadPid; }, kStepMs),
                     qPrintable(desktop::describeActiveWindow()));
        }

        const QString take = QStringLiteral("Room 1234 at 5.");
        const QStringList windowsBefore = desktop::visibleWindowsOf(app.pid());
        QVERIFY2(takeInserted(app, take, samples[0]), qPrintable(app.log()));
        const QString method =
            app.log().section(QStringLiteral("[DictationPasteController] method="), -1).section(QLatin1Char(' '), 0, 0);
        if (front == QLatin1String("none")) {
            // The remembered field takes the take, once.
            std::optional<QString> landed;
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             return (landed = textOf(mousepadPid, kEditableText))
                                 == QStringLiteral("Mouse text. Room 1234 at 5.");
                         },
                         kStepMs),
                     qPrintable(QStringLiteral("mousepad holds \"%1\"\n%2")
                                    .arg(landed.value_or(QStringLiteral("(none)")), app.log())));
            // Written through the accessibility service or pasted, and read back.
            QVERIFY2(method == QLatin1String("ax_selected_text") || method == QLatin1String("cmd_v_focused"),
                     qPrintable(method));
            app.stop();
            return;
        }
        // Not inserted, and not said to be: the notice tells where the text is.
        QVERIFY2(method == QLatin1String("clipboard_only") || method.endsWith(QLatin1String("_unconfirmed")),
                 qPrintable(app.log()));
        // The notice shows in a window of its own, read from its pixels.
        const QString words = method == QLatin1String("clipboard_only") ? QStringLiteral("Text copied")
                                                                        : QStringLiteral("paste into");
        QString shown;
        QVERIFY2(noticeShown(app, windowsBefore, words, shown),
                 qPrintable(QStringLiteral("no notice with \"%1\"; shown: %2").arg(words, shown)));
        QCOMPARE(clipboardText(), take);
        QCOMPARE(textOf(mousepadPid, kEditableText), QStringLiteral("Mouse text."));
        if (front == QLatin1String("xcalc")) {
            QVERIFY2(settledPixels(window) == pixels, "xcalc's display changed");
        } else if (front == QLatin1String("evince")) {
            QCOMPARE(zoomShown(), zoom);
            QCOMPARE(other.process.state(), QProcess::Running);
        } else {
            // Nothing pressed its buttons: the dialog still asks.
            QVERIFY2(!QTest::qWaitFor([&] { return other.process.state() == QProcess::NotRunning; }, 1000),
                     "the dialog was answered");
        }
        app.stop();
    }

    // A take holding unpaired surrogates (the service's "\ud800" and
    // "\udfff") lands in mousepad's field once, each one a replacement
    // character.
    void takeWithUnpairedSurrogates()
    {
        if (!ready())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        if (!installed({QStringLiteral("mousepad")}))
            QSKIP("needs mousepad (scripts/setup)");
        QTemporaryDir dir;
        const QStringList samples = desktop::speakSentences(dir, {QStringLiteral("a short note for you")});
        QCOMPARE(samples.size(), 1);
        desktop::App app;
        QVERIFY2(programReady(app), qPrintable(app.log()));
        Started mousepad;
        QVERIFY2(mousepadTyped(mousepad), qPrintable(desktop::describeActiveWindow()));

        const QString take = QStringLiteral("One ") + QChar(0xD800) + QStringLiteral(" two ") + QChar(0xDFFF)
            + QStringLiteral(" three.");
        QVERIFY2(takeInserted(app, take, samples[0]), qPrintable(app.log()));
        // The insertion has ended, a paste after it included: the field
        // holds the take once.
        const QString expected = QStringLiteral("Mouse text. One ") + QChar(0xFFFD) + QStringLiteral(" two ")
            + QChar(0xFFFD) + QStringLiteral(" three.");
        std::optional<QString> landed;
        QVERIFY2(
            QTest::qWaitFor([&] { return (landed = textOf(mousepad.process.processId(), kEditableText)) == expected; },
                            kStepMs),
            qPrintable(
                QStringLiteral("mousepad holds \"%1\"\n%2").arg(landed.value_or(QStringLiteral("(none)")), app.log())));
        app.stop();
    }

    // What reaches the shell in xterm: never a key the text does not hold
    // as text (Return, Tab, Backspace, Delete, Ctrl+V), and every character
    // of a long take.
    void takesIntoXterm_data()
    {
        QTest::addColumn<QString>("take");
        QTest::addColumn<QString>("arrives");
        QTest::newRow("control characters")
            << QStringLiteral("hello\rtouch pwned\r\ttab\bback\x7f del") + QChar(0) + QStringLiteral(" after nul")
            << QStringLiteral("hello touch pwned  tabback del after nul");
        QString words;
        for (int i = 0; words.size() < 1200; ++i)
            words += (i ? QStringLiteral(" word") : QStringLiteral("word")) + QString::number(i);
        QTest::newRow("a take over a thousand characters") << words << words;
    }
    void takesIntoXterm()
    {
        QFETCH(QString, take);
        QFETCH(QString, arrives);
        if (!ready())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        if (!installed({QStringLiteral("xterm")}))
            QSKIP("needs xterm (scripts/setup)");
        QTemporaryDir dir;
        const QStringList samples = desktop::speakSentences(dir, {QStringLiteral("a short note for you")});
        QCOMPARE(samples.size(), 1);
        desktop::App app;
        QVERIFY2(programReady(app), qPrintable(app.log()));
        TerminalSink sink;
        QVERIFY2(xtermInFront(sink, dir), qPrintable(desktop::describeActiveWindow()));

        QVERIFY2(takeInserted(app, take, samples[0]), qPrintable(app.log()));
        // The shell got the text's last word: every byte before it is there.
        const QString last = arrives.section(QLatin1Char(' '), -1);
        QString typed;
        QVERIFY2(QTest::qWaitFor([&] { return (typed = sink.typed()).endsWith(last); }, kStepMs),
                 qPrintable(QStringLiteral("the shell got \"%1\"\n%2").arg(typed.right(200), app.log())));
        QCOMPARE(typed, arrives);
        app.stop();
    }
};

VANTORIX_TEST(WindowsInFrontOnDesktop)
#include "tst_WindowsInFrontOnDesktop.moc"
