// The libraries that are modules beside the program stay out of its start:
// none of them is among the libraries the loader maps before main, and each
// module the program opens is built beside it. Nor are the small libraries
// linked from their archives, nor the system libraries opened by name.

#include "support/TestRunner.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

class ProgramLibrariesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leftOutOfTheStart_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("module");
        QTest::newRow("Qt Multimedia") << "libQt6Multimedia.so"
                                       << "vantorix_sound.so";
        QTest::newRow("Qt MultimediaWidgets") << "libQt6MultimediaWidgets.so"
                                              << "vantorix_sea_video.so";
        QTest::newRow("Qt TextToSpeech") << "libQt6TextToSpeech.so"
                                         << "vantorix_system_voice.so";
        QTest::newRow("SoundTouch") << "libSoundTouch.so"
                                    << "vantorix_tempo.so";
        QTest::newRow("Qt Pdf") << "libQt6Pdf.so"
                                << "vantorix_pdf.so";
    }
    void leftOutOfTheStart()
    {
        QFETCH(QString, library);
        QFETCH(QString, module);
        const QString program = QStringLiteral(VANTORIX_APP_PATH);
        if (QStandardPaths::findExecutable(QStringLiteral("ldd")).isEmpty())
            QSKIP("needs ldd");
        notMappedAtStart(library);
        if (QTest::currentTestFailed())
            return;
        const QString beside = QFileInfo(program).absolutePath() + QLatin1Char('/') + module;
        QVERIFY2(QFileInfo::exists(beside), qPrintable(beside));
    }

    // The small X libraries the program links from their archives are not
    // mapped as libraries of their own.
    void linkedFromArchives_data()
    {
        QTest::addColumn<QString>("library");
        QTest::newRow("EWMH") << "libxcb-ewmh.so";
        QTest::newRow("X resources") << "libxcb-res.so";
        QTest::newRow("XInput (xcb)") << "libxcb-xinput.so";
        QTest::newRow("XTest") << "libXtst.so";
        QTest::newRow("screen saver") << "libXss.so";
        QTest::newRow("XInput (Xlib)") << "libXi.so";
        QTest::newRow("X extensions") << "libXext.so";
    }
    void linkedFromArchives()
    {
        QFETCH(QString, library);
        if (QStandardPaths::findExecutable(QStringLiteral("ldd")).isEmpty())
            QSKIP("needs ldd");
        notMappedAtStart(library);
    }

    // The libraries opened by name at their first use, on the thread that
    // needs them, are not mapped at the start, nor the ones they bring.
    void openedByName_data()
    {
        QTest::addColumn<QString>("library");
        QTest::newRow("libsecret") << "libsecret-1.so";
        QTest::newRow("GIO") << "libgio-2.0.so";
        QTest::newRow("GLib objects") << "libgobject-2.0.so";
        QTest::newRow("libatspi") << "libatspi.so";
        QTest::newRow("libmount (GIO's)") << "libmount.so";
        QTest::newRow("SELinux (GIO's)") << "libselinux.so";
        QTest::newRow("SQLite") << "libsqlite3.so";
        QTest::newRow("libpulse") << "libpulse.so";
    }
    void openedByName()
    {
        QFETCH(QString, library);
        if (QStandardPaths::findExecutable(QStringLiteral("ldd")).isEmpty())
            QSKIP("needs ldd");
        notMappedAtStart(library);
    }

private:
    // Fails unless ldd lists the program's libraries and <library> is not one of them.
    static void notMappedAtStart(const QString &library)
    {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {QStringLiteral(VANTORIX_APP_PATH)});
        QVERIFY2(ldd.waitForFinished(30000), "ldd did not finish");
        const QString mapped = QString::fromLocal8Bit(ldd.readAllStandardOutput());
        QVERIFY2(mapped.contains(QLatin1String("libQt6Core.so")), qPrintable(mapped));
        QVERIFY2(!mapped.contains(library), qPrintable(library + QStringLiteral(" is loaded at every start")));
    }
};
VANTORIX_TEST(ProgramLibrariesTest)

#include "tst_ProgramLibraries.moc"
