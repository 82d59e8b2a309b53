// The tesseract recogniser on small rendered frames: one observation per line
// with its box from the bottom left, lines below the minimum height left out,
// and the engine kept to the thread that asks (no pool of OpenMP threads).

#include "platform/desktop/linux/TesseractRecognizer.h"

#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTest>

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
