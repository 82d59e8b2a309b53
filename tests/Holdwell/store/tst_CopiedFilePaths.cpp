// Copied paths turned into files: links, absolute and home paths, paths
// relative to the code editors' recent workspaces, bare names found below
// them; the workspace cache; and the poller resolving them off the GUI thread.

#include "Holdwell/store/ClipboardManager.h"
#include "Holdwell/store/ClipboardMonitor.h"
#include "Holdwell/store/CopiedFilePaths.h"
#include "Holdwell/store/core/HoldwellConfig.h"

#include "platform/desktop/memory/MemoryPasteboard.h"
#include "platform/desktop/memory/SimulatedDesktop.h"

#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString storage(const QString &editor)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/" + editor
        + "/User/workspaceStorage";
}

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

// A stored workspace of `editor` whose "folder" is `folder`.
void addWorkspace(const QString &editor, const QString &id, const QString &folder)
{
    const QString dir = storage(editor) + "/" + id;
    QDir().mkpath(dir);
    QFile f(dir + "/workspace.json");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(QJsonObject{{"folder", QUrl::fromLocalFile(folder).toString()}}).toJson());
}

} // namespace

class CopiedFilePathsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_project;
    QByteArray m_realHome = qgetenv("HOME");

private Q_SLOTS:
    void initTestCase()
    {
        QDir(storage("Code")).removeRecursively();
        QDir(storage("Cursor")).removeRecursively();
        touch(m_project.path() + "/src/app/main.cpp");
        touch(m_project.path() + "/docs/a b.md");
        touch(m_project.path() + "/l1/l2/l3/l4/l5/l6/l7/l8/deep.rs");
        touch(m_project.path() + "/l1/l2/l3/l4/l5/l6/l7/l8/l9/deeper.rs");
        qputenv("HOME", QFile::encodeName(m_project.path() + "/home"));
        touch(QDir::homePath() + "/notes.txt");
        addWorkspace("Code", "w1", m_project.path());
    }
    void cleanupTestCase() { qputenv("HOME", m_realHome); }

    void resolves_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected"); // relative to the project; "" none
        const QString p = m_project.path();
        QTest::newRow("file link") << QUrl::fromLocalFile(p + "/src/app/main.cpp").toString() << "Files"
                                   << "src/app/main.cpp";
        QTest::newRow("file link to a folder") << QUrl::fromLocalFile(p + "/src").toString() << "Code"
                                               << "";
        QTest::newRow("absolute folder") << p + "/src"
                                         << "Terminal"
                                         << "";
        QTest::newRow("home path") << "~/notes.txt"
                                   << "Terminal"
                                   << "~/notes.txt";
        QTest::newRow("relative from a terminal") << "src/app/main.cpp"
                                                  << "Terminal"
                                                  << "src/app/main.cpp";
        QTest::newRow("relative from the editor") << "src/app/main.cpp"
                                                  << "Visual Studio Code"
                                                  << "src/app/main.cpp";
        QTest::newRow("bare name from the editor") << "main.cpp"
                                                   << "Code - Insiders"
                                                   << "src/app/main.cpp";
        QTest::newRow("bare name elsewhere") << "main.cpp"
                                             << "Terminal"
                                             << "";
        QTest::newRow("eight levels down") << "deep.rs"
                                           << "Cursor"
                                           << "l1/l2/l3/l4/l5/l6/l7/l8/deep.rs";
        QTest::newRow("nine levels down") << "deeper.rs"
                                          << "Cursor"
                                          << "";
        QTest::newRow("name with a space") << "a b.md"
                                           << "Code"
                                           << "";
        QTest::newRow("word without extension") << "README"
                                                << "Code"
                                                << "";
        QTest::newRow("5000 characters") << QString(5000, 'a') + ".txt"
                                         << "Code"
                                         << "";
    }
    void resolves()
    {
        QFETCH(QString, line);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        ManualClock clock;
        CopiedFilePaths paths(clock);
        const auto url = paths.fileURL(line, source);
        if (expected.isEmpty()) {
            QVERIFY2(!url, qPrintable(url ? url->toString() : QString()));
            return;
        }
        QVERIFY(url);
        const QString want = expected.startsWith("~/") ? QDir::homePath() + expected.mid(1)
                                                       : m_project.path() + "/" + expected;
        QCOMPARE(url->toLocalFile(), want);
    }

    // A scan that found folders is kept 300 s; one that found none is redone.
    void workspaceCache()
    {
        ManualClock clock;
        CopiedFilePaths paths(clock);
        QCOMPARE(paths.recentEditorWorkspaceFolders(), QList<QString>{QDir::cleanPath(m_project.path())});
        QTemporaryDir other;
        addWorkspace("Cursor", "w2", other.path());
        QCOMPARE(paths.recentEditorWorkspaceFolders().size(), 1);
        clock.advance(300 * 1000);
        QCOMPARE(paths.recentEditorWorkspaceFolders().size(), 2);
        QDir(storage("Cursor")).removeRecursively();

        QDir(storage("Code")).rename("w1", "w1.away");
        QDir(storage("Code") + "/w1.away").rename("workspace.json", "gone.json");
        CopiedFilePaths empty(clock);
        QVERIFY(empty.recentEditorWorkspaceFolders().isEmpty());
        QDir(storage("Code") + "/w1.away").rename("gone.json", "workspace.json");
        QCOMPARE(empty.recentEditorWorkspaceFolders().size(), 1);
        QDir(storage("Code")).rename("w1.away", "w1");
    }

    // The poller leaves the workspace lookup to a worker and records the files
    // when it is back; a stop meanwhile drops the change.
    void pollerResolvesOffTheGuiThread()
    {
        QDir(HoldwellConfig::storageDirectory()).removeRecursively();
        ManualClock clock;
        SimulatedDesktop desktop;
        MemoryPasteboard pasteboard{desktop};
        ClipboardManager manager{ClipboardManager::Services{clock, clock, pasteboard}};
        ClipboardMonitor monitor{ClipboardMonitor::Services{pasteboard, desktop.applications(), manager, clock, clock}};
        desktop.applications().launch({7, QStringLiteral("Code"), QStringLiteral("code"), {}, 1});
        desktop.applications().setFrontmost(7);
        monitor.startMonitoring();
        QSignalSpy resolved(&monitor, &ClipboardMonitor::resolved);

        SimulatedDesktop::ClipboardWrite w;
        w.text = "main.cpp\ndocs/a b.md";
        desktop.writeClipboard(w);
        clock.advance(ClipboardMonitor::kPollingIntervalMs);
        QVERIFY(monitor.isResolving());
        QVERIFY(manager.items().isEmpty());
        QTRY_COMPARE(resolved.count(), 1);
        QCOMPARE(manager.items().size(), 2);
        QCOMPARE(manager.items().first().displayText(), QStringLiteral("📁 a b.md"));

        w.text = "missing.cpp";
        desktop.writeClipboard(w);
        clock.advance(ClipboardMonitor::kPollingIntervalMs);
        QTRY_COMPARE(resolved.count(), 2);
        QCOMPARE(manager.items().first().displayText(), QStringLiteral("missing.cpp"));

        w.text = "src/app/main.cpp";
        desktop.writeClipboard(w);
        clock.advance(ClipboardMonitor::kPollingIntervalMs);
        monitor.stopMonitoring();
        QTRY_COMPARE(resolved.count(), 3);
        QCOMPARE(manager.items().size(), 3);
    }
};

VANTORIX_TEST(CopiedFilePathsTest)
#include "tst_CopiedFilePaths.moc"
