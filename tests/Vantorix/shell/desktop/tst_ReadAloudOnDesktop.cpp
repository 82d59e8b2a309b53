// Reading aloud in the real program on a private desktop: a sentence
// selected in another application's field, the reader's key (Super+Alt+R)
// pressed through XTest, the cloud voice's stand-in receives exactly that
// text and answers with audio; the program plays it, shows its reader bar
// and follows the spoken words; the key again stops and hides the bar. The
// reader switched on in Settings → Read aloud marks each spoken word over
// the source field, where the accessibility service says the word is.

#include "DesktopSession.h"
#include "ReadAloudDesktop.h"

#include "support/DesktopNeeds.h"
#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"

#include "Holdwell/store/core/HoldwellConfig.h"
#include "Lectorine/engine/AzureSpeech.h"
#include "Lectorine/engine/ReaderSettings.h"
#include "clipboard/core/ClipboardSettings.h"
#include "devservice/speech/SpeechStandIn.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

// Keys through XTest as a keyboard sends them (see tst_PushToTalkOnDesktop).
#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <csignal>

namespace {

const QString kSentence = QStringLiteral("Reading this sentence aloud from another window");

bool readAloudDesktopReady()
{
    return desktop::haveDesktop() && qEnvironmentVariable("VANTORIX_DESKTOP_MIC") == QLatin1String("1");
}

// Thirty words, one space apart.
const QString kPassage = QStringLiteral(
    "The reader marks every word it speaks where the words stand in the field anyone "
    "can follow along while the voice keeps going from the first word to the last");

// Debian's chromium with two of the vendor's voices in its page (chromium_with_voices.py).
QString speechBrowserWithVoices()
{
    return qEnvironmentVariable("VANTORIX_SOURCE_DIR")
        + QStringLiteral("/tests/Vantorix/shell/desktop/chromium_with_voices.py");
}

// The first child process of `parent` whose command name is `name`; 0 when none.
qint64 childNamed(qint64 parent, const QString &name)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (comm) state ppid ...
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (rest.size() > 1 && rest.at(1).toLongLong() == parent
            && QString::fromUtf8(line.mid(open + 1, close - open - 1)) == name)
            return pid;
    }
    return 0;
}

// Whether the program's clipboard history holds the text (its sibling's
// reader, fennick_peer.py, looks).
bool readerHistoryHolds(const QString &text)
{
    QProcess peer;
    peer.start(
        QStringLiteral("python3"),
        {QStringLiteral(HOLDWELL_PEER_SCRIPT), HoldwellConfig::historyDirectory(), QStringLiteral("find"), text});
    return peer.waitForFinished(30000) && peer.exitCode() == 0
        && QString::fromUtf8(peer.readAllStandardOutput()).trimmed() == QLatin1String("1");
}

} // namespace

class ReadAloudOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theKeyReadsTheSelectedSentence()
    {
        if (!readAloudDesktopReady())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a sound sink)");
        devservice::SpeechStandIn speech;
        QVERIFY(speech.start());
        desktop::App app;
        // The reader switched on, with a key for the cloud voice in this run's
        // settings file and keyring.
        QVERIFY2(readaloud::startWithReaderOn(app, speech.validKeys.first(),
                                              {QStringLiteral("--local-speech"), speech.origin()}),
                 qPrintable(app.log().right(3000)));
        const auto stop = qScopeGuard([&app] { app.stop(); });

        testsupport::FieldHelperProcess helper;
        QVERIFY(readaloud::showLineInHelper(helper, kSentence));

        xtest::Keyboard keys;
        readaloud::pressReaderKey(keys);
        // A synthesis is recorded at the connection, its text when the SSML arrives.
        QTRY_VERIFY_WITH_TIMEOUT(!speech.syntheses.isEmpty() && !speech.syntheses.first().text.isEmpty(), 20000);
        const devservice::SpeechStandIn::Synthesis &asked = speech.syntheses.first();
        QCOMPARE(asked.text, kSentence);
        QVERIFY2(asked.problems.isEmpty(), qPrintable(asked.problems.join(QLatin1Char(','))));
        QCOMPARE(asked.voice, QStringLiteral("en-US-AvaNeural"));
        QVERIFY(app.waitForLog(QStringLiteral("[ScreenReaderCenter] bar shown")));
        QVERIFY(app.waitForLog(QStringLiteral("[ScreenReaderCenter] audio started")));
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("Read aloud")).isEmpty(), 10000);
        // The words follow the stand-in's boundaries (300 ms each).
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] word 3")), qPrintable(app.log().right(3000)));

        readaloud::pressReaderKey(keys);
        QVERIFY(app.waitForLog(QStringLiteral("[ScreenReaderCenter] bar hidden")));
        QTRY_VERIFY_WITH_TIMEOUT(desktop::visibleWindowsNamed(QStringLiteral("Read aloud")).isEmpty(), 10000);
        QVERIFY(!app.log().contains(QStringLiteral("screen reader: not available")));
    }

    // Switched on in Settings → Read aloud; thirty words selected in another
    // application's field; the key reads them and the mark lies over each
    // spoken word where the accessibility service places it (±2 px), moving
    // on with the words; the selection is dropped; the key again takes the
    // bar and the mark away.
    void theSpokenWordIsMarkedInTheSourceField()
    {
        if (!readAloudDesktopReady())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a sound sink)");
        devservice::SpeechStandIn speech;
        QVERIFY(speech.start());
        desktop::App app;
        const std::unique_ptr<UserDefaults> written = desktop::programSettings();
        // Off until the user turns it on.
        written->setBool(readersettings::kEnabled.name, false);
        QVERIFY(written->synchronize());
        AzureKeyStore(desktop::programKeyring()).saveKey(speech.validKeys.first());
        QVERIFY(app.start({QStringLiteral("--local-speech"), speech.origin()}));
        const auto stop = qScopeGuard([&app] { app.stop(); });
        LinuxAccessibility accessibility;
        QVERIFY(accessibility.waitForProbe(10000));
        QVERIFY2(readaloud::openReadAloudPane(app, accessibility), qPrintable(app.log().right(3000)));
        std::optional<QRect> on;
        QVERIFY(QTest::qWaitFor(
            [&] {
                return (on = desktop::controlNamed(accessibility, app.pid(),
                                                   QStringLiteral("Read selected text in any app")))
                    .has_value();
            },
            10000));
        desktop::click(on->center());
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] reader on, key Super+Alt+R (status 0)"), 10000),
                 qPrintable(app.log().right(3000)));

        testsupport::FieldHelperProcess helper;
        QVERIFY(readaloud::showLineInHelper(helper, kPassage));

        xtest::Keyboard keys;
        readaloud::pressReaderKey(keys);
        // A synthesis is recorded at the connection, its text when the SSML arrives.
        QTRY_VERIFY_WITH_TIMEOUT(!speech.syntheses.isEmpty() && !speech.syntheses.first().text.isEmpty(), 20000);
        QVERIFY(kPassage.startsWith(speech.syntheses.first().text));
        // The selection goes, so the mark is not hidden under it.
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] Selection dropped as reading began"), 10000),
                 qPrintable(app.log().right(3000)));

        // Where the accessibility service puts the words of the field now.
        const std::optional<FocusedElement> field = QCoro::waitFor(accessibility.focusedElement(helper.pid(), 2000));
        QVERIFY(field && field->element);
        const QList<QRectF> boxes = readaloud::wordBoxes(accessibility, field->element, kPassage);
        QVERIFY(!boxes.first().isEmpty());

        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] mark on word 0 at"), 10000),
                 qPrintable(app.log().right(3000)));
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] mark on word 3 at"), 10000),
                 qPrintable(app.log().right(3000)));
        const QMap<int, QRectF> marks = readaloud::loggedMarks(app.log());
        QVERIFY2(readaloud::near(marks.value(0), boxes.at(0), 2), qPrintable(app.log().right(3000)));
        QVERIFY(readaloud::near(marks.value(3), boxes.at(3), 2));

        // The mark's window itself comes to rest over words of the passage,
        // 3 px wider on each side and 1.5 px higher at the top and the
        // bottom (between two words it slides for 0.1 s).
        QStringList shown;
        QVERIFY(QTest::qWaitFor(
            [&] { return !(shown = desktop::visibleWindowsNamed(QStringLiteral("Word highlight"))).isEmpty(); }, 5000));
        QSet<int> covered;
        QRect window;
        // Checked just below, with what the window rested on.
        (void)QTest::qWaitFor(
            [&] {
                window = desktop::windowGeometry(shown.first());
                const QRectF inside = QRectF(window).adjusted(3, 1.5, -3, -1.5);
                for (int w = 0; w < boxes.size(); ++w)
                    if (readaloud::near(inside, boxes.at(w), 2))
                        covered.insert(w);
                return covered.size() >= 2;
            },
            8000);
        QVERIFY2(covered.size() >= 2,
                 qPrintable(QStringLiteral("the mark's window (last at %1) rested on %2 words")
                                .arg(readaloud::describe(window))
                                .arg(covered.size())));

        readaloud::pressReaderKey(keys);
        QVERIFY(app.waitForLog(QStringLiteral("[ScreenReaderCenter] bar hidden")));
        QTRY_VERIFY_WITH_TIMEOUT(desktop::visibleWindowsNamed(QStringLiteral("Read aloud")).isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(desktop::visibleWindowsNamed(QStringLiteral("Word highlight")).isEmpty(), 10000);
    }

    // Thirty words selected with the mouse (a triple-click) in another
    // application: "Read aloud" shows beside the pointer; a key pressed
    // there takes it away; pressing it reads them and the button goes.
    void aMouseSelectionOffersReadAloud()
    {
        if (!readAloudDesktopReady())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a sound sink)");
        devservice::SpeechStandIn speech;
        QVERIFY(speech.start());
        desktop::App app;
        QVERIFY2(readaloud::startWithReaderOn(app, speech.validKeys.first(),
                                              {QStringLiteral("--local-speech"), speech.origin()}),
                 qPrintable(app.log().right(3000)));
        const auto stop = qScopeGuard([&app] { app.stop(); });
        LinuxAccessibility accessibility;
        QVERIFY(accessibility.waitForProbe(10000));

        testsupport::FieldHelperProcess helper;
        QVERIFY(readaloud::showLineInHelper(helper, kPassage, false));
        const std::optional<FocusedElement> field = QCoro::waitFor(accessibility.focusedElement(helper.pid(), 2000));
        QVERIFY(field && field->element);
        const std::optional<QRectF> frame = QCoro::waitFor(accessibility.visibleArea(field->element));
        QVERIFY(frame);
        const QPoint at = frame->center().toPoint();

        // A plain click offers nothing.
        desktop::click(at);
        QTest::qWait(1500);
        QVERIFY(!app.log().contains(QStringLiteral("[ScreenReaderCenter] Read aloud offered")));

        readaloud::tripleClick(at);
        QVERIFY2(app.waitForLog(
                     QStringLiteral("[ScreenReaderCenter] Read aloud offered at %1,%2").arg(at.x()).arg(at.y()), 10000),
                 qPrintable(app.log().right(3000)));
        QStringList shown;
        QVERIFY(QTest::qWaitFor(
            [&] { return !(shown = desktop::visibleWindowsNamed(QStringLiteral("Read aloud button"))).isEmpty(); },
            5000));
        const QRect button = desktop::windowGeometry(shown.first());
        // Beside the pointer: centred over it, its bottom just above it.
        QVERIFY2(std::abs(button.center().x() - at.x()) <= 2 || button.left() == 0,
                 qPrintable(QStringLiteral("button at %1, pointer %2,%3")
                                .arg(readaloud::describe(button))
                                .arg(at.x())
                                .arg(at.y())));
        QVERIFY(button.bottom() < at.y() || button.top() > at.y());

        // A key pressed in the application takes it away (F9, which leaves
        // the field's selection as it is), and the same selection made again
        // offers it again.
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("F9")});
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] Read aloud withdrawn"), 5000),
                 qPrintable(app.log().right(3000)));
        QTRY_VERIFY_WITH_TIMEOUT(desktop::visibleWindowsNamed(QStringLiteral("Read aloud button")).isEmpty(), 5000);
        const QString offered = QStringLiteral("[ScreenReaderCenter] Read aloud offered at");
        QCOMPARE(app.log().count(offered), 1);
        readaloud::tripleClick(at);
        QTRY_VERIFY2_WITH_TIMEOUT(app.log().count(offered) == 2, qPrintable(app.log().right(3000)), 10000);
        QVERIFY(QTest::qWaitFor(
            [&] { return !(shown = desktop::visibleWindowsNamed(QStringLiteral("Read aloud button"))).isEmpty(); },
            5000));

        desktop::click(desktop::windowGeometry(shown.first()).center());
        // A synthesis is recorded at the connection, its text when the SSML arrives.
        QTRY_VERIFY_WITH_TIMEOUT(!speech.syntheses.isEmpty() && !speech.syntheses.first().text.isEmpty(), 20000);
        QVERIFY(kPassage.startsWith(speech.syntheses.first().text));
        QVERIFY(app.waitForLog(QStringLiteral("[ScreenReaderCenter] Read aloud withdrawn")));
        QTRY_VERIFY_WITH_TIMEOUT(desktop::visibleWindowsNamed(QStringLiteral("Read aloud button")).isEmpty(), 5000);
        xtest::Keyboard keys;
        readaloud::pressReaderKey(keys);
        QVERIFY(app.waitForLog(QStringLiteral("[ScreenReaderCenter] bar hidden")));
    }

    // A passage low in a GTK text view that scrolls, read with the pointer
    // resting over it: the wheel turns there by whole steps (the pointer
    // stays where it is) and the view scrolls the way the user would.
    void theWheelScrollsTheSourceAtThePointer()
    {
        if (!readAloudDesktopReady())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a sound sink)");
        devservice::SpeechStandIn speech;
        QVERIFY(speech.start());
        desktop::App app;
        QVERIFY2(readaloud::startWithReaderOn(app, speech.validKeys.first(),
                                              {QStringLiteral("--local-speech"), speech.origin()}),
                 qPrintable(app.log().right(3000)));
        const auto stop = qScopeGuard([&app] { app.stop(); });
        LinuxAccessibility accessibility;
        QVERIFY(accessibility.waitForProbe(10000));

        testsupport::FieldHelperProcess gtk;
        QVERIFY(gtk.startProgram(QStringLiteral("/usr/bin/python3"),
                                 {qEnvironmentVariable("VANTORIX_SOURCE_DIR")
                                  + QStringLiteral("/tests/Vantorix/shell/desktop/gtk_text.py")}));
        // Line 20 shows near the bottom of the 400 high view.
        QCOMPARE(gtk.command("select 20 6"), QByteArray("ok"));
        QVERIFY2(
            QTest::qWaitFor([&] { return desktop::describeActiveWindow().contains(QLatin1String("GTK text")); }, 20000),
            qPrintable(desktop::describeActiveWindow()));
        QCOMPARE(gtk.command("scrolled"), QByteArray("0"));
        const QList<QByteArray> line = gtk.command("where 20").split(' ');
        QCOMPARE(line.size(), 2);
        // Over the passage's column, higher up in the view.
        const QPoint pointer(line.at(0).toInt() + 30, line.at(1).toInt() - 120);
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("mousemove"), QString::number(pointer.x()), QString::number(pointer.y())});

        xtest::Keyboard keys;
        readaloud::pressReaderKey(keys);
        QVERIFY2(app.waitForLog(QStringLiteral("wheel steps"), 20000), qPrintable(app.log().right(3000)));
        static const QRegularExpression stepsLine(QStringLiteral(R"(with (\d+) wheel steps)"));
        const int steps = stepsLine.match(app.log()).captured(1).toInt();
        QVERIFY2(steps >= 1, qPrintable(app.log().right(3000)));
        // The view scrolled on, by about what its steps scroll; the pointer
        // did not move.
        int scrolled = 0;
        QVERIFY(QTest::qWaitFor([&] { return (scrolled = gtk.command("scrolled").toInt()) > 0; }, 5000));
        QVERIFY2(scrolled >= steps * 20 && scrolled <= steps * 100, qPrintable(QString::number(scrolled)));
        QCOMPARE(
            desktop::run(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")})
                .section(QLatin1Char('\n'), 0, 1),
            QStringLiteral("X=%1\nY=%2").arg(pointer.x()).arg(pointer.y()));
        readaloud::pressReaderKey(keys);
        QVERIFY(app.waitForLog(QStringLiteral("[ScreenReaderCenter] bar hidden")));
    }

    // A selection that neither the accessibility service nor PRIMARY gives
    // (a Tk window off the accessibility bus, its selection kept from
    // PRIMARY): the key has the application copy it, reads it, and gives the
    // user's clipboard back; the clipboard history never holds the copy.
    void aSelectionOnlyACopyGivesIsRead()
    {
        if (!readAloudDesktopReady())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a sound sink)");
        if (!readaloud::haveTk())
            QSKIP("needs Python's Tk module (python3-tk)");
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            QSKIP("needs xclip");
        devservice::SpeechStandIn speech;
        QVERIFY(speech.start());
        desktop::App app;
        const std::unique_ptr<UserDefaults> settingsFile = desktop::programSettings();
        UserDefaults &d = *settingsFile;
        d.setBool(readersettings::kEnabled.name, true);
        settings::write(d, clipboardsettings::kHistoryEnabled, true);
        settings::write(d, clipboardsettings::kClearHistoryOnQuit, true);
        QVERIFY(d.synchronize());
        const auto forget = qScopeGuard([&d] {
            settings::remove(d, clipboardsettings::kHistoryEnabled);
            settings::remove(d, clipboardsettings::kClearHistoryOnQuit);
            d.synchronize();
        });
        HoldwellConfig::reset();
        AzureKeyStore(desktop::programKeyring()).saveKey(speech.validKeys.first());
        QVERIFY(app.start({QStringLiteral("--local-speech"), speech.origin()}));
        const auto stop = qScopeGuard([&app] { app.stop(); });
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] reader on, key Super+Alt+R (status 0)"), 30000),
                 qPrintable(app.log().right(3000)));
        QVERIFY2(app.waitForLog(QStringLiteral("[AppDelegate] Launch: clipboard monitor"), 30000),
                 qPrintable(app.log().right(3000)));

        // The user's clipboard, served by xclip until another copy.
        const QString own = QStringLiteral("the user's own words");
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
        QVERIFY(xclip.waitForStarted(5000));
        xclip.write(own.toUtf8());
        xclip.closeWriteChannel();
        QVERIFY(QTest::qWaitFor([&] { return readerHistoryHolds(own); }, testsupport::kSettleMs));

        testsupport::FieldHelperProcess tk;
        QVERIFY2(readaloud::startTkText(tk, {QStringLiteral("--keep-selection")}),
                 qPrintable(desktop::describeActiveWindow()));
        QCOMPARE(tk.command("select " + QUrl::toPercentEncoding(kSentence)), QByteArray("ok"));

        xtest::Keyboard keys;
        readaloud::pressReaderKey(keys);
        QTRY_VERIFY2_WITH_TIMEOUT(!speech.syntheses.isEmpty() && !speech.syntheses.first().text.isEmpty(),
                                  qPrintable(app.log().right(3000)), 20000);
        QCOMPARE(speech.syntheses.first().text, kSentence);
        // The user's clipboard is back; the copy never reached the history.
        QTRY_COMPARE_WITH_TIMEOUT(
            desktop::run(QStringLiteral("xclip"),
                         {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")}),
            own, 5000);
        QVERIFY(!readerHistoryHolds(kSentence));
        QVERIFY(!app.log().contains(QStringLiteral("[SelectionCopy]")));
        readaloud::pressReaderKey(keys);
        QVERIFY(app.waitForLog(QStringLiteral("[ScreenReaderCenter] bar hidden")));
    }

    // Debian's chromium as the speech browser, given with --speech-browser
    // (with two of the vendor's voices put into its page, as headless
    // chromium lists none): no cloud key is saved, so only the browser can
    // read. The key reads the selected passage through it, the words follow
    // its boundaries; chromium killed in the middle of the reading ends it
    // with the narrator's message, and the program goes on.
    void theSpeechBrowserReadsTheSelectedPassage()
    {
        if (!readAloudDesktopReady())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a sound sink)");
        if (!QFileInfo(QStringLiteral("/usr/bin/chromium")).isExecutable())
            QSKIP("needs Debian's chromium (scripts/setup)");
        desktop::App app;
        QVERIFY2(readaloud::startWithReaderOn(app, QString(),
                                              {QStringLiteral("--speech-browser"), speechBrowserWithVoices()}),
                 qPrintable(app.log().right(3000)));
        const auto stop = qScopeGuard([&app] { app.stop(); });

        testsupport::FieldHelperProcess helper;
        QVERIFY(readaloud::showLineInHelper(helper, kPassage));

        xtest::Keyboard keys;
        readaloud::pressReaderKey(keys);
        QVERIFY2(app.waitForLog(QStringLiteral("[EdgeBrowser] speech browser ready"), 30000),
                 qPrintable(app.log().right(3000)));
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] bar shown")), qPrintable(app.log().right(3000)));
        // The words follow the browser's boundaries (one every 250 ms).
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] word 1"), 15000),
                 qPrintable(app.log().right(3000)));
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] word 4"), 15000),
                 qPrintable(app.log().right(3000)));
        QVERIFY(!app.log().contains(QStringLiteral("Edge has no Microsoft voice")));
        QVERIFY(!app.log().contains(QStringLiteral("need Microsoft Edge installed")));

        // Chromium ends in the middle of the reading.
        static const QRegularExpression started(
            QStringLiteral(R"(\[EdgeBrowser\] speech browser started \(pid (\d+)\))"));
        const QRegularExpressionMatch m = started.match(app.log());
        QVERIFY(m.hasMatch());
        const qint64 chromium = childNamed(m.captured(1).toLongLong(), QStringLiteral("chromium"));
        QVERIFY2(chromium > 0, qPrintable(m.captured(0)));
        QCOMPARE(::kill(pid_t(chromium), SIGKILL), 0);
        QVERIFY2(
            app.waitForLog(QStringLiteral("[ScreenReaderCenter] notice: Microsoft Edge closed while reading."), 15000),
            qPrintable(app.log().right(3000)));
        QVERIFY(app.waitForLog(QStringLiteral("[EdgeBrowser] the speech browser ended")));
        QCOMPARE(app.process().state(), QProcess::Running);
    }

    // A speech browser given with --speech-browser that cannot run is not
    // replaced by another: without the browser's voices and a cloud key the
    // local voice reads.
    void aSpeechBrowserThatDoesNotRunIsNotInstalled()
    {
        if (!readAloudDesktopReady())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a sound sink)");
        desktop::App app;
        QVERIFY2(
            readaloud::startWithReaderOn(
                app, QString(), {QStringLiteral("--speech-browser"), QStringLiteral("/nonexistent/speech-browser")}),
            qPrintable(app.log().right(3000)));
        const auto stop = qScopeGuard([&app] { app.stop(); });
        testsupport::FieldHelperProcess helper;
        QVERIFY(readaloud::showLineInHelper(helper, kSentence));
        xtest::Keyboard keys;
        readaloud::pressReaderKey(keys);
        // Neither Microsoft voice can read: the local voice does (flite,
        // which scripts/setup installs), and no other browser is started.
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] reading 7 words with the local voice"), 20000),
                 qPrintable(app.log().right(3000)));
        QVERIFY(!app.log().contains(QStringLiteral("Microsoft's voices need")));
        QVERIFY(!app.log().contains(QStringLiteral("[EdgeBrowser] speech browser started")));
    }

    // A passage of a web page in Debian's chromium, re-rendered while it is
    // read: the page puts a new paragraph above it and replaces the
    // passage's paragraph with a new one of the same text (as pages that
    // render their text again do), so the element the reading began in is
    // gone. The reader finds the passage again among the page's texts and
    // its mark follows the words there, lower on the page.
    void aWebPassageThatMovesIsFoundAgain()
    {
        if (!readAloudDesktopReady())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a sound sink)");
        if (!QFileInfo(QStringLiteral("/usr/bin/chromium")).isExecutable())
            QSKIP("needs Debian's chromium (scripts/setup)");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile page(folder.filePath(QStringLiteral("moving.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        // The passage's paragraph takes the focus and selects itself; once the
        // reader dropped the selection (the reading began), the page renders
        // the passage again 1.5 s later, below a new paragraph.
        page.write(QStringLiteral(R"(<!doctype html><html><head><meta charset="utf-8"><title>Moving page</title>
<style>body { font: 22px sans-serif; margin: 40px; width: 760px }</style></head><body>
<p id="passage" tabindex="0">%1</p>
<script>
const p = document.getElementById('passage');
let selected = false, moved = false;
window.addEventListener('load', () => { p.focus(); getSelection().selectAllChildren(p); });
document.addEventListener('selectionchange', () => {
  const s = getSelection();
  if (!s.isCollapsed && s.toString().trim().length > 0) { selected = true; return; }
  if (selected && !moved) { moved = true; setTimeout(move, 1500); }
});
function move() {
  const intro = document.createElement('p');
  intro.textContent = 'A new paragraph came in above the passage while it was being read aloud, pushing it down.';
  const fresh = document.createElement('p');
  fresh.textContent = p.textContent;
  document.body.insertBefore(intro, p);
  p.replaceWith(fresh);
}
</script></body></html>)")
                       .arg(kPassage)
                       .toUtf8());
        page.close();

        devservice::SpeechStandIn speech;
        QVERIFY(speech.start());
        desktop::App app;
        QVERIFY2(readaloud::startWithReaderOn(app, speech.validKeys.first(),
                                              {QStringLiteral("--local-speech"), speech.origin()}),
                 qPrintable(app.log().right(3000)));
        const auto stop = qScopeGuard([&app] { app.stop(); });
        LinuxAccessibility accessibility;
        QVERIFY(accessibility.waitForProbe(10000));

        readaloud::Chromium browser;
        QVERIFY(browser.start(page.fileName()));
        QVERIFY2(desktop::waitForText(accessibility, browser.processId(), kPassage, 60000),
                 qPrintable(desktop::describeActiveWindow()));

        xtest::Keyboard keys;
        readaloud::pressReaderKey(keys);
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] mark on word"), 20000),
                 qPrintable(app.log().right(3000)));
        const qsizetype before = app.log().size();
        QVERIFY2(app.waitForLog(QStringLiteral("[PassageSearch] Found the passage again at character"), 20000),
                 qPrintable(app.log().right(3000)));
        const QMap<int, QRectF> first = readaloud::loggedMarks(app.log().left(before));
        QVERIFY(!first.isEmpty());
        // After the search the mark is on the words where they stand now:
        // below the new paragraph.
        const qsizetype found = app.log().lastIndexOf(QStringLiteral("[PassageSearch] Found the passage again"));
        QMap<int, QRectF> later;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         later = readaloud::loggedMarks(app.log().mid(found));
                         return !later.isEmpty();
                     },
                     10000),
                 qPrintable(app.log().right(3000)));
        QVERIFY2(later.first().top() > first.first().top() + 10,
                 qPrintable(
                     QStringLiteral("mark at %1 before, %2 after").arg(first.first().top()).arg(later.first().top())));
        readaloud::pressReaderKey(keys);
        QVERIFY(app.waitForLog(QStringLiteral("[ScreenReaderCenter] bar hidden")));
    }

    // The sibling reader owns its bus name (this test process takes it): the
    // program's reader stands aside and lets the key go; when the sibling
    // quits, the key is taken again.
    void theSiblingReaderTakesTheKeyWhileItRuns()
    {
        if (!readAloudDesktopReady())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a session bus)");
        desktop::App app;
        const std::unique_ptr<UserDefaults> written = desktop::programSettings();
        written->setBool(readersettings::kEnabled.name, true);
        QVERIFY(written->synchronize());
        QVERIFY(app.start());
        const auto stop = qScopeGuard([&app] { app.stop(); });
        const QString on = QStringLiteral("[ScreenReaderCenter] reader on, key Super+Alt+R (status 0)");
        QVERIFY(app.waitForLog(on, 30000));

        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerService(QStringLiteral("marrowfen.vellumtide")));
        const auto quitSibling = qScopeGuard([&bus] { bus.unregisterService(QStringLiteral("marrowfen.vellumtide")); });
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] reader deferring to Vellumtide: key released")),
                 qPrintable(app.log().right(2000)));
        const qsizetype before = app.log().count(on);
        QVERIFY(bus.unregisterService(QStringLiteral("marrowfen.vellumtide")));
        QVERIFY(QTest::qWaitFor([&] { return app.log().count(on) > before; }, 15000));
    }
};
VANTORIX_TEST(ReadAloudOnDesktop)
#include "tst_ReadAloudOnDesktop.moc"
