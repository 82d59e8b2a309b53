// The passage's offsets against its source (line feeds added between
// paragraphs), finding the passage again in a re-rendered text, the words it
// is searched by, and where the word highlight goes.

#include "Lectorine/interface/ScreenTextAnchor.h"
#include "Lectorine/interface/core/ScreenGeometry.h"
#include "Lectorine/interface/core/ScreenWords.h"
#include "Lectorine/interface/core/TextAnchorOffsets.h"

#include "support/TestRunner.h"

#include <QTest>

using Offsets = QList<int>;
using Landmarks = QStringList;

class TextAnchorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void offsetsAcrossInsertedBreaks_data()
    {
        QTest::addColumn<Offsets>("insertions");
        QTest::addColumn<int>("text");
        QTest::addColumn<int>("source");
        // "A\nB" from the source "AB": the line feed at 1 is not in the source.
        QTest::newRow("before the break") << Offsets{1} << 0 << 0;
        QTest::newRow("the added line feed maps to the unit after it") << Offsets{1} << 1 << 1;
        QTest::newRow("after the break") << Offsets{1} << 2 << 1;
        QTest::newRow("no insertions: the same") << Offsets{} << 7 << 7;
        QTest::newRow("two breaks") << Offsets{3, 8} << 9 << 7;
    }
    void offsetsAcrossInsertedBreaks()
    {
        QFETCH(Offsets, insertions);
        QFETCH(int, text);
        QFETCH(int, source);
        QCOMPARE(textanchor::sourceOffset(text, insertions), source);
        // Back again, unless the offset is an added line feed itself.
        if (!insertions.contains(text))
            QCOMPARE(textanchor::textOffset(source, insertions), text);
    }

    void textOffsetIsTheInverseEverywhere()
    {
        const Offsets insertions{8, 3, 15}; // unsorted, as a caller may hand them
        for (int s = 0; s < 30; ++s)
            QCOMPARE(textanchor::sourceOffset(textanchor::textOffset(s, insertions), insertions), s);
        QCOMPARE(textanchor::textOffset(1, {1}), 2);
        QCOMPARE(textanchor::textOffset(0, {1}), 0);
    }

    void paragraphsAreSeparated_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Offsets>("ends");
        QTest::addColumn<QString>("separated");
        QTest::addColumn<Offsets>("insertions");
        QTest::newRow("two letters") << QStringLiteral("AB") << Offsets{1} << QStringLiteral("A\nB") << Offsets{1};
        QTest::newRow("already apart by a space")
            << QStringLiteral("one. two") << Offsets{4, 5} << QStringLiteral("one. two") << Offsets{};
        QTest::newRow("zero, the end, beyond and repeats add nothing")
            << QStringLiteral("endStart") << Offsets{0, 3, 3, 8, 12} << QStringLiteral("end\nStart") << Offsets{3};
        QTest::newRow("two breaks, unsorted")
            << QStringLiteral("OneTwoThree") << Offsets{6, 3} << QStringLiteral("One\nTwo\nThree") << Offsets{3, 7};
    }
    void paragraphsAreSeparated()
    {
        QFETCH(QString, text);
        QFETCH(Offsets, ends);
        QFETCH(QString, separated);
        QFETCH(Offsets, insertions);
        const textanchor::Separated out = textanchor::separateParagraphs(text, ends);
        QCOMPARE(out.text, separated);
        QCOMPARE(out.insertions, insertions);
    }

    void anAnchorMapsWordsToItsSource()
    {
        // The passage "One\nTwo three" came from "OneTwo three" at 10 of its element.
        ScreenTextAnchor anchor{nullptr, 10, {3}, QStringLiteral("One\nTwo three"), {}};
        anchor.words = screenwords::ranges(anchor.text);
        QCOMPARE(anchor.words.size(), 3);
        QCOMPARE(anchor.sourceRange(anchor.words.at(0)), (TextRange{10, 3}));
        QCOMPARE(anchor.sourceRange(anchor.words.at(1)), (TextRange{13, 3}));
        QCOMPARE(anchor.sourceRange(anchor.words.at(2)), (TextRange{17, 5}));
    }

    void thePassageIsLocatedAgain_data()
    {
        QTest::addColumn<QString>("preceding");
        QTest::addColumn<QString>("following");
        QTest::addColumn<QString>("searched");
        QTest::addColumn<int>("near");
        QTest::addColumn<int>("found"); // -1: none
        const QString passage = QStringLiteral("reading aloud follows every spoken word on the page");
        QTest::newRow("new spacing and line breaks")
            << QStringLiteral("Start. ") << passage
            << QStringLiteral("Start.  reading   aloud\nfollows every\n\nspoken word on the page") << 0 << 8;
        QTest::newRow("two equal places: the nearer one")
            << QString() << passage << passage + QStringLiteral(" | ") + passage << 60 << 54;
        QTest::newRow("equally near: the first")
            << QString() << passage << passage + QStringLiteral(" ") + passage << 26 << 0;
        QTest::newRow("the text before decides")
            << QStringLiteral("second: ") << passage
            << QStringLiteral("first: ") + passage + QStringLiteral(" second: ") + passage << 0 << 67;
        QTest::newRow("a first word alone is not enough")
            << QString() << passage << QStringLiteral("reading is fun and nothing else matches here at all") << 0 << -1;
        QTest::newRow("the page ends early: what is there matches")
            << QString() << passage << QStringLiteral("xx reading aloud") << 0 << 3;
        QTest::newRow("a following text starting with a space is never found")
            << QString() << QStringLiteral(" reading aloud") << passage << 0 << -1;
        QTest::newRow("object replacement characters are ignored")
            << QString() << passage << QStringLiteral("\uFFFCreading aloud \uFFFCfollows every spoken word on the page")
            << 0 << 1;
    }
    void thePassageIsLocatedAgain()
    {
        QFETCH(QString, preceding);
        QFETCH(QString, following);
        QFETCH(QString, searched);
        QFETCH(int, near);
        QFETCH(int, found);
        const std::optional<int> at = textanchor::locate(preceding, following, searched, near);
        QCOMPARE(at.value_or(-1), found);
    }

    void landmarkWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<Landmarks>("cores");
        QTest::newRow("only the sixth word is long")
            << QStringLiteral("a to be or is (cloudy), so") << 0 << Landmarks{QStringLiteral("cloudy")};
        QTest::newRow("short words only: the first three, before first")
            << QStringLiteral("an ox is by me") << 1
            << Landmarks{QStringLiteral("ox"), QStringLiteral("an"), QStringLiteral("is")};
        QTest::newRow("longest first within each group")
            << QStringLiteral("reading along quickly today") << 1
            << Landmarks{QStringLiteral("reading"), QStringLiteral("along"), QStringLiteral("quickly")};
        QTest::newRow("an index outside the words") << QStringLiteral("one two") << 2 << Landmarks{};
    }
    void landmarkWords()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(Landmarks, cores);
        const auto found = textanchor::landmarkWords(index, screenwords::ranges(text), text);
        QStringList got;
        for (const auto &c : found) {
            got.append(c.first);
            QCOMPARE(text.mid(c.second, c.first.size()), c.first);
        }
        QCOMPARE(got, cores);
    }

    void howFarTwoTextsAgree_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<int>("atA");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("atB");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("forward");
        QTest::addColumn<int>("backward");
        QTest::newRow("other spacing, breaks and object characters agree")
            << QStringLiteral("one two three") << 4 << QStringLiteral("one\n\uFFFCtwo  three") << 5 << 160 << 8 << 3;
        QTest::newRow("up to the first difference each way")
            << QStringLiteral("xy two three") << 3 << QStringLiteral("zy two thrEe") << 3 << 160 << 6 << 1;
        QTest::newRow("at most the limit")
            << QStringLiteral("abcdef") << 3 << QStringLiteral("abcdef") << 3 << 2 << 2 << 2;
        QTest::newRow("offset 0 in both: nothing backward")
            << QStringLiteral("same") << 0 << QStringLiteral("same") << 0 << 160 << 4 << 0;
        QTest::newRow("an offset beyond its text")
            << QStringLiteral("ab") << 3 << QStringLiteral("ab") << 0 << 160 << 0 << 0;
    }
    void howFarTwoTextsAgree()
    {
        QFETCH(QString, a);
        QFETCH(int, atA);
        QFETCH(QString, b);
        QFETCH(int, atB);
        QFETCH(int, limit);
        QFETCH(int, forward);
        QFETCH(int, backward);
        QCOMPARE(textanchor::matchExtent(a, atA, b, atB, limit), (textanchor::Extent{forward, backward}));
    }

    void theHighlightSlidesOnlyForwardOnALine_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QRectF>("current");
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<bool>("slides");
        const QRectF here(100, 100, 40, 20);
        QTest::newRow("to the right on the line") << true << here << QRectF(150, 101.9, 30, 16.3) << true;
        QTest::newRow("the next line (centres 2 apart)") << true << here << QRectF(150, 102, 40, 20) << false;
        QTest::newRow("back along the line") << true << here << QRectF(60, 100, 30, 20) << false;
        QTest::newRow("the first show") << false << here << QRectF(150, 100, 40, 20) << false;
    }
    void theHighlightSlidesOnlyForwardOnALine()
    {
        QFETCH(bool, shown);
        QFETCH(QRectF, current);
        QFETCH(QRectF, target);
        QFETCH(bool, slides);
        QCOMPARE(screengeometry::highlightSlides(shown, current, target), slides);
    }

    void theHighlightSurroundsTheWord()
    {
        QCOMPARE(screengeometry::highlightFrame(QRectF(10, 20, 30, 12)), QRectF(7, 18.5, 36, 15));
        // A box of no size gives a highlight of 6 by 3 around it.
        QCOMPARE(screengeometry::highlightFrame(QRectF(50, 50, 0, 0)), QRectF(47, 48.5, 6, 3));
    }

    void theReadAloudButtonSitsBesideThePointer_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("origin");
        // A screen 1000 by 800, a button 120 by 40.
        QTest::newRow("its bottom 2 above the point") << QPointF(500, 400) << QPointF(440, 358);
        QTest::newRow("near the top: its top 6 under the point") << QPointF(500, 30) << QPointF(440, 36);
        QTest::newRow("kept inside the left edge") << QPointF(20, 400) << QPointF(0, 358);
        QTest::newRow("kept inside the right edge") << QPointF(990, 400) << QPointF(880, 358);
    }
    void theReadAloudButtonSitsBesideThePointer()
    {
        QFETCH(QPointF, point);
        QFETCH(QPointF, origin);
        QCOMPARE(screengeometry::selectionButtonOrigin(point, QSizeF(120, 40), QRectF(0, 0, 1000, 800)), origin);
    }

    void aWordShowsInsideItsView_data()
    {
        QTest::addColumn<QRectF>("word");
        QTest::addColumn<QRectF>("view");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<bool>("shows");
        const QRectF view(0, 100, 400, 200);
        QTest::newRow("inside") << QRectF(10, 150, 40, 20) << view << true << true;
        QTest::newRow("centre on the edge grown by 1") << QRectF(10, 291, 40, 20) << view << true << true;
        QTest::newRow("scrolled away below") << QRectF(10, 320, 40, 20) << view << true << false;
        QTest::newRow("a one-line field as high as the word")
            << QRectF(10, 104, 40, 20) << QRectF(0, 100, 400, 24) << true << true;
        QTest::newRow("a view 40 high cutting the word")
            << QRectF(10, 110, 40, 50) << QRectF(0, 100, 400, 40) << false << true;
    }
    void aWordShowsInsideItsView()
    {
        QFETCH(QRectF, word);
        QFETCH(QRectF, view);
        QFETCH(bool, usable);
        QFETCH(bool, shows);
        QCOMPARE(screengeometry::usableView(view, word), usable);
        QCOMPARE(screengeometry::wordShows(word, view), shows);
    }
};
VANTORIX_TEST(TextAnchorTest)
#include "tst_TextAnchor.moc"
