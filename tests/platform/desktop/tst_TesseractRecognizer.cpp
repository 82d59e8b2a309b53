// The tesseract recogniser on small rendered frames: one observation per line
// with its box from the bottom left, lines below the minimum height left out,
// and the engine kept to the thread that asks (no pool of OpenMP threads).

#include "platform/desktop/linux/TesseractRecognizer.h"

#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTest>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <memory>

namespace {

// Lines of black text on white, each `pixels` high, from the top.
QImage frameWithLines(const QList<std::pair<QString, int>> &lines, QSize size = {900, 300})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    int y = 20;
    for (const auto &[text, pixels] : lines) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(pixels);
        p.setFont(font);
        y += pixels + pixels / 2;
        p.drawText(20, y, text);
    }
    return image;
}

QByteArray threadName(const QString &task)
{
    QFile f(QStringLiteral("/proc/self/task/%1/comm").arg(task));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

// The threads that carry the process's own name, as the main thread and the
// OpenMP runtime's workers do (Qt names its pooled threads).
int unnamedThreadCount()
{
    const QByteArray process = threadName(QString::number(QCoreApplication::applicationPid()));
    int n = 0;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        n += threadName(task) == process;
    return n;
}

// Columns of small text, as a page of documents shows it.
QImage columnsFrame()
{
    QImage image(1200, 260, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    p.setFont(font);
    p.setPen(Qt::black);
    const QStringList words =
        QStringLiteral("report milk bread dentist nine 42 invoices travel budget, meeting notes (window) label")
            .split(QLatin1Char(' '));
    int n = 0;
    for (int column = 0; column < 2; ++column)
        for (int y = 24; y < image.height() - 8; y += 22) {
            QString line;
            while (line.size() < 48)
                line += words.at((n++ * 7) % words.size()) + QLatin1Char(' ');
            p.drawText(20 + column * 600, y, line);
        }
    return image;
}

// The library's own reading of every line, with its default settings apart
// from the dictionaries: the text of each line, top first, and its box as a
// share of the frame with the origin at the bottom left.
QList<std::pair<QString, QRectF>> libraryLines(const QImage &image)
{
    tesseract::TessBaseAPI api;
    std::vector<std::string> names{"load_system_dawg", "load_freq_dawg"};
    std::vector<std::string> values{"0", "0"};
    if (api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) != 0)
        return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    api.SetPageSegMode(tesseract::PSM_AUTO);
    api.SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3, int(rgb.bytesPerLine()));
    api.SetSourceResolution(96);
    QList<std::pair<QString, QRectF>> lines;
    const double w = image.width();
    const double h = image.height();
    if (api.Recognize(nullptr) != 0)
        return {};
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    do {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!it || !it->BoundingBox(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2))
            continue;
        const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
        lines.append(
            {QString::fromUtf8(text.get()).trimmed(), QRectF(x1 / w, (h - y2) / h, (x2 - x1) / w, (y2 - y1) / h)});
    } while (it && it->Next(tesseract::RIL_TEXTLINE));
    api.End();
    return lines;
}

} // namespace

class TesseractRecognizerTest : public QObject {
    Q_OBJECT
    int m_threadsAtStart = 0;

private Q_SLOTS:
    // The threads of the process before any recognition (a pool, once
    // started, stays).
    void initTestCase()
    {
        frameWithLines({{QStringLiteral("warm up"), 20}});
        m_threadsAtStart = unnamedThreadCount();
    }

    void linesFromTheTopWithBottomLeftBoxes()
    {
        TesseractRecognizer recognizer;
        const RecognitionOutcome out = recognizer.recognize(
            frameWithLines({{QStringLiteral("Quarterly report"), 28}, {QStringLiteral("Buy milk and bread"), 28}}),
            0.012);
        QVERIFY(!out.error);
        QCOMPARE(out.observations.size(), 2);
        QCOMPARE(out.observations.at(0).candidate, std::optional<QString>(QStringLiteral("Quarterly report")));
        QCOMPARE(out.observations.at(1).candidate, std::optional<QString>(QStringLiteral("Buy milk and bread")));
        // The first line is the higher one: its bottom edge lies further from the image's bottom.
        QVERIFY(out.observations.at(0).box.y() > out.observations.at(1).box.y());
        for (const TextObservation &o : out.observations) {
            QVERIFY(QRectF(0, 0, 1, 1).contains(o.box));
            QVERIFY(o.box.height() > 0.05 && o.box.height() < 0.2);
        }
    }

    // A page of two columns reads as the library reads its lines: every
    // word, in the same lines and order, with the same boxes.
    void linesAreTheLibrarysOwnLines()
    {
        const QImage frame = columnsFrame();
        const QList<std::pair<QString, QRectF>> expected = libraryLines(frame);
        QVERIFY(expected.size() >= 20);
        TesseractRecognizer recognizer;
        const RecognitionOutcome out = recognizer.recognize(frame, 0.0);
        QCOMPARE(out.observations.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(out.observations.at(i).candidate.value_or(QString()), expected.at(i).first);
            QCOMPARE(out.observations.at(i).box, expected.at(i).second);
        }
    }

    // The minimum is a share of the frame's height: a line shorter than it is
    // left out even when it was read.
    void linesBelowTheMinimumHeightAreLeftOut()
    {
        TesseractRecognizer recognizer;
        const QImage frame = frameWithLines(
            {{QStringLiteral("Large heading"), 40}, {QStringLiteral("a smaller note below it"), 16}});
        const RecognitionOutcome all = recognizer.recognize(frame, 0.0);
        QCOMPARE(all.observations.size(), 2);
        const RecognitionOutcome tall = recognizer.recognize(frame, 0.1); // 30 of 300 pixels
        QCOMPARE(tall.observations.size(), 1);
        QCOMPARE(tall.observations.first().candidate, std::optional<QString>(QStringLiteral("Large heading")));
    }

    // Text ten pixels high loses its strokes at its own size: the frame is
    // read at twice its size, and the boxes stay shares of the frame.
    void smallTextIsReadAtTwiceItsSize()
    {
        TesseractRecognizer recognizer;
        const QImage frame = frameWithLines(
            {{QStringLiteral("ten pixel words"), 10}, {QStringLiteral("small print on the screen"), 10}},
            QSize(400, 80));
        const RecognitionOutcome out = recognizer.recognize(frame, 0.0);
        QVERIFY(!out.error);
        QCOMPARE(out.observations.size(), 2);
        QCOMPARE(out.observations.at(0).candidate, std::optional<QString>(QStringLiteral("ten pixel words")));
        QCOMPARE(out.observations.at(1).candidate, std::optional<QString>(QStringLiteral("small print on the screen")));
        for (const TextObservation &o : out.observations)
            QVERIFY(QRectF(0, 0, 1, 1).contains(o.box));
    }

    void whenTextCountsAsSmall_data()
    {
        QTest::addColumn<QList<int>>("heights");
        QTest::addColumn<bool>("small");
        QTest::newRow("no lines") << QList<int>{} << false;
        QTest::newRow("ten pixels") << QList<int>{11, 12, 10} << true;
        QTest::newRow("at the limit") << QList<int>{tesseractrecognizer::kSmallTextPixels} << false;
        QTest::newRow("mostly large, one small") << QList<int>{30, 12, 28} << false;
        QTest::newRow("mostly small, one heading") << QList<int>{40, 12, 11} << true;
    }
    void whenTextCountsAsSmall()
    {
        QFETCH(QList<int>, heights);
        QFETCH(bool, small);
        QCOMPARE(tesseractrecognizer::mostlySmallText(heights), small);
    }

    // The engine's network asks for several threads in its parallel sections;
    // the recogniser runs them all on the calling thread, so no worker of
    // the runtime is ever started.
    void recognitionStartsNoThreads()
    {
        TesseractRecognizer recognizer;
        const QImage frame = frameWithLines({{QStringLiteral("the quarterly report lists milk bread dentist"), 20},
                                             {QStringLiteral("travel budget meeting notes screen context"), 20}});
        QVERIFY(!recognizer.recognize(frame, 0.012).observations.isEmpty());
        QCOMPARE(unnamedThreadCount(), m_threadsAtStart);
    }
};

VANTORIX_TEST(TesseractRecognizerTest)
#include "tst_TesseractRecognizer.moc"
