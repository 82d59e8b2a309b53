// The PDF read-aloud page's model: the text of a real PDF (pages without
// text left out), files that are not PDFs, and the highlight's walk over each
// spoken chunk, with stale callbacks of an earlier reading ignored.

#include "platform/Clock.h"
#include "screenreader/PdfModule.h"
#include "screenreader/PdfReadAloudModel.h"

#include "support/TestRunner.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QFileInfo>

#include <zlib.h>

#include <functional>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A PDF of `pages` pages with text on the given ones.
QString writePdf(const QTemporaryDir &dir, int pages, const QMap<int, QString> &texts)
{
    const QString path = dir.filePath(QStringLiteral("fixture.pdf"));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A5));
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        if (texts.contains(i))
            painter.drawText(QRect(100, 100, 4000, 400), texts.value(i));
    }
    painter.end();
    return path;
}

// Deflates size bytes of spaces (zlib format), once or twice over, in pieces:
// a small stream that inflates to size bytes.
QByteArray deflatedSpaces(qint64 size, bool twice)
{
    auto deflateAll = [](const std::function<bool(QByteArray &)> &next) {
        z_stream z{};
        deflateInit(&z, Z_BEST_COMPRESSION);
        QByteArray out;
        QByteArray piece;
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        bool more = true;
        while (more) {
            piece.clear();
            more = next(piece);
            z.next_in = reinterpret_cast<Bytef *>(piece.data());
            z.avail_in = uInt(piece.size());
            do {
                z.next_out = reinterpret_cast<Bytef *>(buffer.data());
                z.avail_out = uInt(buffer.size());
                deflate(&z, more ? Z_NO_FLUSH : Z_FINISH);
                out.append(buffer.constData(), buffer.size() - z.avail_out);
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
        return out;
    };
    qint64 left = size;
    const QByteArray spaces(1 << 20, ' ');
    QByteArray once = deflateAll([&](QByteArray &piece) {
        const qint64 n = std::min<qint64>(left, spaces.size());
        piece = spaces.left(n);
        left -= n;
        return left > 0;
    });
    if (!twice)
        return once;
    return deflateAll([&](QByteArray &piece) {
        piece = once;
        return false;
    });
}

// A one-page PDF whose page says "Hello" and whose contents stream carries
// the given Flate data after it (filters named as given).
QString writeBombPdf(const QTemporaryDir &dir, qint64 spaces, bool twice)
{
    // The page's text in a plain stream, then a second contents stream of spaces.
    const QByteArray text = "BT /F1 24 Tf 72 720 Td (Hello) Tj ET\n";
    const QByteArray contents = deflatedSpaces(spaces, twice);
    const QByteArray filters = twice ? "[/FlateDecode /FlateDecode]" : "/FlateDecode";
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                              "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [4 0 R 5 0 R] "
                              "/Resources << /Font << /F1 6 0 R >> >> >>",
                              "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream",
                              "<< /Length " + QByteArray::number(contents.size()) + " /Filter " + filters
                                  + " >>\nstream\n" + contents + "\nendstream",
                              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    const QString path = dir.filePath(QStringLiteral("bomb.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return {};
    return path;
}

struct Spoken {
    QString text;
    std::function<void(const QString &, double)> chunkHeard;
    std::function<void()> finished;
};

struct PdfRig {
    ManualClock clock;
    bool installed = true;
    QList<Spoken> spoken;
    int stops = 0;
    QMap<QString, std::optional<QStringList>> files;
    PdfReadAloudModel model{PdfReadAloudModel::Voice{[this] { return installed; },
                                                     [this](const QString &t, auto chunk, auto done) {
                                                         spoken.append({t, chunk, done});
                                                     },
                                                     [this] { ++stops; }},
                            clock, [this](const QString &path) { return files.value(path); }};

    void open(const QString &path, const std::optional<QStringList> &pages)
    {
        files.insert(path, pages);
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            co_await model.load(QUrl::fromLocalFile(path));
            done = true;
        };
        QCoro::Task<void> loading = run();
        QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
    }
};

} // namespace

class PdfReadAloudModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aRealPdfsPages()
    {
        QTemporaryDir dir;
        const QString path = writePdf(dir, 10,
                                      {{1, QStringLiteral("Second page words")}, {4, QStringLiteral("Fifth")}});
        PdfModule pdf({QStringLiteral(VANTORIX_PDF_MODULE)});
        const std::optional<QStringList> pages = pdf.pageTexts(path);
        QVERIFY(pages);
        QCOMPARE(pages->size(), 10);
        QVERIFY2(pages->at(1).contains(QStringLiteral("Second page words")), qPrintable(pages->at(1)));
        QVERIFY(pages->at(0).trimmed().isEmpty());
        QFile notPdf(dir.filePath(QStringLiteral("note.pdf")));
        QVERIFY(notPdf.open(QIODevice::WriteOnly));
        notPdf.write("just text");
        notPdf.close();
        QVERIFY(!pdf.pageTexts(notPdf.fileName()));
        QVERIFY(pdf.error().isEmpty());
    }

    // A small file whose contents inflate past what an import reads (once,
    // or a stream inflated twice) is refused before the PDF library opens
    // it; the same page with little to inflate opens and reads "Hello".
    void aFileThatInflatesTooFarIsRefused_data()
    {
        QTest::addColumn<qint64>("spaces");
        QTest::addColumn<bool>("twice");
        QTest::addColumn<QString>("error");
        QTest::newRow("300 MB in one stream") << qint64(300) * 1024 * 1024 << false << PdfReadAloudModel::kTooLargeText;
        QTest::newRow("300 MB in a stream inflated twice")
            << qint64(300) * 1024 * 1024 << true << PdfReadAloudModel::kTooLargeText;
        QTest::newRow("1 MB opens") << qint64(1024) * 1024 << false << QString();
    }
    void aFileThatInflatesTooFarIsRefused()
    {
        QFETCH(qint64, spaces);
        QFETCH(bool, twice);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = writeBombPdf(dir, spaces, twice);
        QVERIFY(!path.isEmpty());
        QVERIFY(QFileInfo(path).size() < 2 * 1024 * 1024);
        ManualClock clock;
        auto pdf = std::make_shared<PdfModule>(QStringList{QStringLiteral(VANTORIX_PDF_MODULE)});
        PdfReadAloudModel model(PdfReadAloudModel::Voice{[] { return true; }, [](auto, auto, auto) {}, [] {}}, clock,
                                [pdf](const QString &file) { return pdf->pageTexts(file); });
        QSignalSpy ended(&model, &PdfReadAloudModel::importEnded);
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            co_await model.load(QUrl::fromLocalFile(path));
            done = true;
        };
        QCoro::Task<void> loading = run();
        QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
        QCOMPARE(model.errorMessage(), error);
        QCOMPARE(model.text().contains(QStringLiteral("Hello")), error.isEmpty());
        // The memory of the import is handed back whatever its outcome.
        QCOMPARE(ended.size(), 1);
    }

    // The PDF module is opened at the first import; where it cannot be
    // loaded (here: none beside the test), the import says so in its message.
    void aMissingPdfModuleIsNamedInTheMessage()
    {
        QTemporaryDir dir;
        const QString path = writePdf(dir, 1, {{0, QStringLiteral("Hello")}});
        ManualClock clock;
        PdfReadAloudModel model(PdfReadAloudModel::Voice{[] { return true; }, [](auto, auto, auto) {}, [] {}}, clock);
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            co_await model.load(QUrl::fromLocalFile(path));
            done = true;
        };
        QCoro::Task<void> loading = run();
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY2(model.errorMessage().startsWith(
                     QStringLiteral("Vantorix could not open this PDF: its PDF reader could not be loaded (")),
                 qPrintable(model.errorMessage()));
        QVERIFY2(model.errorMessage().contains(QStringLiteral("vantorix_pdf.so: no such file")),
                 qPrintable(model.errorMessage()));
        QVERIFY(model.text().isEmpty());
    }

    void opening_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<QString>("error");
        QStringList ten(10);
        ten[1] = QStringLiteral("  page two \n");
        ten[4] = QStringLiteral("page five");
        QTest::newRow("pages joined by a blank line")
            << true << ten << QStringLiteral("page two\n\npage five") << 10 << QString();
        QTest::newRow("no text") << true << QStringList(3) << QString() << 3
                                 << QStringLiteral("No selectable text was found in this PDF.");
        QTest::newRow("not a PDF") << false << QStringList() << QString() << 0
                                   << QStringLiteral("Vantorix could not open this PDF.");
    }
    void opening()
    {
        QFETCH(bool, opens);
        QFETCH(QStringList, pages);
        QFETCH(QString, text);
        QFETCH(int, pageCount);
        QFETCH(QString, error);
        PdfRig rig;
        rig.open(QStringLiteral("/docs/file.pdf"), opens ? std::optional<QStringList>(pages) : std::nullopt);
        QCOMPARE(rig.model.text(), text);
        QCOMPARE(rig.model.pageCount(), pageCount);
        QCOMPARE(rig.model.errorMessage(), error);
        QCOMPARE(rig.model.pdfTitle(), QStringLiteral("file.pdf"));
    }

    void readingRefused_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("withText");
        QTest::addColumn<QString>("error");
        QTest::newRow("no voice, no text")
            << false << false
            << QStringLiteral("The local voice is not installed. Run the local TTS setup, then try again.");
        QTest::newRow("no text") << true << false << QStringLiteral("Import a PDF with selectable text first.");
    }
    void readingRefused()
    {
        QFETCH(bool, installed);
        QFETCH(bool, withText);
        QFETCH(QString, error);
        PdfRig rig;
        rig.installed = installed;
        if (withText)
            rig.open(QStringLiteral("/a.pdf"), QStringList{QStringLiteral("x")});
        rig.model.read();
        QCOMPARE(rig.model.errorMessage(), error);
        QVERIFY(rig.spoken.isEmpty());
    }

    void theHighlightWalksEachChunk()
    {
        PdfRig rig;
        QStringList words;
        for (int i = 0; i < 14; ++i)
            words.append(QStringLiteral("w%1").arg(i));
        rig.open(QStringLiteral("/a.pdf"), QStringList{words.join(QLatin1Char(' '))});
        rig.model.read();
        QCOMPARE(rig.spoken.size(), 1);
        QCOMPARE(rig.model.currentWordIndex(), 0);
        QVERIFY(rig.model.isReading());
        // Ten words in 0.5 s: steps of 0.08 s (the shortest), the seventh word at the end.
        rig.spoken[0].chunkHeard(words.mid(0, 10).join(QLatin1Char(' ')), 0.5);
        QCOMPARE(rig.model.currentWordIndex(), 0);
        rig.clock.advance(500);
        QCOMPARE(rig.model.currentWordIndex(), 6);
        // A chunk without words still moves on by one; the last chunk is cut at the last word.
        rig.spoken[0].chunkHeard(QStringLiteral(" "), 1.0);
        QCOMPARE(rig.model.currentWordIndex(), 10);
        rig.spoken[0].chunkHeard(words.mid(11).join(QLatin1Char(' ')) + QStringLiteral(" extra words"), 1.0);
        QCOMPARE(rig.model.currentWordIndex(), 11);
        rig.clock.advance(2000);
        QCOMPARE(rig.model.currentWordIndex(), 13);
        QCOMPARE(rig.model.progress(), 1.0);
        rig.spoken[0].finished();
        QVERIFY(!rig.model.isReading());
        QCOMPARE(rig.model.currentWordIndex(), 13);
    }

    // The local voice is shared with the agent: the page leaving the screen
    // (a stop) or opening a file silences it only during the page's own reading.
    void stopSilencesOnlyItsOwnReading_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("then");
        QTest::addColumn<int>("stops");
        QTest::newRow("nothing read") << QString() << QStringLiteral("stop") << 0;
        QTest::newRow("a finished reading") << QStringLiteral("finished") << QStringLiteral("stop") << 0;
        QTest::newRow("a reading in progress") << QStringLiteral("reading") << QStringLiteral("stop") << 1;
        QTest::newRow("another file while reading") << QStringLiteral("reading") << QStringLiteral("open") << 1;
        QTest::newRow("another file after the reading") << QStringLiteral("finished") << QStringLiteral("open") << 0;
    }
    void stopSilencesOnlyItsOwnReading()
    {
        QFETCH(QString, before);
        QFETCH(QString, then);
        QFETCH(int, stops);
        PdfRig rig;
        rig.open(QStringLiteral("/a.pdf"), QStringList{QStringLiteral("one two three four")});
        if (!before.isEmpty()) {
            rig.model.read();
            QCOMPARE(rig.spoken.size(), 1);
            if (before == QStringLiteral("finished"))
                rig.spoken[0].finished();
        }
        rig.stops = 0;
        if (then == QStringLiteral("stop"))
            rig.model.stop();
        else
            rig.open(QStringLiteral("/b.pdf"), QStringList{QStringLiteral("five six")});
        QCOMPARE(rig.stops, stops);
        QVERIFY(!rig.model.isReading());
    }

    void anEarlierReadingsCallbacksDoNothing()
    {
        PdfRig rig;
        rig.open(QStringLiteral("/a.pdf"), QStringList{QStringLiteral("one two three four")});
        rig.model.read();
        rig.model.read();
        QCOMPARE(rig.spoken.size(), 2);
        rig.spoken[0].chunkHeard(QStringLiteral("one two three"), 3.0);
        QCOMPARE(rig.model.currentWordIndex(), 0);
        rig.spoken[0].finished();
        QVERIFY(rig.model.isReading());
        rig.model.stop();
        QVERIFY(!rig.model.isReading());
        QVERIFY(rig.stops >= 1);
        rig.spoken[1].chunkHeard(QStringLiteral("one two"), 1.0);
        QCOMPARE(rig.model.currentWordIndex(), 0);
    }
};
VANTORIX_TEST(PdfReadAloudModelTest)
#include "tst_PdfReadAloudModel.moc"
