// Text recognition loaded at its first use: the module where the build put it
// reads as the recogniser linked in does; a module that cannot be used gives
// the recognition error and says why, and the next file of the list is tried.

#include "platform/desktop/linux/ModuleTextRecognizer.h"

#include "support/TestRunner.h"

#include <QPainter>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QImage frameWithText(const QString &text)
{
    QImage image(QSize(700, 120), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(30);
    p.setFont(font);
    p.drawText(20, 70, text);
    return image;
}

} // namespace

class ModuleTextRecognizerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsThroughTheModuleOnceLoaded()
    {
        // The program looks beside itself only, never in a build folder.
        QCOMPARE(ModuleTextRecognizer::defaultModuleFiles(),
                 QStringList{QCoreApplication::applicationDirPath() + "/vantorix_text_recognition.so"});
        ModuleTextRecognizer recognizer({QStringLiteral("/nonexistent/vantorix_text_recognition.so"),
                                         QStringLiteral(VANTORIX_TEXT_RECOGNITION_MODULE)});
        QVERIFY(!recognizer.isLoaded()); // nothing is loaded before the first use
        const RecognitionOutcome out = recognizer.recognize(frameWithText(QStringLiteral("Quarterly report")), 0.0);
        QVERIFY(!out.error);
        QVERIFY(recognizer.isLoaded());
        QVERIFY(recognizer.loadError().isEmpty());
        QCOMPARE(out.observations.size(), 1);
        QCOMPARE(out.observations.first().candidate, std::optional<QString>(QStringLiteral("Quarterly report")));
    }

    void unusableModules_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no such file") << "/nonexistent/vantorix_text_recognition.so"
                                      << "no such file";
        QTest::newRow("not a library") << "TEXT"
                                       << "TEXT";
        QTest::newRow("a library without the entry")
            << "/lib/x86_64-linux-gnu/libz.so.1" << ModuleTextRecognizer::kFactorySymbol;
        QTest::newRow("the module, writable by others") << "WRITABLE"
                                                        << "refused, other users can write it";
        QTest::newRow("the module, another user's") << "FOREIGN"
                                                    << "refused, another user owns it";
    }

    void unusableModules()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        if (file == QLatin1String("TEXT")) {
            file = dir.filePath(QStringLiteral("vantorix_text_recognition.so"));
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a shared object\n");
            reason = file;
        } else if (file == QLatin1String("WRITABLE") || file == QLatin1String("FOREIGN")) {
            // A true module that would load, but for who may change it.
            const bool foreign = file == QLatin1String("FOREIGN");
            file = dir.filePath(QStringLiteral("vantorix_text_recognition.so"));
            QVERIFY(QFile::copy(QStringLiteral(VANTORIX_TEXT_RECOGNITION_MODULE), file));
            if (foreign) {
                if (::chown(QFile::encodeName(file).constData(), 65534, 65534) != 0)
                    QSKIP("files cannot be given to another user here");
                QVERIFY(QFile::setPermissions(file,
                                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther
                                                  | QFile::ExeOwner | QFile::ExeOther));
            } else {
                QVERIFY(::chmod(QFile::encodeName(file).constData(), 0777) == 0);
            }
            reason = file + ": " + reason;
        }
        ModuleTextRecognizer recognizer({file});
        for (int attempt = 0; attempt < 2; ++attempt) { // asked once, answered the same each time
            const RecognitionOutcome out = recognizer.recognize(frameWithText(QStringLiteral("Hello")), 0.0);
            QVERIFY(out.error.has_value());
            QCOMPARE(out.error->description, QStringLiteral("Text recognition is not available"));
            QVERIFY(out.observations.isEmpty());
        }
        QVERIFY(!recognizer.isLoaded());
        QVERIFY2(recognizer.loadError().contains(reason), qPrintable(recognizer.loadError()));
    }
};

VANTORIX_TEST(ModuleTextRecognizerTest)
#include "tst_ModuleTextRecognizer.moc"
