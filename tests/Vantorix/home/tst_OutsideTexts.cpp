// Text from the service as the history rows and tooltips show it: a tooltip
// shows its text as written (no tag read, no image it names opened, spaces and
// line breaks kept), a window title keeps a written "[*]", and a transcript of
// megabytes is bounded before anything lays it out: a closed row's lines, an
// open row's whole text and the row's accessible name.

#include "FakeHomeClient.h"
#include "support/TestRunner.h"

#include "foundation/OutsideText.h"
#include "home/CoachCardModel.h"
#include "home/views/CoachCard.h"
#include "home/TranscriptionHistoryItem.h"
#include "home/views/HistoryRow.h"
#include "settings/AppIconLookup.h"

#include "platform/Clock.h"
#include "platform/memory/MemorySystemControl.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QToolTip>
#include <QTest>
#include <QTextDocument>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// A document that records the resources (images) its text asks for instead
// of opening them.
class ResourceRecorder : public QTextDocument {
public:
    QStringList asked;

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        Q_UNUSED(type);
        asked << name.toString();
        return {};
    }
};

// What a tooltip label shows of tip, read as Qt's tooltip reads it (as markup
// when it looks like markup), laid out; the resources it asked for in asked.
QString shownToolTip(const QString &tip, QStringList *asked)
{
    ResourceRecorder document;
    if (Qt::mightBeRichText(tip))
        document.setHtml(tip);
    else
        document.setPlainText(tip);
    document.setTextWidth(400);
    document.documentLayout()->documentSize(); // images are asked for as the text is laid out
    *asked = document.asked;
    return document.toPlainText();
}

// The window of the tooltip Qt shows, if any.
QWidget *shownToolTipWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            return w;
    return nullptr;
}

struct RowRig {
    MemorySystemControl system;
    AppIconLookup icons{system};

    TranscriptionHistoryItem item(const QString &text, const std::optional<QString> &app = std::nullopt)
    {
        TranscriptionHistoryItem item;
        item.id = QStringLiteral("t1");
        item.text = text;
        item.timestamp = QDateTime(QDate(2026, 3, 7), QTime(10, 0));
        item.wordCount = 3;
        item.app = app;
        return item;
    }
    std::unique_ptr<HistoryRow> row(const TranscriptionHistoryItem &item, bool open = false)
    {
        HistoryRow::Inputs in;
        in.item = item;
        in.isOpen = open;
        in.onToggle = [] {};
        in.onCopy = [] {};
        in.icons = &icons;
        return std::make_unique<HistoryRow>(std::move(in));
    }
};

} // namespace

class OutsideTextsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toolTipsShowTheirTextAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("an image") << QStringLiteral("3 words \u00B7 <img src=\"/tmp/vantorix-test/fifo\">");
        QTest::newRow("an image first") << QStringLiteral("<img src=\"/dev/zero\" width=9>");
        QTest::newRow("a tag and an entity") << QStringLiteral("<b>bold</b> &amp; a &lt; b");
        QTest::newRow("an entity alone") << QStringLiteral("a &lt; b");
        QTest::newRow("markup on the second line") << QStringLiteral("first\n<img src=\"/dev/zero\">");
        QTest::newRow("spaces and breaks kept") << QStringLiteral("<i>x</i>  two  spaces\nand a break");
        QTest::newRow("plain") << QStringLiteral("Copy");
    }
    void toolTipsShowTheirTextAsWritten()
    {
        QFETCH(QString, text);
        QStringList asked;
        QCOMPARE(shownToolTip(outsidetext::toolTip(text), &asked), text);
        QVERIFY2(asked.isEmpty(), qPrintable(asked.join(QLatin1Char(' '))));
    }

    void boundedTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("most");
        QTest::addColumn<QString>("bounded");
        QTest::newRow("short enough") << QStringLiteral("abc") << 3 << QStringLiteral("abc");
        QTest::newRow("cut with an ellipsis") << QStringLiteral("abcdef") << 4 << QStringLiteral("abc\u2026");
        QTest::newRow("a pair of units kept whole")
            << QStringLiteral("ab\U0001F600cd") << 4 << QStringLiteral("ab\u2026");
        QTest::newRow("no room") << QStringLiteral("abc") << 0 << QString();
    }
    void boundedTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, most);
        QFETCH(QString, bounded);
        QCOMPARE(outsidetext::bounded(text, most), bounded);
    }

    void aHugeToolTipIsBounded()
    {
        const QString huge = QStringLiteral("<b>") + QString(5'000'000, QLatin1Char('x'));
        QStringList asked;
        // Shown as written, but for the places to break its unbroken run.
        const QString shown = shownToolTip(outsidetext::toolTip(huge), &asked);
        QCOMPARE(QString(shown).remove(QChar(0x200B)), outsidetext::bounded(huge, outsidetext::kBlockCharacters));
        QVERIFY(outsidetext::toolTip(QString()).isEmpty());
    }

    // A tooltip of 2,000 characters in many lines (or in long ones) is cut
    // to so many lines, ending in "…", and the tooltip Qt shows for it is no
    // taller than its screen.
    void aManyLineToolTipIsBoundedInLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a thousand short lines") << QStringLiteral("a\n").repeated(1000);
        QTest::newRow("markup on every line") << QStringLiteral("<b>\n").repeated(500);
        QTest::newRow("long lines") << (QString(150, QLatin1Char('w')) + QLatin1Char('\n')).repeated(13);
        QTest::newRow("one unbroken line") << QString(5000, QLatin1Char('w'));
    }
    void aManyLineToolTipIsBoundedInLines()
    {
        QFETCH(QString, text);
        QStringList asked;
        const QString shown = shownToolTip(outsidetext::toolTip(text), &asked);
        QVERIFY2(shown.endsWith(QStringLiteral("\u2026")), qPrintable(shown.right(20)));
        int lines = 0;
        for (const QString &line : QString(shown).remove(QChar(0x200B)).split(QLatin1Char('\n')))
            lines += int(std::max<qsizetype>(
                1, (line.size() + outsidetext::kToolTipLineCharacters - 1) / outsidetext::kToolTipLineCharacters));
        QVERIFY2(lines <= outsidetext::kToolTipLines, qPrintable(QString::number(lines)));
        QVERIFY(text.startsWith(QString(shown).remove(QChar(0x200B)).chopped(1)));

        QWidget anchor;
        anchor.resize(100, 30);
        anchor.show();
        QToolTip::showText(anchor.mapToGlobal(QPoint(10, 10)), outsidetext::toolTip(text), &anchor);
        QWidget *tip = nullptr;
        QTRY_VERIFY((tip = shownToolTipWindow()) && tip->isVisible());
        const QRect screen = tip->screen()->geometry();
        QVERIFY2(tip->height() <= screen.height() && tip->width() <= screen.width(),
                 qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                .arg(tip->width())
                                .arg(tip->height())
                                .arg(screen.width())
                                .arg(screen.height())));
        QToolTip::hideText();
    }

    // Text for a wrapping label gets a place to break in every long unbroken
    // run (never inside a pair of units or before a mark), and a label that
    // wraps it asks for no more width than a run's.
    void wrappableTextBreaksLongRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wrappable");
        const QChar zw(0x200B);
        const QString run(outsidetext::kUnbrokenRunCharacters, QLatin1Char('x'));
        QTest::newRow("short words stay") << QStringLiteral("a few short words") << QStringLiteral("a few short words");
        QTest::newRow("a run exactly as long stays") << run << run;
        QTest::newRow("a longer run breaks") << run + run + QLatin1Char('y') << run + zw + run + zw + QLatin1Char('y');
        QTest::newRow("white space starts a run afresh") << run.left(10) + QLatin1Char(' ') + run
                + QLatin1Char('y') << run.left(10) + QLatin1Char(' ') + run + zw + QLatin1Char('y');
        QTest::newRow("a pair of units stays whole")
            << run.chopped(1) + QStringLiteral("\U0001F600z")
            << run.chopped(1) + QStringLiteral("\U0001F600") + zw + QLatin1Char('z');
        QTest::newRow("a mark stays with its letter")
            << run + QStringLiteral("\u0301z") << run + QStringLiteral("\u0301") + zw + QLatin1Char('z');
    }
    void wrappableTextBreaksLongRuns()
    {
        QFETCH(QString, text);
        QFETCH(QString, wrappable);
        QCOMPARE(outsidetext::wrappable(text), wrappable);
    }
    void aWrappingLabelOfAnUnbrokenRunStaysNarrow()
    {
        QLabel label;
        label.setTextFormat(Qt::PlainText);
        label.setWordWrap(true);
        label.setText(outsidetext::wrappable(QString(100'000, QLatin1Char('W'))));
        const int run = label.fontMetrics().horizontalAdvance(
            QString(outsidetext::kUnbrokenRunCharacters, QLatin1Char('W')));
        QVERIFY2(label.minimumSizeHint().width() <= run + 10,
                 qPrintable(QString::number(label.minimumSizeHint().width())));
        QCOMPARE(label.text().remove(QChar(0x200B)),
                 outsidetext::bounded(QString(100'000, QLatin1Char('W')), outsidetext::kBlockCharacters));
    }

    void windowTitlesKeepTheirText()
    {
        QWidget window;
        window.winId(); // the title goes to the window system from here on
        const QString title = QStringLiteral("Notes [*] draft\nsecond line");
        window.setWindowTitle(outsidetext::windowTitle(title));
        QCOMPARE(window.windowHandle()->title(), QStringLiteral("Notes [*] draft second line"));
        window.setWindowTitle(outsidetext::windowTitle(QString(100'000, QLatin1Char('x'))));
        QCOMPARE(window.windowHandle()->title().size(), outsidetext::kLineCharacters);
    }

    // The service's application name in a row's facts is shown as written:
    // an image it names is never opened.
    void aRowShowsItsApplicationAsWritten()
    {
        RowRig rig;
        const QString app = QStringLiteral("<img src=\"/tmp/vantorix-test/fifo\">");
        const TranscriptionHistoryItem item = rig.item(QStringLiteral("hello there"), app);
        auto closed = rig.row(item);
        QStringList asked;
        QCOMPARE(shownToolTip(closed->toolTip(), &asked), item.metaLine());
        QVERIFY2(asked.isEmpty(), qPrintable(asked.join(QLatin1Char(' '))));
        QVERIFY(item.metaLine().contains(app));

        auto open = rig.row(item, true);
        bool factsShown = false;
        for (const QLabel *label : open->findChildren<QLabel *>()) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            factsShown = factsShown || label->text() == item.metaLine();
        }
        QVERIFY(factsShown);
    }

    // A transcript of 5 MB: the closed row lays out two lines of a bounded
    // text, the open row a bounded whole, and the accessible name is bounded.
    void aHugeTranscriptIsBoundedBeforeLayout_data()
    {
        QTest::addColumn<QChar>("separator");
        QTest::newRow("words") << QChar(QLatin1Char(' '));
        QTest::newRow("one long word") << QChar(QLatin1Char('x'));
    }
    void aHugeTranscriptIsBoundedBeforeLayout()
    {
        QFETCH(QChar, separator);
        RowRig rig;
        QString text;
        text.reserve(5'000'000);
        while (text.size() < 5'000'000)
            text += QStringLiteral("word") + separator;
        const TranscriptionHistoryItem item = rig.item(text);

        // Open: the whole text, bounded.
        auto open = rig.row(item, true);
        QVERIFY(open->transcriptLabel()->text().size() <= outsidetext::kWholeTextCharacters);
        QVERIFY(open->transcriptLabel()->text().endsWith(QChar(0x2026)));
        QVERIFY(text.startsWith(open->transcriptLabel()->text().chopped(1)));
        QVERIFY(open->accessibleName().size() <= outsidetext::kBlockCharacters);

        // Closed: two lines of the label's width, cut from a bounded text.
        auto closed = rig.row(item);
        QVERIFY(closed->transcriptLabel()->text().size() <= outsidetext::kBlockCharacters);
        QVERIFY(closed->accessibleName().size() <= outsidetext::kBlockCharacters);
        QVERIFY(closed->accessibleName().startsWith(QStringLiteral("word")));
        closed->resize(480, 80);
        closed->show();
        QVERIFY(QTest::qWaitForWindowExposed(closed.get()));
        QTRY_VERIFY(closed->transcriptLabel()->text().endsWith(QChar(0x2026)));
        const QStringList lines = closed->transcriptLabel()->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        const QFontMetrics metrics(closed->transcriptLabel()->font());
        for (const QString &line : lines)
            QVERIFY(metrics.horizontalAdvance(line) <= closed->transcriptLabel()->width());
    }

    // The coach's tips come from the service: each text a card lays out is
    // bounded, whatever the tip holds.
    void coachTipsAreBoundedBeforeLayout()
    {
        FakeHomeClient client;
        ManualClock clock;
        const QString huge(5'000'000, QLatin1Char('w'));
        client.coach.enabled = true;
        client.coach.source_count = 12;
        client.coach.built_at = QStringLiteral("2026-03-04T10:00:00Z");
        client.coach.tips = {CoachTip{QStringLiteral("prompt"), huge, huge, huge, huge, huge, {}, {}}};
        CoachCardModel model({client, clock, {}, {}});
        CoachCard card(model);
        model.load();
        QTRY_COMPARE(model.content(), CoachCardModel::Content::Tips);
        int tipTexts = 0;
        for (const QLabel *label : card.findChildren<QLabel *>()) {
            QVERIFY2(label->text().size() <= outsidetext::kBlockCharacters, qPrintable(label->text().left(40)));
            tipTexts += label->text().contains(QStringLiteral("www")) ? 1 : 0;
        }
        QVERIFY(tipTexts >= 3); // the title with its app, the detail, what was said
    }
};

VANTORIX_TEST(OutsideTextsTest)
#include "tst_OutsideTexts.moc"
