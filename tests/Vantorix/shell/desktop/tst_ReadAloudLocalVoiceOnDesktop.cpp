// Reading aloud on a plain Debian desktop: neither Microsoft Edge nor an
// Azure Speech key, so the reader reads through the program's local voice
// (flite). A selection in a Tk window (off the accessibility bus, given by
// PRIMARY) and a line of another Qt application are read when the reader's
// key (Super+Alt+R) is pressed; the voice is heard on the sound server's
// monitor, the spoken word is marked on screen where the accessibility
// service places it and the mark moves on with flite's word times; the key
// again stops it.

#include "DesktopSession.h"
#include "ReadAloudDesktop.h"
#include "SinkMonitor.h"

#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"

#include "Lectorine/engine/AzureSpeech.h"
#include "Lectorine/engine/ReaderSettings.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

const QString kPassage = QStringLiteral(
    "The local voice reads this passage aloud on a desktop without any of the Microsoft voices and "
    "the mark follows every word it says from the first one to the last one here");

bool localVoiceDesktopReady()
{
    return desktop::haveDesktop() && qEnvironmentVariable("VANTORIX_DESKTOP_MIC") == QLatin1String("1")
        && !QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty();
}

enum Need { kFlite = 1, kTk = 2, kChromium = 4 };

// What a test needs beyond the desktop with its sound sink and this
// desktop lacks, as the skip says it; nullptr when all is there.
const char *lacking(int needs)
{
    if (!localVoiceDesktopReady())
        return "needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a sound sink, parec)";
    if ((needs & kChromium) && !QFileInfo(QStringLiteral("/usr/bin/chromium")).isExecutable())
        return "needs Debian's chromium (scripts/setup)";
    if ((needs & kFlite) && QStandardPaths::findExecutable(QStringLiteral("flite")).isEmpty())
        return "needs flite, the local voice (sudo apt install flite)";
    if ((needs & kTk) && !readaloud::haveTk())
        return "needs Python's Tk module (python3-tk)";
    return nullptr;
}

// The program with the reader on, no cloud key and no speech browser.
bool startWithoutMicrosoftVoices(desktop::App &app)
{
    return readaloud::startWithReaderOn(app, QString());
}

// The desktop's accessibility switch (org.a11y.Status on the bus
// launcher): set, and read; false when the launcher does not answer.
bool setAccessibilitySwitch(bool on)
{
    QDBusMessage set = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Set"));
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(on));
    return QDBusConnection::sessionBus().call(set, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

bool accessibilitySwitchIsOn()
{
    QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    const QDBusMessage answer = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
    return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()
        && answer.arguments().first().value<QDBusVariant>().variant().toBool();
}

// Pixels of the accent's blue in the area of a screenshot.
int bluePixels(const QImage &screen, const QRect &area)
{
    int count = 0;
    const QImage part = screen.copy(area).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x) {
            const QColor c = part.pixelColor(x, y);
            count += c.blue() - c.red() >= 80 && c.blue() - c.green() >= 40;
        }
    return count;
}

} // namespace

class ReadAloudLocalVoiceOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A Tk window's selection (PRIMARY: Tk is not on the accessibility bus)
    // is read by flite: silence before, speech after the key, none after
    // the key again.
    void aTkSelectionIsReadByTheLocalVoice()
    {
        if (const char *missing = lacking(kFlite | kTk))
            QSKIP(missing);
        QTemporaryDir dir;
        desktop::App app;
        QVERIFY2(startWithoutMicrosoftVoices(app), qPrintable(app.log().right(3000)));
        const auto stop = qScopeGuard([&app] { app.stop(); });

        testsupport::FieldHelperProcess tk;
        QVERIFY2(readaloud::startTkText(tk), qPrintable(desktop::describeActiveWindow()));
        QCOMPARE(tk.command("select " + QUrl::toPercentEncoding(kPassage)), QByteArray("ok"));

        desktop::SinkMonitor sink;
        QVERIFY(sink.start(dir.filePath(QStringLiteral("heard.raw"))));
        QVERIFY(sink.waitFor(sink.position() + desktop::SinkMonitor::kRate / 2, 5000));
        QCOMPARE_LE(sink.peak(0, sink.position()), desktop::SinkMonitor::kQuiet);

        xtest::Keyboard keys;
        const qsizetype pressed = sink.position();
        readaloud::pressReaderKey(keys);
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] reading 33 words with the local voice"), 20000),
                 qPrintable(app.log().right(3000)));
        QVERIFY2(sink.waitForSpeech(pressed, 20000), qPrintable(app.log().right(3000)));
        // flite's word times move the spoken word on.
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] word 4"), 15000),
                 qPrintable(app.log().right(3000)));
        QVERIFY(!app.log().contains(QStringLiteral("Microsoft's voices need")));

        readaloud::pressReaderKey(keys);
        QVERIFY(app.waitForLog(QStringLiteral("[ScreenReaderCenter] bar hidden")));
        const qsizetype stopped = sink.position();
        QVERIFY(sink.waitFor(stopped + 3 * desktop::SinkMonitor::kRate, 10000));
        const int after = sink.peak(stopped + desktop::SinkMonitor::kRate / 2, sink.position());
        QVERIFY2(after <= desktop::SinkMonitor::kQuiet,
                 qPrintable(QStringLiteral("the output still plays after the key (peak %1)").arg(after)));
    }

    // Another application's line, on the accessibility bus: the mark lies
    // over the spoken word (±2 px of where the service puts it), is drawn
    // on screen in the accent's blue, and moves to later words.
    void theLocalVoiceMarksTheSpokenWord()
    {
        if (const char *missing = lacking(kFlite))
            QSKIP(missing);
        QTemporaryDir dir;
        desktop::App app;
        QVERIFY2(startWithoutMicrosoftVoices(app), qPrintable(app.log().right(3000)));
        const auto stop = qScopeGuard([&app] { app.stop(); });
        LinuxAccessibility accessibility;
        QVERIFY(accessibility.waitForProbe(10000));

        testsupport::FieldHelperProcess helper;
        QVERIFY(readaloud::showLineInHelper(helper, kPassage));
        const std::optional<FocusedElement> field = QCoro::waitFor(accessibility.focusedElement(helper.pid(), 2000));
        QVERIFY(field && field->element);
        const QList<QRectF> boxes = readaloud::wordBoxes(accessibility, field->element, kPassage);

        desktop::SinkMonitor sink;
        QVERIFY(sink.start(dir.filePath(QStringLiteral("heard.raw"))));
        xtest::Keyboard keys;
        const qsizetype pressed = sink.position();
        readaloud::pressReaderKey(keys);
        QVERIFY2(app.waitForLog(QStringLiteral("with the local voice"), 20000), qPrintable(app.log().right(3000)));
        QVERIFY2(sink.waitForSpeech(pressed, 20000), qPrintable(app.log().right(3000)));
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] mark on word 1 at"), 15000),
                 qPrintable(app.log().right(3000)));
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] mark on word 4 at"), 15000),
                 qPrintable(app.log().right(3000)));
        const QMap<int, QRectF> marks = readaloud::loggedMarks(app.log());
        QVERIFY2(readaloud::near(marks.value(1), boxes.at(1), 2), qPrintable(app.log().right(3000)));
        QVERIFY2(readaloud::near(marks.value(4), boxes.at(4), 2), qPrintable(app.log().right(3000)));

        // On screen: the mark's window, drawn in blue, over two words in turn.
        QList<QRect> places;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QStringList shown = desktop::visibleWindowsNamed(QStringLiteral("Word highlight"));
                         if (shown.isEmpty())
                             return false;
                         const QRect window = desktop::windowGeometry(shown.first());
                         const QImage screen = desktop::screenshot();
                         if (bluePixels(screen, window) < 20)
                             return false;
                         if (places.isEmpty() || places.last() != window) {
                             places.append(window);
                             // Kept for a look where asked.
                             if (places.size() == 2 && qEnvironmentVariableIsSet("VANTORIX_SHOT_DIR"))
                                 screen.save(qEnvironmentVariable("VANTORIX_SHOT_DIR")
                                             + QStringLiteral("/local-voice-mark.png"));
                         }
                         return places.size() >= 2;
                     },
                     15000),
                 qPrintable(QStringLiteral("the mark showed at %1 places").arg(places.size())));
        QVERIFY(places.at(1).left() > places.at(0).left() || places.at(1).top() > places.at(0).top());

        readaloud::pressReaderKey(keys);
        QVERIFY(app.waitForLog(QStringLiteral("[ScreenReaderCenter] bar hidden")));
        QTRY_VERIFY_WITH_TIMEOUT(desktop::visibleWindowsNamed(QStringLiteral("Word highlight")).isEmpty(), 10000);
    }

    // Lines selected in a GTK 3 text view (read-only, and editable as an
    // editor's): read through the local voice and heard, the mark over the
    // spoken words, the selection released.
    void aGtkTextViewIsReadAndMarked_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::newRow("read-only") << false;
        QTest::newRow("editable") << true;
    }
    void aGtkTextViewIsReadAndMarked()
    {
        QFETCH(bool, editable);
        if (const char *missing = lacking(kFlite))
            QSKIP(missing);
        QTemporaryDir dir;
        desktop::App app;
        QVERIFY2(startWithoutMicrosoftVoices(app), qPrintable(app.log().right(3000)));
        const auto stop = qScopeGuard([&app] { app.stop(); });
        testsupport::FieldHelperProcess gtk;
        QStringList arguments{qEnvironmentVariable("VANTORIX_SOURCE_DIR")
                              + QStringLiteral("/tests/Vantorix/shell/desktop/gtk_text.py")};
        if (editable)
            arguments << QStringLiteral("--editable");
        QVERIFY(gtk.startProgram(QStringLiteral("/usr/bin/python3"), arguments));
        QCOMPARE(gtk.command("select 2 3"), QByteArray("ok"));
        QVERIFY2(
            QTest::qWaitFor([&] { return desktop::describeActiveWindow().contains(QLatin1String("GTK text")); }, 20000),
            qPrintable(desktop::describeActiveWindow()));
        desktop::SinkMonitor sink;
        QVERIFY(sink.start(dir.filePath(QStringLiteral("heard.raw"))));
        const qsizetype pressed = sink.position();
        xtest::Keyboard keys;
        readaloud::pressReaderKey(keys);
        QVERIFY2(app.waitForLog(QStringLiteral("with the local voice"), 20000), qPrintable(app.log().right(3000)));
        QVERIFY2(sink.waitForSpeech(pressed, 20000), qPrintable(app.log().right(3000)));
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] mark on word 2 at"), 15000),
                 qPrintable(app.log().right(3000)));
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] Selection dropped"), 10000),
                 qPrintable(app.log().right(3000)));
        QStringList shown;
        QVERIFY(QTest::qWaitFor(
            [&] { return !(shown = desktop::visibleWindowsNamed(QStringLiteral("Word highlight"))).isEmpty(); }, 5000));
        const QRect window = desktop::windowGeometry(shown.first());
        QVERIFY(bluePixels(desktop::screenshot(), window) >= 20);
        readaloud::pressReaderKey(keys);
        QVERIFY(app.waitForLog(QStringLiteral("[ScreenReaderCenter] bar hidden")));
    }

    // A paragraph of a web page in Debian's chromium selected with the
    // mouse (a triple-click): the page's document reports only its child's
    // placeholder as the selection; the reader offers "Read aloud" beside the
    // pointer, the key reads the paragraph's words through the local voice
    // and marks them where chromium shows them.
    void aMouseSelectionInChromiumIsRead()
    {
        if (const char *missing = lacking(kChromium | kFlite))
            QSKIP(missing);
        QTemporaryDir folder;
        QFile page(folder.filePath(QStringLiteral("page.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(QStringLiteral(R"(<!doctype html><html><head><meta charset="utf-8"><title>A page</title>
<style>body { font: 22px sans-serif; margin: 40px; width: 760px }</style></head><body>
<h1>A page to read</h1><p id="passage">%1</p><p>Another paragraph that is not selected.</p>
</body></html>)")
                       .arg(kPassage)
                       .toUtf8());
        page.close();

        desktop::App app;
        QVERIFY2(startWithoutMicrosoftVoices(app), qPrintable(app.log().right(3000)));
        const auto stop = qScopeGuard([&app] { app.stop(); });
        LinuxAccessibility accessibility;
        QVERIFY(accessibility.waitForProbe(10000));

        readaloud::Chromium browser;
        QVERIFY(browser.start(page.fileName()));
        QList<QRect> where;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         where.clear();
                         return desktop::textShown(accessibility, browser.processId(), kPassage, &where)
                             && !where.isEmpty();
                     },
                     60000),
                 qPrintable(desktop::describeActiveWindow()));
        const QPoint at = where.first().topLeft() + QPoint(40, 12);
        readaloud::tripleClick(at);
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] Read aloud offered at"), 10000),
                 qPrintable(app.log().right(3000)));

        desktop::SinkMonitor sink;
        QVERIFY(sink.start(folder.filePath(QStringLiteral("heard.raw"))));
        const qsizetype pressed = sink.position();
        xtest::Keyboard keys;
        readaloud::pressReaderKey(keys);
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] reading 33 words with the local voice"), 20000),
                 qPrintable(app.log().right(3000)));
        QVERIFY2(sink.waitForSpeech(pressed, 20000), qPrintable(app.log().right(3000)));
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] mark on word 2 at"), 15000),
                 qPrintable(app.log().right(3000)));
        // Within the paragraph's frame.
        const QMap<int, QRectF> marks = readaloud::loggedMarks(app.log());
        QVERIFY2(QRectF(where.first()).adjusted(-2, -2, 2, 2).contains(marks.value(2)),
                 qPrintable(app.log().right(3000)));
        readaloud::pressReaderKey(keys);
        QVERIFY(app.waitForLog(QStringLiteral("[ScreenReaderCenter] bar hidden")));
    }

    // Text selected in one window owns PRIMARY; with another application
    // in front, where nothing is selected, the key reads nothing of it.
    void anotherWindowsPrimaryIsNotRead()
    {
        if (const char *missing = lacking(kTk))
            QSKIP(missing);
        desktop::App app;
        QVERIFY2(startWithoutMicrosoftVoices(app), qPrintable(app.log().right(3000)));
        const auto stop = qScopeGuard([&app] { app.stop(); });

        testsupport::FieldHelperProcess tk;
        QVERIFY2(readaloud::startTkText(tk), qPrintable(desktop::describeActiveWindow()));
        QCOMPARE(tk.command("select " + QUrl::toPercentEncoding(kPassage)), QByteArray("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(
            desktop::run(QStringLiteral("xclip"),
                         {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("primary")}),
            kPassage, 5000);

        testsupport::FieldHelperProcess helper;
        QVERIFY(readaloud::showLineInHelper(helper, QStringLiteral("nothing selected here"), false));
        QVERIFY2(QTest::qWaitFor(
                     [&] { return desktop::describeActiveWindow().contains(QLatin1String("Field helper")); }, 10000),
                 qPrintable(desktop::describeActiveWindow()));

        xtest::Keyboard keys;
        readaloud::pressReaderKey(keys);
        QVERIFY2(
            app.waitForLog(QStringLiteral("[ScreenReaderCenter] notice: Select some text, then try again."), 20000),
            qPrintable(app.log().right(3000)));
        QVERIFY(app.log().contains(QStringLiteral("the primary selection is not the front application's")));
        QVERIFY(!app.log().contains(QStringLiteral("with the local voice")));
    }

    // A page with an article in Debian's chromium: the offer shows in the
    // page's bottom-right corner with its label, and pressing it reads the
    // article through the local voice.
    void theArticleOfferReadsTheArticle()
    {
        if (const char *missing = lacking(kChromium | kFlite))
            QSKIP(missing);
        QTemporaryDir folder;
        QFile page(folder.filePath(QStringLiteral("article.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        QStringList paragraphs;
        for (int i = 0; i < 4; ++i)
            paragraphs << QStringLiteral("<p>%1</p>").arg(kPassage);
        page.write(QStringLiteral(R"(<!doctype html><html><head><meta charset="utf-8"><title>An article</title>
<style>body { font: 18px sans-serif; margin: 30px }</style></head><body>
<nav>Home · News · About</nav><article><h1>Reading on the desktop</h1>%1</article></body></html>)")
                       .arg(paragraphs.join(QString()))
                       .toUtf8());
        page.close();

        desktop::App app;
        QVERIFY2(startWithoutMicrosoftVoices(app), qPrintable(app.log().right(3000)));
        const auto stop = qScopeGuard([&app] { app.stop(); });
        readaloud::Chromium browser;
        QVERIFY(browser.start(page.fileName(),
                              {QStringLiteral("--window-position=0,0"), QStringLiteral("--window-size=1000,700")}));
        QVERIFY2(app.waitForLog(QStringLiteral("[ArticleReadButtonPanel] offer shown"), 60000),
                 qPrintable(app.log().right(3000)));
        QStringList offers;
        QVERIFY(QTest::qWaitFor(
            [&] { return !(offers = desktop::visibleWindowsNamed(QStringLiteral("^Read article$"))).isEmpty(); },
            10000));
        const QRect offer = desktop::windowGeometry(offers.first());
        const QStringList windows = desktop::visibleWindowsNamed(QStringLiteral("An article"));
        QVERIFY2(!windows.isEmpty(), qPrintable(desktop::describeActiveWindow()));
        const QRect window = desktop::windowGeometry(windows.first());
        // In the page's bottom-right corner (the page reaches the window's
        // right and bottom edges, less a scroll bar).
        const QString where =
            QStringLiteral("offer %1 in window %2").arg(readaloud::describe(offer), readaloud::describe(window));
        QVERIFY2(std::abs(offer.right() - window.right()) <= 40, qPrintable(where));
        QVERIFY2(std::abs(offer.bottom() - window.bottom()) <= 40, qPrintable(where));
        // Its label is drawn: white letters on the accent's blue.
        const QImage screen = desktop::screenshot();
        if (qEnvironmentVariableIsSet("VANTORIX_SHOT_DIR"))
            screen.save(qEnvironmentVariable("VANTORIX_SHOT_DIR") + QStringLiteral("/article-offer.png"));
        QVERIFY2(bluePixels(screen, offer) > offer.width() * offer.height() / 3, qPrintable(where));
        QVERIFY(desktop::pixelsOfColor(screen, offer, Qt::white) > 20);

        desktop::SinkMonitor sink;
        QVERIFY(sink.start(folder.filePath(QStringLiteral("heard.raw"))));
        const qsizetype pressed = sink.position();
        desktop::click(QPoint(offer.left() + offer.width() / 3, offer.center().y()));
        QVERIFY2(app.waitForLog(QStringLiteral("with the local voice"), 20000), qPrintable(app.log().right(3000)));
        QVERIFY2(sink.waitForSpeech(pressed, 20000), qPrintable(app.log().right(3000)));
        xtest::Keyboard keys;
        readaloud::pressReaderKey(keys);
        QVERIFY(app.waitForLog(QStringLiteral("[ScreenReaderCenter] bar hidden")));
    }

    // The desktop's accessibility switched off (org.a11y.Status): Settings ›
    // Read aloud says access is needed (and names the local voice as the
    // voice in use), and the key says where to allow it instead of reading;
    // that request turns the desktop's accessibility on again.
    void theDesktopsAccessibilitySwitchIsHonoured()
    {
        if (const char *missing = lacking(0))
            QSKIP(missing);
        const auto setSwitch = setAccessibilitySwitch;
        if (!setSwitch(false))
            QSKIP("the accessibility bus launcher does not answer here");
        const auto on = qScopeGuard([&] { setSwitch(true); });
        const std::unique_ptr<UserDefaults> written = desktop::programSettings();
        settings::write(*written, readersettings::kAskedAccess, true); // no request at the start
        QVERIFY(written->synchronize());
        desktop::App app;
        QVERIFY2(startWithoutMicrosoftVoices(app), qPrintable(app.log().right(3000)));
        const auto stop = qScopeGuard([&app] { app.stop(); });
        LinuxAccessibility accessibility;
        QVERIFY(accessibility.waitForProbe(10000));
        QVERIFY2(readaloud::openReadAloudPane(app, accessibility), qPrintable(app.log().right(3000)));
        QVERIFY2(desktop::waitForText(accessibility, app.pid(),
                                      QStringLiteral("Needs Accessibility permission to read the selection.")),
                 qPrintable(app.log().right(3000)));
        // The voice in use is named: the local one, as nothing else can read here.
        QVERIFY2(desktop::waitForText(accessibility, app.pid(),
                                      QStringLiteral("Voice in use: Flite kal16 (on this computer). Microsoft Edge is "
                                                     "not installed and no Azure Speech key is saved.")),
                 qPrintable(app.log().right(3000)));

        testsupport::FieldHelperProcess helper;
        QVERIFY(readaloud::showLineInHelper(helper, kPassage));
        xtest::Keyboard keys;
        readaloud::pressReaderKey(keys);
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] notice: Allow Vantorix in Settings › "
                                               "Accessibility, then try again."),
                                10000),
                 qPrintable(app.log().right(3000)));
        QVERIFY(!app.log().contains(QStringLiteral("with the local voice")));
        // Asking turned the desktop's accessibility on: the reader answers again.
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] accessibility answers"), 10000),
                 qPrintable(app.log().right(3000)));
    }

    // The desktop's accessibility turned off again after the reader's key
    // had it turned on: Settings › Read aloud says access is needed, and its
    // "Open Settings" turns the switch on once more (the reader answers).
    void openSettingsTurnsTheDesktopsAccessibilityOnAgain()
    {
        if (const char *missing = lacking(0))
            QSKIP(missing);
        if (!setAccessibilitySwitch(false))
            QSKIP("the accessibility bus launcher does not answer here");
        const auto on = qScopeGuard([] { setAccessibilitySwitch(true); });
        const std::unique_ptr<UserDefaults> written = desktop::programSettings();
        settings::write(*written, readersettings::kAskedAccess, true); // no request at the start
        QVERIFY(written->synchronize());
        desktop::App app;
        QVERIFY2(startWithoutMicrosoftVoices(app), qPrintable(app.log().right(3000)));
        const auto stop = qScopeGuard([&app] { app.stop(); });
        // The key asks once: the switch goes on. (The helper's window goes
        // then, so that the settings come to the front.)
        {
            testsupport::FieldHelperProcess helper;
            QVERIFY(readaloud::showLineInHelper(helper, kPassage));
            xtest::Keyboard keys;
            readaloud::pressReaderKey(keys);
            QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] accessibility answers"), 10000),
                     qPrintable(app.log().right(3000)));
            QVERIFY(accessibilitySwitchIsOn());
        }
        // Off again, as from the desktop's own settings.
        QVERIFY(setAccessibilitySwitch(false));
        const qsizetype before = app.log().size();
        LinuxAccessibility accessibility;
        QVERIFY(accessibility.waitForProbe(10000));
        QVERIFY2(readaloud::openReadAloudPane(app, accessibility), qPrintable(app.log().right(3000)));
        // The window comes up over the desktop the key left: a click that
        // only brought it forward is given again until the pane shows.
        const QString needed = QStringLiteral("Needs Accessibility permission to read the selection.");
        int looks = 0;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         if (desktop::textShown(accessibility, app.pid(), needed))
                             return true;
                         if (++looks % 20 == 0)
                             if (const auto pane = desktop::controlNamed(accessibility, app.pid(),
                                                                         QStringLiteral("Read aloud")))
                                 desktop::click(pane->center());
                         return false;
                     },
                     20000),
                 qPrintable(app.log().right(3000)));
        // The row is at the foot of the pane: the wheel over the pane (right
        // of its cards, where no list or slider takes the wheel) brings it
        // into the window.
        std::optional<QRect> button;
        const QStringList desktopWindow = desktop::visibleWindowsNamed(QStringLiteral("^Vantorix$"));
        QVERIFY(!desktopWindow.isEmpty());
        const QRect window = desktop::windowGeometry(desktopWindow.first());
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         button = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Open Settings"));
                         if (button && window.contains(*button))
                             return true;
                         if (++looks % 20 == 0)
                             desktop::run(QStringLiteral("xdotool"),
                                          {QStringLiteral("mousemove"), QString::number(window.right() - 70),
                                           QString::number(window.center().y()), QStringLiteral("click"),
                                           QStringLiteral("--repeat"), QStringLiteral("5"), QStringLiteral("5")});
                         return false;
                     },
                     20000),
                 qPrintable(QStringLiteral("the button at %1 in the window at %2")
                                .arg(button ? readaloud::describe(*button) : QStringLiteral("none"),
                                     readaloud::describe(window))));
        desktop::click(button->center());
        QVERIFY2(QTest::qWaitFor(accessibilitySwitchIsOn, 10000), qPrintable(app.log().mid(before).right(3000)));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return app.log().mid(before).contains(
                             QStringLiteral("[ScreenReaderCenter] accessibility answers"));
                     },
                     10000),
                 qPrintable(app.log().mid(before).right(3000)));
    }

    // The reader bar at the bottom of the screen stands clear of the
    // program's floating bar there.
    void theBarAtTheBottomKeepsClearOfTheFloatingBar()
    {
        if (const char *missing = lacking(0))
            QSKIP(missing);
        const std::unique_ptr<UserDefaults> written = desktop::programSettings();
        settings::write(*written, readersettings::kBarAtTop, false);
        QVERIFY(written->synchronize());
        const auto top = qScopeGuard([] {
            const std::unique_ptr<UserDefaults> back = desktop::programSettings();
            settings::remove(*back, readersettings::kBarAtTop);
            back->synchronize();
        });
        desktop::App app;
        QVERIFY2(startWithoutMicrosoftVoices(app), qPrintable(app.log().right(3000)));
        const auto stop = qScopeGuard([&app] { app.stop(); });
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), 30000),
                 qPrintable(app.log().right(3000)));
        QStringList floating;
        QVERIFY(QTest::qWaitFor(
            [&] { return !(floating = desktop::visibleWindowsNamed(QStringLiteral("^Vantorix bar$"))).isEmpty(); },
            10000));
        testsupport::FieldHelperProcess helper;
        QVERIFY(readaloud::showLineInHelper(helper, kPassage));
        xtest::Keyboard keys;
        readaloud::pressReaderKey(keys);
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] bar shown"), 20000),
                 qPrintable(app.log().right(3000)));
        QStringList bars;
        QVERIFY(QTest::qWaitFor(
            [&] { return !(bars = desktop::visibleWindowsNamed(QStringLiteral("^Read aloud$"))).isEmpty(); }, 10000));
        const QRect bar = desktop::windowGeometry(bars.first());
        const QRect below = desktop::windowGeometry(floating.first());
        const QString where =
            QStringLiteral("reader bar %1, floating bar %2").arg(readaloud::describe(bar), readaloud::describe(below));
        QVERIFY2(!bar.intersects(below), qPrintable(where));
        QVERIFY2(bar.bottom() < below.top(), qPrintable(where));
        QVERIFY2(bar.top() > 400, qPrintable(where)); // still at the bottom of the screen
        readaloud::pressReaderKey(keys);
        QVERIFY(app.waitForLog(QStringLiteral("[ScreenReaderCenter] bar hidden")));
    }
};
VANTORIX_TEST(ReadAloudLocalVoiceOnDesktop)
#include "tst_ReadAloudLocalVoiceOnDesktop.moc"
