// The clipboard history as a user has it: with the history switched on,
// another application's copy lands in the history shared with the sibling
// application (a peer process reads it), a copy marked secret does not, and
// with "clear at quit" on, quitting leaves no row and neither text in any
// file of the history's folder. Files copied together by a tool without a
// window (xclip) land in their order, the last on top, credited to that tool.

#include "DesktopSession.h"

#include "Holdwell/store/core/HoldwellConfig.h"
#include "clipboard/core/ClipboardSettings.h"

#include "platform/UserDefaults.h"

#include "support/DesktopNeeds.h"
#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

namespace {
QString clipboardPeer(const QStringList &args)
{
    QProcess peer;
    peer.start(QStringLiteral("python3"),
               QStringList{QStringLiteral(HOLDWELL_PEER_SCRIPT), HoldwellConfig::historyDirectory()} + args);
    if (!peer.waitForFinished(30000) || peer.exitCode() != 0)
        return QStringLiteral("failed");
    return QString::fromUtf8(peer.readAllStandardOutput()).trimmed();
}

bool historyFolderHolds(const QByteArray &text)
{
    QDirIterator it(HoldwellConfig::historyDirectory(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text))
            return true;
    }
    return false;
}

// Puts the bytes on the clipboard as that type with xclip, which serves them
// in the foreground (-quiet: the process that made the copy is the one the X
// server knows) until another copy.
bool copyWithXclip(QProcess &xclip, const QByteArray &bytes, const QString &type)
{
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                 QStringLiteral("-t"), type});
    if (!xclip.waitForStarted(5000))
        return false;
    xclip.write(bytes);
    xclip.closeWriteChannel();
    return true;
}
} // namespace

class ClipboardOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copiesReachTheSharedHistoryAndLeaveAtQuit()
    {
        if (!desktop::haveDesktop() || QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("needs a private desktop and python3; scripts/with-desktop runs this");
        // The settings file the program reads.
        const std::unique_ptr<UserDefaults> settingsFile = desktop::programSettings();
        UserDefaults &d = *settingsFile;
        settings::write(d, clipboardsettings::kHistoryEnabled, true);
        settings::write(d, clipboardsettings::kClearHistoryOnQuit, true);
        d.synchronize();
        // The program's folders are this run's: the history folder is found
        // the way the program finds it.
        HoldwellConfig::reset();
        const QByteArray line = "a line copied in another application";
        const QByteArray secret = "hunter2-marked-secret";

        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("[AppDelegate] Launch: clipboard monitor")), qPrintable(app.log()));
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        QCOMPARE(helper.command("copy text " + QUrl::toPercentEncoding(QString::fromUtf8(line))), QByteArray("ok"));
        const bool recorded = QTest::qWaitFor(
            [&] {
                return clipboardPeer({"find", QString::fromUtf8(line)}) == "1";
            },
            testsupport::kSettleMs);
        if (!recorded)
            qInfo().noquote() << app.log();
        QVERIFY(recorded);
        QCOMPARE(helper.command("copy secret " + QUrl::toPercentEncoding(QString::fromUtf8(secret))), QByteArray("ok"));
        // A later ordinary copy shows the secret's change was polled and passed over.
        QCOMPARE(helper.command("copy text after"), QByteArray("ok"));
        QVERIFY(QTest::qWaitFor([&] { return clipboardPeer({"find", "after"}) == "1"; }, testsupport::kSettleMs));
        QCOMPARE(clipboardPeer({"find", QString::fromUtf8(secret)}), QStringLiteral("0"));

        app.stop();
        QVERIFY(app.log().contains(QStringLiteral("[AppDelegate] Quit: clipboard history")));
        QCOMPARE(clipboardPeer({"find", QString::fromUtf8(line)}), QStringLiteral("0"));
        QVERIFY(!historyFolderHolds(line));
        QVERIFY(!historyFolderHolds(secret));
        QVERIFY(!app.log().contains(QStringLiteral("clipboard monitor: not available")));
        QVERIFY(!app.log().contains(QStringLiteral("clipboard history: not available")));
        settings::remove(d, clipboardsettings::kHistoryEnabled);
        settings::remove(d, clipboardsettings::kClearHistoryOnQuit);
        d.synchronize();
    }

    void aToolsCopyOfSeveralFiles()
    {
        if (!desktop::haveDesktop() || QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            QSKIP("needs a private desktop, python3 and xclip; scripts/with-desktop runs this");
        const std::unique_ptr<UserDefaults> settingsFile = desktop::programSettings();
        UserDefaults &d = *settingsFile;
        settings::write(d, clipboardsettings::kHistoryEnabled, true);
        settings::write(d, clipboardsettings::kClearHistoryOnQuit, true);
        d.synchronize();
        HoldwellConfig::reset();
        QTemporaryDir files;
        QByteArray uris;
        for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
            QFile f(files.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            uris += QUrl::fromLocalFile(f.fileName()).toEncoded() + "\r\n";
        }

        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("[AppDelegate] Launch: clipboard monitor")), qPrintable(app.log()));
        // The program's own window in front, as when a user copies in a terminal
        // tool while looking at it.
        desktop::click(desktop::waitForTrayIcon().center());
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("Vantorix Panel")).isEmpty(), 5000);
        QProcess xclip;
        QVERIFY(copyWithXclip(xclip, uris, QStringLiteral("text/uri-list")));
        const QString expected = QStringLiteral("d.txt\txclip\nc.txt\txclip\nb.txt\txclip\na.txt\txclip");
        QString listed;
        QVERIFY2(QTest::qWaitFor([&] { return (listed = clipboardPeer({"list"})).count(QLatin1Char('\n')) >= 3; },
                                 testsupport::kSettleMs),
                 qPrintable(listed));
        QCOMPARE(listed, expected);
        xclip.kill();
        xclip.waitForFinished();

        app.stop();
        settings::remove(d, clipboardsettings::kHistoryEnabled);
        settings::remove(d, clipboardsettings::kClearHistoryOnQuit);
        d.synchronize();
    }
};

VANTORIX_TEST(ClipboardOnDesktop)
#include "tst_ClipboardOnDesktop.moc"
