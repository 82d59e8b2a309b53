// Reading aloud from web pages in Debian's chromium in the real program on a
// private desktop: a paragraph well inside the page's visible part is read
// while the page keeps still, and an article taken through the offer's
// button is marked word by word on the page, from its heading into its
// paragraphs.

#include "DesktopSession.h"
#include "ReadAloudDesktop.h"

#include "support/TestRunner.h"

#include "devservice/speech/SpeechStandIn.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool webReadingDesktopReady()
{
    return desktop::haveDesktop() && qEnvironmentVariable("VANTORIX_DESKTOP_MIC") == QLatin1String("1")
        && QFileInfo(QStringLiteral("/usr/bin/chromium")).isExecutable();
}

// Thirty words, one space apart.
const QString kPassage = QStringLiteral(
    "The reader marks every word it speaks where the words stand in the field anyone "
    "can follow along while the voice keeps going from the first word to the last");

} // namespace

class ReadAloudWebOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A paragraph in the middle of a long page in Debian's chromium,
    // selected with the mouse (the pointer rests over it) and read to its
    // last word: it lies well inside the page's visible part all along, so
    // the page keeps still. The paragraph stands where it stood, the mark
    // follows its words there, and the reader never scrolled.
    void aVisibleWebParagraphIsReadWhileThePageKeepsStill()
    {
        if (!webReadingDesktopReady())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a sound sink) and Debian's chromium");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile page(folder.filePath(QStringLiteral("long.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        const QString filler = QStringLiteral("<p>Other words of the page fill this line and the next so that the "
                                              "page runs on well below the window.</p>");
        page.write(QStringLiteral(R"(<!doctype html><html><head><meta charset="utf-8"><title>Long page</title>
<style>body { font: 22px sans-serif; margin: 40px; width: 760px }</style></head><body>
%1<p>%2</p>%3</body></html>)")
                       .arg(filler.repeated(3), kPassage, filler.repeated(30))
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
        QVERIFY(browser.start(page.fileName(),
                              {QStringLiteral("--window-position=0,0"), QStringLiteral("--window-size=1000,800")}));
        QVERIFY2(desktop::waitForText(accessibility, browser.processId(), kPassage, 60000),
                 qPrintable(desktop::describeActiveWindow()));
        QList<QRect> where;
        QVERIFY(desktop::textShown(accessibility, browser.processId(), kPassage, &where) && !where.isEmpty());
        const QRect before = where.first();
        readaloud::tripleClick(before.center());

        xtest::Keyboard keys;
        readaloud::pressReaderKey(keys);
        const int last = int(kPassage.split(QLatin1Char(' ')).size()) - 1;
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] mark on word %1 at").arg(last), 40000),
                 qPrintable(app.log().right(3000)));
        where.clear();
        QVERIFY(desktop::textShown(accessibility, browser.processId(), kPassage, &where) && !where.isEmpty());
        QVERIFY2(where.first() == before,
                 qPrintable(QStringLiteral("the paragraph was at %1, is at %2")
                                .arg(readaloud::describe(before), readaloud::describe(where.first()))));
        const QMap<int, QRectF> marks = readaloud::loggedMarks(app.log());
        QVERIFY2(QRectF(before).adjusted(-2, -2, 2, 2).contains(marks.value(last)), qPrintable(app.log().right(3000)));
        QVERIFY2(!app.log().contains(QStringLiteral("[ScreenReaderCenter] scrolling the word into view")),
                 qPrintable(app.log().right(3000)));
        readaloud::pressReaderKey(keys);
        QVERIFY(app.waitForLog(QStringLiteral("[ScreenReaderCenter] bar hidden")));
    }

    // An article in Debian's chromium, offered and read with the offer's
    // button: the mark follows the spoken words on the page, from the
    // heading's words into the first paragraph's, where the page shows them.
    void theArticlesSpokenWordIsMarkedOnThePage()
    {
        if (!webReadingDesktopReady())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a sound sink) and Debian's chromium");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile page(folder.filePath(QStringLiteral("article.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        const QString heading = QStringLiteral("Marked words of a spoken article");
        page.write(QStringLiteral(R"(<!doctype html><html><head><meta charset="utf-8"><title>An article</title>
<style>body { font: 20px sans-serif; margin: 30px; width: 800px }</style></head><body>
<nav>Home · News · About</nav><article><h1>%1</h1><p>%2</p><p>%3</p><p>%4</p><p>%5</p></article></body></html>)")
                       .arg(heading, kPassage,
                            QStringLiteral("A second paragraph tells of rivers and hills, of a town by the sea where "
                                           "boats come in each evening and the market opens early on Saturdays."),
                            QStringLiteral("The last one closes the article with a few plain words about the weather, "
                                           "the light in autumn and a long walk home along the quiet harbour road."),
                            QStringLiteral("A note at the end thanks everyone who wrote in with questions, and says "
                                           "that the next issue comes out in the first week of the new month."))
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
        QVERIFY(browser.start(page.fileName(),
                              {QStringLiteral("--window-position=0,0"), QStringLiteral("--window-size=1000,760")}));
        QVERIFY2(app.waitForLog(QStringLiteral("[ArticleReadButtonPanel] offer shown"), 60000),
                 qPrintable(app.log().right(3000)));
        QStringList offers;
        QVERIFY(QTest::qWaitFor(
            [&] { return !(offers = desktop::visibleWindowsNamed(QStringLiteral("^Read article$"))).isEmpty(); },
            10000));
        QList<QRect> headingAt;
        QVERIFY(desktop::textShown(accessibility, browser.processId(), heading, &headingAt) && !headingAt.isEmpty());
        QList<QRect> paragraphAt;
        QVERIFY(desktop::textShown(accessibility, browser.processId(), kPassage, &paragraphAt)
                && !paragraphAt.isEmpty());
        const QRect offer = desktop::windowGeometry(offers.first());
        const qsizetype clicked = app.log().size();
        desktop::click(QPoint(offer.left() + offer.width() / 3, offer.center().y()));

        // The heading's six words, then the first paragraph's.
        const int inParagraph = int(heading.split(QLatin1Char(' ')).size()) + 2;
        const auto following = [&app, clicked] {
            QStringList lines;
            for (const QString &line : app.log().mid(clicked).split(QLatin1Char('\n')))
                if (line.contains(QLatin1String("mark")) || line.contains(QLatin1String("passage"))
                    || line.contains(QLatin1String("article")) || line.contains(QLatin1String("reading")))
                    lines << line;
            return lines.join(QLatin1Char('\n')).left(3000);
        };
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] mark on word %1 at").arg(inParagraph), 40000),
                 qPrintable(following()));
        const QMap<int, QRectF> marks = readaloud::loggedMarks(app.log().mid(clicked));
        QVERIFY2(marks.contains(1) && QRectF(headingAt.first()).adjusted(-2, -2, 2, 2).contains(marks.value(1)),
                 qPrintable(following()));
        // The first paragraph's top line holds its third word.
        QVERIFY2(QRectF(paragraphAt.first()).adjusted(-2, -2, 2, 2).contains(marks.value(inParagraph)),
                 qPrintable(QStringLiteral("mark at %1,%2 for a paragraph at %3")
                                .arg(marks.value(inParagraph).x())
                                .arg(marks.value(inParagraph).y())
                                .arg(readaloud::describe(paragraphAt.first()))));
        xtest::Keyboard keys;
        readaloud::pressReaderKey(keys);
        QVERIFY(app.waitForLog(QStringLiteral("[ScreenReaderCenter] bar hidden")));
    }
};

VANTORIX_TEST(ReadAloudWebOnDesktop)
#include "tst_ReadAloudWebOnDesktop.moc"
