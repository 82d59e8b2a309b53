// The running program with things that are no regular files where it keeps
// its stores and caches (a FIFO nobody writes to, a link to /dev/zero): it
// starts, shows its tray icon, sets each aside with a line in its log, and
// writes a regular file in its place.

#include "DesktopSession.h"

#include "support/NotAFile.h"
#include "support/TestRunner.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

class LocalFilesOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsPastFilesThatAreNoFiles()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        const QString folder = Paths::applicationSupport();
        QVERIFY(QDir().mkpath(folder));
        const QString employees = folder + QStringLiteral("/employees.json");
        const QString projects = folder + QStringLiteral("/projects-cache.json");
        QFile::remove(employees);
        QFile::remove(projects);
        QVERIFY(testsupport::makeNotAFile(testsupport::NotAFile::Fifo, employees));
        QVERIFY(testsupport::makeNotAFile(testsupport::NotAFile::LinkToDevZero, projects));

        desktop::App app;
        QVERIFY(app.start());
        // A program blocked on the FIFO would never get here; one that read
        // /dev/zero would be killed for its memory first.
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), 30000),
                 qPrintable(app.log().right(4000)));
        QVERIFY(!desktop::waitForTrayIcon().isEmpty());
        QVERIFY2(app.waitForLog(QStringLiteral("[EmployeeChatStore] Unreadable employees.json kept as")),
                 qPrintable(app.log().right(4000)));
        // The roster is written anew as a regular file.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(employees).isFile() && !QFileInfo(employees).isSymLink(), 15000);
        QVERIFY(QFileInfo(employees).size() > 0);
        QVERIFY2(app.waitForLog(QStringLiteral("projects-cache.json cannot be read (a character device, not a "
                                               "regular file); kept as ")),
                 qPrintable(app.log().right(4000)));
        QVERIFY(!QFileInfo(projects).isSymLink());
        QCOMPARE(app.process().state(), QProcess::Running);
        app.stop();
        for (const QString &name : QDir(folder).entryList(
                 {QStringLiteral("*.unreadable-*"), QStringLiteral("*.corrupt-*")}, QDir::Files | QDir::System))
            QFile::remove(folder + QLatin1Char('/') + name);
    }
};

VANTORIX_TEST(LocalFilesOnDesktop)
#include "tst_LocalFilesOnDesktop.moc"
