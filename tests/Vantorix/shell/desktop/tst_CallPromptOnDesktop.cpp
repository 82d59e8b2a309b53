// The meeting detector's prompt through the real program on the private
// desktop: a call application (a process named "zoom" recording the
// microphone) with a desktop entry of its own shows that entry's icon on
// "In a Zoom call?", not the program's.

#include "DesktopSession.h"

#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class CallPromptOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void promptShowsTheCallApplicationsIcon()
    {
        for (const char *tool : {"pacat", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty() || !desktop::haveDesktop())
                QSKIP("needs the private desktop with its sound server (scripts/with-desktop --mic)");
        QTemporaryDir dir;
        // The call application: a program named "zoom" on the microphone,
        // with a desktop entry whose icon is a magenta square.
        const QString zoom = dir.filePath("zoom");
        QVERIFY(QFile::copy(QStandardPaths::findExecutable("pacat"), zoom));
        QFile::setPermissions(zoom, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QColor magenta(255, 0, 255);
        QImage square(64, 64, QImage::Format_ARGB32);
        square.fill(magenta);
        const QString iconFile = dir.filePath("zoom-icon.png");
        QVERIFY(square.save(iconFile, "PNG"));
        const QString applications = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/applications");
        QVERIFY(QDir().mkpath(applications));
        const QString entry = applications + QStringLiteral("/zoom.desktop");
        QFile entryFile(entry);
        QVERIFY(entryFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        entryFile.write("[Desktop Entry]\nType=Application\nName=Zoom\nExec=" + QFile::encodeName(zoom)
                        + "\nIcon=" + QFile::encodeName(iconFile) + "\nTerminal=false\n");
        entryFile.close();
        auto removeEntry = qScopeGuard([&] { QFile::remove(entry); });

        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), 30000), qPrintable(app.log()));
        // At rest the detector stops its tick; the sound server's announcement
        // of the new recording stream wakes it.
        QVERIFY2(app.waitForLog(QStringLiteral("[MeetingDetector] resting until a change is announced"), 30000),
                 qPrintable(app.log()));
        QProcess listening;
        listening.start(zoom, {"--record", "--file-format=wav", dir.filePath("heard.wav")});
        QVERIFY(listening.waitForStarted());
        auto stop = qScopeGuard([&] {
            listening.kill();
            listening.waitForFinished(3000);
        });
        QVERIFY2(app.waitForLog(QStringLiteral("[MeetingDetector] Zoom call started"), 30000), qPrintable(app.log()));
        // The names it went by, and the entry's icon found for them.
        QVERIFY2(app.waitForLog(QStringLiteral("[CallsWiring] prompt icon for us.zoom.xos, zoom, Zoom: found"), 15000),
                 qPrintable(app.log()));
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("Vantorix notification")).isEmpty(),
                                 10000);
        const QString card = desktop::visibleWindowsNamed(QStringLiteral("Vantorix notification")).first();
        QString shown;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         shown = desktop::joined(desktop::linesShownIn(card));
                         return shown.contains(QStringLiteral("Zoom call"));
                     },
                     10000),
                 qPrintable(shown));
        // The icon is drawn on the card: about its 23-point square of magenta.
        const QRect area = desktop::windowGeometry(card);
        const QImage screen = desktop::screenshot();
        QVERIFY(!screen.isNull());
        const int drawn = desktop::pixelsOfColor(screen, area, magenta);
        if (!qEnvironmentVariableIsEmpty("VANTORIX_SCREENSHOT_DIR"))
            screen.copy(area.adjusted(-20, -20, 20, 20))
                .save(qEnvironmentVariable("VANTORIX_SCREENSHOT_DIR") + QStringLiteral("/call-prompt.png"));
        QVERIFY2(drawn >= 300, qPrintable(QString::number(drawn)));
        app.stop();
    }
};

VANTORIX_TEST(CallPromptOnDesktop)
#include "tst_CallPromptOnDesktop.moc"
