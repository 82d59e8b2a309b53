// The words the reader counts in, blank texts, and the geometry of the
// highlight: the flip between the two screen spaces, word-sized boxes and the
// scroll that keeps the spoken word in view.

#include "Lectorine/interface/core/ScreenGeometry.h"
#include "Lectorine/interface/core/ScreenWords.h"

#include "support/TestRunner.h"

#include <QTest>

using Ranges = QList<WordRange>;
Q_DECLARE_METATYPE(Ranges)

class ScreenWordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ranges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Ranges>("words");
        QTest::newRow("empty") << QString() << Ranges{};
        QTest::newRow("only white space") << QStringLiteral(" \t\n  \r\n") << Ranges{};
        QTest::newRow("two spaces between") << QStringLiteral("a  b") << Ranges{{0, 1}, {3, 1}};
        QTest::newRow("punctuation stays with the word") << QStringLiteral("(Hello), world.") << Ranges{{0, 8}, {9, 6}};
        // A surrogate pair counts two units of its word.
        QTest::newRow("emoji") << QStringLiteral("hi \U0001F600x") << Ranges{{0, 2}, {3, 3}};
        QTest::newRow("object replacement is a word character")
            << QStringLiteral("a \uFFFC b") << Ranges{{0, 1}, {2, 1}, {4, 1}};
        QTest::newRow("no-break space separates") << QStringLiteral("a\u00A0b") << Ranges{{0, 1}, {2, 1}};
    }
    void ranges()
    {
        QFETCH(QString, text);
        QFETCH(Ranges, words);
        QCOMPARE(screenwords::ranges(text), words);
    }

    void blank_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blank");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("space, line feed, tab") << QStringLiteral(" \n\t") << true;
        QTest::newRow("object replacement") << QStringLiteral("\uFFFC") << false;
        QTest::newRow("a word") << QStringLiteral("  x ") << false;
    }
    void blank()
    {
        QFETCH(QString, text);
        QFETCH(bool, blank);
        QCOMPARE(screenwords::isBlank(text), blank);
    }

    void flipping()
    {
        const QRectF r(10, 100, 50, 20);
        QCOMPARE(screengeometry::flipped(r, 1000), QRectF(10, 880, 50, 20));
        QCOMPARE(screengeometry::flipped(screengeometry::flipped(r, 1000), 1000), r);
        QCOMPARE(screengeometry::flipped(r, 0), QRectF(10, -120, 50, 20));
    }

    void wordSized_data()
    {
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<bool>("word");
        QTest::newRow("a word") << QRectF(0, 0, 60, 18) << true;
        QTest::newRow("1200 wide") << QRectF(0, 0, 1200, 18) << false;
        QTest::newRow("200 high") << QRectF(0, 0, 60, 200) << false;
        QTest::newRow("no width") << QRectF(0, 0, 0, 18) << false;
        QTest::newRow("no height") << QRectF(0, 0, 60, 0) << false;
    }
    void wordSized()
    {
        QFETCH(QRectF, box);
        QFETCH(bool, word);
        QCOMPARE(screengeometry::isWordSized(box), word);
    }

    void scrolling_data()
    {
        QTest::addColumn<double>("wordTop");
        QTest::addColumn<double>("wordHeight");
        QTest::addColumn<double>("delta"); // 0: no scroll
        // View 0…1000: the word is kept between 4 % and 78 %; it goes to 25 %.
        QTest::newRow("inside") << 500.0 << 20.0 << 0.0;
        QTest::newRow("below 78 %") << 790.0 << 20.0 << 540.0;
        QTest::newRow("above 4 %") << 30.0 << 20.0 << -220.0;
        QTest::newRow("7.9 to go") << 257.9 << 600.0 << 0.0;
        QTest::newRow("8 to go") << 258.0 << 600.0 << 8.0;
        QTest::newRow("bottom at 78 %") << 760.0 << 20.0 << 0.0;
        QTest::newRow("bottom past 78 %") << 760.5 << 20.0 << 510.5;
        QTest::newRow("top at 4 %") << 40.0 << 20.0 << 0.0;
        QTest::newRow("top above 4 %") << 39.5 << 20.0 << -210.5;
        QTest::newRow("above the view") << -100.0 << 20.0 << -350.0;
    }
    void scrolling()
    {
        QFETCH(double, wordTop);
        QFETCH(double, wordHeight);
        QFETCH(double, delta);
        const QRectF view(0, 0, 400, 1000);
        const std::optional<double> d = screengeometry::scrollDelta(QRectF(10, wordTop, 40, wordHeight), view);
        if (delta == 0)
            QVERIFY(!d.has_value());
        else
            QCOMPARE(d.value(), delta);
        // A view further down the screen: the same, measured from its top.
        const std::optional<double> lower = screengeometry::scrollDelta(QRectF(10, wordTop + 300, 40, wordHeight),
                                                                        view.translated(0, 300));
        QCOMPARE(lower, d);
    }

    // The wheel turns over the column read so far, 60 wider on each side,
    // within the view; whole steps only, never more than asked.
    void wheelBand_data()
    {
        QTest::addColumn<QRectF>("column");
        QTest::addColumn<QRectF>("band");
        const QRectF word(300, 500, 40, 20);
        QTest::newRow("no column yet: the word") << QRectF() << QRectF(240, 100, 160, 600);
        QTest::newRow("the column and the word") << QRectF(200, 150, 300, 300) << QRectF(140, 100, 420, 600);
        QTest::newRow("cut by the view") << QRectF(110, 150, 760, 300) << QRectF(100, 100, 800, 600);
    }
    void wheelBand()
    {
        QFETCH(QRectF, column);
        QFETCH(QRectF, band);
        QCOMPARE(screengeometry::scrollBand(column, QRectF(300, 500, 40, 20), QRectF(100, 100, 800, 600)), band);
    }
    void wheelSteps_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<int>("steps");
        QTest::newRow("less than a step") << 59.9 << 0;
        QTest::newRow("one step") << 60.0 << 1;
        QTest::newRow("short of three") << 179.0 << 2;
        QTest::newRow("back") << -130.0 << -2;
        QTest::newRow("far: at most 100") << 1e9 << 100;
    }
    void wheelSteps()
    {
        QFETCH(double, distance);
        QFETCH(int, steps);
        QCOMPARE(screengeometry::wheelSteps(distance, 60), steps);
        QCOMPARE(screengeometry::wheelSteps(distance, 0), 0);
    }
};
VANTORIX_TEST(ScreenWordsTest)
#include "tst_ScreenWords.moc"
