// The editor's web store across a change of account and back, with a
// stand-in editor program that takes a while to write its store out once its
// input closes (as the real one does on a busy machine): the account's next
// editor starts only after the one before has gone, so it reads what that one
// kept; signing out waits for it too before the store's folders go.

#include "pages/WorkflowBrowserStore.h"

#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

namespace {

// Writes "start <store>" when it starts and "end <store>" a moment after its
// input has closed, into the log its environment names.
const char kSlowEditor[] = R"(#!/bin/sh
store=$4
echo "start $store" >> "$EDITOR_LOG"
cat > /dev/null
sleep 0.4
echo "end $store" >> "$EDITOR_LOG"
)";

struct StoreRig {
    QTemporaryDir folder;
    UserDefaults defaults;
    std::unique_ptr<WorkflowBrowserStore> store;

    QString logPath() const { return folder.filePath(QStringLiteral("editor.log")); }
    QStringList log() const
    {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                           : QStringList{};
    }
    bool make()
    {
        const QString editor = folder.filePath(QStringLiteral("editor"));
        QFile f(editor);
        if (!f.open(QIODevice::WriteOnly) || f.write(kSlowEditor) < 0)
            return false;
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        WorkflowBrowserStore::Sources s;
        s.editorPath = editor;
        s.dataRoot = folder.filePath(QStringLiteral("data"));
        s.cacheRoot = folder.filePath(QStringLiteral("cache"));
        const QUrl origin(QStringLiteral("http://127.0.0.1:1000"));
        s.origin = [origin] { return origin; };
        s.origins = [origin] { return QList<QUrl>{origin}; };
        s.openOutside = [](const QUrl &) {};
        s.environment = {QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1"),
                         QStringLiteral("EDITOR_LOG=%1").arg(logPath())};
        store = std::make_unique<WorkflowBrowserStore>(defaults, s);
        return true;
    }
};

} // namespace

class WorkflowBrowserStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theNextEditorOfAStoreStartsWhenTheLastHasGone()
    {
        StoreRig rig;
        QVERIFY(rig.make());
        rig.store->configure(QStringLiteral("dee@example.com"));
        QTRY_COMPARE(rig.log().size(), 1);
        const QString dee = rig.log().first().mid(6);
        rig.store->configure(QStringLiteral("other@example.com"));
        rig.store->configure(QStringLiteral("dee@example.com"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.log().size(), 5, 10000); // two starts of dee's store, one of the other's
        const QStringList log = rig.log();
        QCOMPARE(log.count(QStringLiteral("start ") + dee), 2);
        QVERIFY2(log.indexOf(QStringLiteral("end ") + dee) < log.lastIndexOf(QStringLiteral("start ") + dee),
                 qPrintable(log.join(QStringLiteral(" / "))));
        QVERIFY(rig.store->hasEditor());

        // Signed out after a change of account: dee's folders go once its
        // editor has written them out.
        rig.store->configure(QStringLiteral("other@example.com"));
        const QStringList folders = rig.store->storeFolders(QUrl(QStringLiteral("http://127.0.0.1:1000")),
                                                            QStringLiteral("dee@example.com"));
        QCOMPARE(folders.size(), 2);
        QVERIFY(QDir().mkpath(folders.first()));
        bool cleared = false;
        QCoro::connect(rig.store->clearWebsiteData(QStringLiteral("dee@example.com")), rig.store.get(),
                       [&cleared] { cleared = true; });
        // Within the store's bound for it, with room for a busy machine.
        QTRY_VERIFY2_WITH_TIMEOUT(cleared, qPrintable(rig.log().join(QStringLiteral(" / "))),
                                  2 * WorkflowBrowserStore::kClearBoundMs);
        QVERIFY2(rig.log().count(QStringLiteral("end ") + dee) == 2, qPrintable(rig.log().join(QStringLiteral(" / "))));
        QVERIFY(!QDir(folders.first()).exists());
    }
};

VANTORIX_TEST(WorkflowBrowserStoreTest)
#include "tst_WorkflowBrowserStore.moc"
