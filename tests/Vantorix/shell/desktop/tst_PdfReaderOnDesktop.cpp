// The Reader page in the real program on a private desktop, reached as a user
// reaches it: the sidebar's "Reader" row, "Import PDF" and the file dialog
// (the path typed, Return), then "Read". The PDF is one this test writes with
// Qt's PDF writer, two pages of sentences. The local voice (flite) is heard on
// the sound server's output, the mark in the text pane moves from word to
// word, and "Stop" silences the output while the reading had far to go.

#include "DesktopSession.h"
#include "SinkMonitor.h"

#include "support/TestRunner.h"

#include "desktop/DesktopSettings.h"

#include "platform/UserDefaults.h"
#include "platform/desktop/AccessibleTree.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace {

// Two pages; the second one's text is what the reading would still have to
// say when the test stops it.
const QStringList kPdfPages{
    QStringLiteral("The first page of this document has two sentences.\nIt is read aloud by the local voice."),
    QStringLiteral("The second page follows after a blank line.\nEvery word is marked while it is spoken.\n"
                   "A stopped reading says nothing more of it.")};

constexpr int kMonitorRate = desktop::SinkMonitor::kRate;
constexpr int kHeard = desktop::SinkMonitor::kHeard;
constexpr int kQuiet = desktop::SinkMonitor::kQuiet;

bool clickControl(desktop::App &app, LinuxAccessibility &accessibility, const QString &name)
{
    const std::optional<QRect> control = desktop::controlNamed(accessibility, app.pid(), name);
    if (control)
        desktop::click(control->center());
    return control.has_value();
}

QStringList wordsOf(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

// The frame of the program's text element that reads these words (however
// the PDF's lines and pages are broken), and the text it reads.
std::optional<QRect> textPaneReading(LinuxAccessibility &accessibility, qint64 pid, const QStringList &words,
                                     QString *read)
{
    std::optional<QRect> found;
    desktop::walkProgramTree(accessibility, pid, [&](AccessibleTree &tree, const NodeRef &node) {
        const QString value = tree.text(node, QStringLiteral("AXValue")).value_or(QString());
        if (!value.isEmpty() && wordsOf(value) == words && tree.flag(node, QStringLiteral("AXShowing")).value_or(true))
            if (const std::optional<QRectF> frame = tree.frame(node); frame && !frame->isEmpty()) {
                found = frame->toRect();
                *read = value;
            }
        return found.has_value();
    });
    return found;
}

// Where the page's word mark (a translucent yellow over the pane's base) lies
// within the pane on screen; empty when nothing is marked. The pane's border
// is left out (a focus frame is drawn there).
QRect markShownIn(const QRect &pane)
{
    const QImage screen = desktop::screenshot();
    if (screen.isNull())
        return {};
    const QRect inside = pane.adjusted(4, 4, -20, -4) & screen.rect(); // less the scroll bar
    QRect mark;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = screen.pixelColor(x, y);
            if (c.red() - c.blue() >= 80 && c.green() - c.blue() >= 50)
                mark |= QRect(x, y, 1, 1);
        }
    return mark;
}

bool pdfReaderDesktopReady()
{
    return desktop::haveDesktop() && qEnvironmentVariable("VANTORIX_DESKTOP_MIC") == QLatin1String("1")
        && !QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty()
        && !qEnvironmentVariableIsEmpty("VANTORIX_PDF_FIXTURE");
}

// What the tests need and this desktop lacks, as the skip says it; nullptr
// when all is there.
const char *lacking()
{
    if (!pdfReaderDesktopReady())
        return "needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a sound sink, parec)";
    if (QStandardPaths::findExecutable(QStringLiteral("flite")).isEmpty())
        return "needs flite, the local voice (sudo apt install flite)";
    return nullptr;
}

// The program started with the reader's page switched on (in the settings
// file it reads), its desktop window opened from the tray and the page
// chosen: the page's switch puts it under the sidebar's "More".
bool openTheReaderPage(desktop::App &app, LinuxAccessibility &accessibility)
{
    const std::unique_ptr<UserDefaults> written = desktop::programSettings();
    settings::write(*written, desktopsettings::kShowReader, true);
    return written->synchronize() && app.start()
        && app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), 30000)
        && desktop::openDesktopWindowFromTheTray(app) && accessibility.waitForProbe(10000)
        && clickControl(app, accessibility, QStringLiteral("More"))
        && clickControl(app, accessibility, QStringLiteral("Reader"));
}

// The file dialog "Import PDF", once it shows, given the file: its file name
// field has the focus; the path typed, Return.
bool giveTheImportDialog(const QString &pdf)
{
    QStringList dialogs;
    if (!QTest::qWaitFor(
            [&] { return !(dialogs = desktop::visibleWindowsNamed(QStringLiteral("^Import PDF$"))).isEmpty(); }, 10000))
        return false;
    desktop::run(QStringLiteral("xdotool"),
                 {QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialogs.first()});
    desktop::run(QStringLiteral("xdotool"),
                 {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), pdf});
    desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    return true;
}

} // namespace

class PdfReaderOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aPdfIsReadAloudUntilStopped()
    {
        if (const char *missing = lacking())
            QSKIP(missing);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("two pages.pdf"));
        QCOMPARE(QProcess::execute(qEnvironmentVariable("VANTORIX_PDF_FIXTURE"), QStringList{pdf} + kPdfPages), 0);
        const QStringList words = wordsOf(kPdfPages.join(QLatin1Char(' ')));

        desktop::App app;
        LinuxAccessibility accessibility;
        QVERIFY2(openTheReaderPage(app, accessibility), qPrintable(app.log().right(3000)));
        const auto stop = qScopeGuard([&app] { app.stop(); });
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Reader"), 10000),
                 qPrintable(app.log().right(3000)));
        QVERIFY(desktop::waitForText(accessibility, app.pid(), QStringLiteral("No PDF selected")));

        // The file dialog: its file name field has the focus; the path typed, Return.
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Import PDF")));
        QVERIFY2(giveTheImportDialog(pdf), qPrintable(desktop::describeActiveWindow()));
        QTRY_VERIFY_WITH_TIMEOUT(desktop::visibleWindowsNamed(QStringLiteral("^Import PDF$")).isEmpty(), 10000);

        // The file's name, and its text in the pane beside the document.
        QVERIFY(desktop::waitForText(accessibility, app.pid(), QStringLiteral("two pages.pdf")));
        std::optional<QRect> pane;
        QString shownText;
        QVERIFY2(QTest::qWaitFor(
                     [&] { return (pane = textPaneReading(accessibility, app.pid(), words, &shownText)).has_value(); },
                     10000),
                 qPrintable(app.log().right(3000)));
        // The pages apart by a blank line.
        QVERIFY2(shownText.contains(QStringLiteral("voice.\n\nThe second")), qPrintable(shownText));
        QVERIFY(markShownIn(*pane).isEmpty());

        // Nothing plays before the reading.
        desktop::SinkMonitor sink;
        QVERIFY(sink.start(dir.filePath(QStringLiteral("heard.raw"))));
        const qsizetype listening = sink.position();
        QVERIFY(sink.waitFor(listening + kMonitorRate / 2, 5000));
        QCOMPARE_LE(sink.peak(0, sink.position()), kQuiet);

        QVERIFY(clickControl(app, accessibility, QStringLiteral("Read")));
        const qsizetype readAt = sink.position();
        QVERIFY2(app.waitForLog(QStringLiteral("[PdfReadAloudPage] word 0 marked"), 5000),
                 qPrintable(app.log().right(3000)));
        // The voice is heard (flite's daemon starts at the first reading).
        QVERIFY2(QTest::qWaitFor([&] { return sink.peak(readAt, sink.position()) >= kHeard; }, 30000),
                 qPrintable(app.log().right(3000)));
        // The mark moves on with the spoken words, on screen too.
        QVERIFY2(app.waitForLog(QStringLiteral("[PdfReadAloudPage] word 2 marked"), 15000),
                 qPrintable(app.log().right(3000)));
        QList<QRect> marks;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QRect mark = markShownIn(*pane);
                if (!mark.isEmpty() && (marks.isEmpty() || marks.last() != mark))
                    marks.append(mark);
                return marks.size() >= 2;
            },
            10000));
        for (const QRect &mark : marks) {
            QVERIFY(pane->contains(mark));
            QVERIFY2(mark.height() < 40, "one word is marked, on one line");
        }

        QVERIFY(clickControl(app, accessibility, QStringLiteral("Stop")));
        const qsizetype stoppedAt = sink.position();
        // What the output still held plays out at once; then nothing more
        // of the second page, which would have taken seconds to say, and
        // the mark stays where it was.
        QVERIFY(sink.waitFor(stoppedAt + kMonitorRate / 2, 5000));
        const qsizetype marksAtTheStop = app.log().count(QStringLiteral("[PdfReadAloudPage] word"));
        QVERIFY(sink.waitFor(stoppedAt + 5 * kMonitorRate, 15000));
        const int after = sink.peak(stoppedAt + kMonitorRate / 2, stoppedAt + 5 * kMonitorRate);
        qInfo("the output's peak: %d while reading, %d from 0.5 s to 5 s after Stop", sink.peak(readAt, stoppedAt),
              after);
        QVERIFY2(after <= kQuiet, qPrintable(QStringLiteral("the output still plays after Stop (peak %1)").arg(after)));
        QCOMPARE(app.log().count(QStringLiteral("[PdfReadAloudPage] word")), marksAtTheStop);
        static const QRegularExpression marked(QStringLiteral(R"(\[PdfReadAloudPage\] word (\d+) marked)"));
        int last = -1;
        for (auto it = marked.globalMatch(app.log()); it.hasNext();)
            last = it.next().captured(1).toInt();
        QVERIFY2(last < int(words.size()) / 2, qPrintable(app.log().right(3000)));
        QVERIFY(!app.log().contains(QStringLiteral("screen reader: not available")));
    }

    // The same two pages read to their end: the mark reaches the last word
    // (the text the offsets count in is the text shown), and the program
    // never warns of a position out of range.
    void theMarkReachesTheLastWord()
    {
        if (const char *missing = lacking())
            QSKIP(missing);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("two pages.pdf"));
        QCOMPARE(QProcess::execute(qEnvironmentVariable("VANTORIX_PDF_FIXTURE"), QStringList{pdf} + kPdfPages), 0);
        const QStringList words = wordsOf(kPdfPages.join(QLatin1Char(' ')));
        desktop::App app;
        LinuxAccessibility accessibility;
        QVERIFY2(openTheReaderPage(app, accessibility), qPrintable(app.log().right(3000)));
        const auto stop = qScopeGuard([&app] { app.stop(); });
        // The empty state first.
        QVERIFY(desktop::waitForText(accessibility, app.pid(), QStringLiteral("Import a PDF")));
        QVERIFY(desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Choose PDF")));
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Choose PDF")));
        QVERIFY2(giveTheImportDialog(pdf), qPrintable(desktop::describeActiveWindow()));
        QVERIFY(desktop::waitForText(accessibility, app.pid(), QStringLiteral("2 pages · %1 words").arg(words.size())));
        std::optional<QRect> pane;
        QString shownText;
        QVERIFY(QTest::qWaitFor(
            [&] { return (pane = textPaneReading(accessibility, app.pid(), words, &shownText)).has_value(); }, 10000));
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Read")));
        const QString last = QStringLiteral("[PdfReadAloudPage] word %1 marked").arg(words.size() - 1);
        QVERIFY2(app.waitForLog(last, 60000), qPrintable(app.log().right(3000)));
        // On screen: the mark lies in the pane's last lines.
        const QRect mark = markShownIn(*pane);
        if (qEnvironmentVariableIsSet("VANTORIX_SHOT_DIR"))
            desktop::screenshot().save(qEnvironmentVariable("VANTORIX_SHOT_DIR") + QStringLiteral("/reader-last.png"));
        QVERIFY2(!mark.isEmpty(), qPrintable(app.log().right(2000)));
        QVERIFY(!app.log().contains(QStringLiteral("out of range")));
        // The reading ended: the button reads "Read" again.
        QVERIFY(QTest::qWaitFor(
            [&] { return desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Read")).has_value(); },
            15000));
    }
};
VANTORIX_TEST(PdfReaderOnDesktop)
#include "tst_PdfReaderOnDesktop.moc"
