// The recognition fallback's pure parts: the frame's size, the reading order
// of recognised lines with its near-tie rule (a large near-tie input
// included), the grouping into lines, and the outcomes of a recogniser.

#include "screencontext/TextRecognitionFallback.h"

#include "support/TestRunner.h"

#include <QRandomGenerator>
#include <QTest>

namespace {
TextObservation word(double x, double bottom, const QString &text)
{
    return TextObservation{QRectF(x, bottom, 0.05, 0.01), text};
}
} // namespace

class TextRecognitionFallbackTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ocrCaptureSize_data()
    {
        QTest::addColumn<QSize>("display");
        QTest::addColumn<QSize>("frame");
        QTest::newRow("3024×1964") << QSize(3024, 1964) << QSize(1800, 1169);
        QTest::newRow("1512×982 keeps its size") << QSize(1512, 982) << QSize(1512, 982);
        QTest::newRow("5120×2880") << QSize(5120, 2880) << QSize(1800, 1012);
        QTest::newRow("a side below 2 becomes 1") << QSize(20000, 1) << QSize(1800, 1);
    }
    void ocrCaptureSize()
    {
        QFETCH(QSize, display);
        QFETCH(QSize, frame);
        QCOMPARE(recognition::ocrCaptureSize(display), frame);
    }

    void orderAndLines_data()
    {
        QTest::addColumn<QList<TextObservation>>("observations");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("0.015 apart: ordered by height, one line")
            << QList<TextObservation>{word(0.1, 0.500, "low"), word(0.5, 0.515, "high")} << QStringList{"high low"};
        QTest::newRow("within 0.01: left to right")
            << QList<TextObservation>{word(0.5, 0.505, "right"), word(0.1, 0.500, "left")} << QStringList{"left right"};
        QTest::newRow("a line chains word to word")
            << QList<TextObservation>{word(0.1, 0.500, "c"), word(0.1, 0.530, "a"), word(0.1, 0.515, "b")}
            << QStringList{"a b c"};
        QTest::newRow("0.02 apart starts a line")
            << QList<TextObservation>{word(0.1, 0.48, "second"), word(0.1, 0.50, "first")}
            << QStringList{"first", "second"};
        QTest::newRow("no candidate: no word, reference kept")
            << QList<TextObservation>{word(0.1, 0.50, "top"), TextObservation{QRectF(0.1, 0.49, 0.1, 0.01), {}},
                                      word(0.1, 0.475, "below")}
            << QStringList{"top", "below"};
        QTest::newRow("nothing") << QList<TextObservation>{} << QStringList{};
    }
    void orderAndLines()
    {
        QFETCH(QList<TextObservation>, observations);
        QFETCH(QStringList, lines);
        recognition::sortObservations(observations);
        QCOMPARE(recognition::groupLines(observations), lines);
    }

    // Bottoms 0.005 apart chain across far more than 0.01: no strict weak
    // ordering. The sort still ends, keeps every word, and leaves no pair of
    // neighbours that the rule would swap.
    void largeNearTieInput()
    {
        QList<TextObservation> words;
        QRandomGenerator random(7);
        for (int i = 0; i < 3000; ++i)
            words.append(word(random.bounded(1.0), 0.2 + 0.005 * random.bounded(120), QString::number(i)));
        QList<TextObservation> sorted = words;
        recognition::sortObservations(sorted);
        QCOMPARE(sorted.size(), words.size());
        QSet<QString> seen;
        for (const TextObservation &o : sorted)
            seen.insert(*o.candidate);
        QCOMPARE(seen.size(), words.size());
        for (qsizetype i = 1; i < sorted.size(); ++i) {
            const TextObservation &a = sorted.at(i - 1);
            const TextObservation &b = sorted.at(i);
            const bool bFirst = std::abs(b.box.y() - a.box.y()) > recognition::kOrderTolerance ? b.box.y() > a.box.y()
                                                                                               : b.box.x() < a.box.x();
            QVERIFY2(!bFirst, qPrintable(QStringLiteral("neighbours %1 out of order").arg(i)));
        }
    }

    void outcomes()
    {
        RecognitionOutcome empty;
        QCOMPARE(std::get<QString>(recognition::recognizedText(empty)), QString());
        RecognitionOutcome other;
        other.notObservations = true;
        QCOMPARE(std::get<QString>(recognition::recognizedText(other)), QStringLiteral("No text detected on screen"));
        RecognitionOutcome failed;
        failed.error = recognition::error(3);
        QCOMPARE(std::get<CaptureError>(recognition::recognizedText(failed)).description,
                 QStringLiteral("Failed to get image buffer"));
    }
};

VANTORIX_TEST(TextRecognitionFallbackTest)
#include "tst_TextRecognitionFallback.moc"
