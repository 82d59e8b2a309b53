// The history against the sibling application in another process (a peer
// written in Python from the store's format alone): its adds and deletes
// show at the next tick, its registration is seen, interleaved writers lose
// no revision, and its long write lock refuses our change without holding
// the GUI thread.

#include "Holdwell/store/ClipboardManager.h"
#include "Holdwell/store/core/HoldwellConfig.h"

#include "platform/desktop/memory/MemoryPasteboard.h"
#include "platform/desktop/memory/SimulatedDesktop.h"

#include "support/TestRunner.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
QString peerOutput(const QString &folder, const QStringList &args)
{
    QProcess peer;
    peer.start(QStringLiteral("python3"), QStringList{QStringLiteral(HOLDWELL_PEER_SCRIPT), folder} + args);
    if (!peer.waitForFinished(60000) || peer.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(peer.readAllStandardError());
    return QString::fromUtf8(peer.readAllStandardOutput()).trimmed();
}

QStringList peerTexts(const QList<ClipboardItem> &items)
{
    QStringList t;
    for (const ClipboardItem &i : items)
        t << i.textContent.value_or(QString());
    return t;
}
} // namespace

class ClipboardPeerTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    ManualClock m_clock;
    SimulatedDesktop m_desktop;
    MemoryPasteboard m_pasteboard{m_desktop};
    std::unique_ptr<ClipboardManager> m_manager;

    QString folder() const { return HoldwellConfig::historyDirectory(); }

    // The history's ticks go on (a second each) until it shows `texts`. The
    // next tick is armed when the last read has ended, which a loaded machine
    // delivers after the test's own blocking waits: one advance of the clock
    // may come before the tick it was meant for is armed.
    bool nextTicksShow(const QStringList &texts)
    {
        return QTest::qWaitFor(
            [&] {
                m_clock.advance(1000);
                return peerTexts(m_manager->items()) == texts;
            },
            15000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        HoldwellConfig::setHistoryDirectoryOverride(m_dir.path());
        HoldwellConfig::enableSharedHistory(QStringLiteral("vantorix"));
        m_manager = std::make_unique<ClipboardManager>(ClipboardManager::Services{m_clock, m_clock, m_pasteboard});
        m_manager->open();
    }
    void cleanupTestCase()
    {
        m_manager.reset();
        HoldwellConfig::reset();
    }

    void peerChangesShowAtTheNextTick()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is needed for the peer");
        QTRY_VERIFY(m_manager->usesSharedStore());
        QCOMPARE(peerOutput(folder(), {"register"}), QString());
        const QString id = peerOutput(folder(), {"add", "from the peer"});
        QCOMPARE(id.size(), 36);
        QVERIFY2(nextTicksShow(QStringList{"from the peer"}), qPrintable(peerTexts(m_manager->items()).join('|')));
        QVERIFY(m_manager->companionDetected());
        QCOMPARE(m_manager->items().first().idString(), id);
        QCOMPARE(m_manager->items().first().sourceApplication, std::optional<QString>("Fennick"));
        m_manager->add(ClipboardItem::text("ours", QDateTime::currentDateTimeUtc().addSecs(5)));
        m_manager->waitForStore();
        QCOMPARE(peerOutput(folder(), {"find", "ours"}), QStringLiteral("1"));
        QCOMPARE(peerOutput(folder(), {"delete", id}), QString());
        QVERIFY2(nextTicksShow(QStringList{"ours"}), qPrintable(peerTexts(m_manager->items()).join('|')));
    }

    // Both write at once: every add raises the revision once.
    void interleavedWritersLoseNoRevision()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is needed for the peer");
        QTRY_VERIFY(m_manager->usesSharedStore());
        const qint64 before = peerOutput(folder(), {"revision"}).toLongLong();
        QProcess peer;
        peer.start(QStringLiteral("python3"),
                   {QStringLiteral(HOLDWELL_PEER_SCRIPT), folder(), "addmany", "100", "peer line"});
        QVERIFY(peer.waitForStarted());
        for (int i = 0; i < 100; ++i)
            m_manager->add(ClipboardItem::text(QStringLiteral("our line %1").arg(i), QDateTime::currentDateTimeUtc()));
        QVERIFY(peer.waitForFinished(120000));
        QCOMPARE(peer.exitCode(), 0);
        m_manager->waitForStore();
        QCOMPARE(peerOutput(folder(), {"revision"}).toLongLong(), before + 200);
        QVERIFY(m_manager->storageError().isEmpty());
    }

    void heldWriteLockRefusesOurChange()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is needed for the peer");
        QTRY_VERIFY(m_manager->usesSharedStore());
        QProcess peer;
        peer.start(QStringLiteral("python3"), {QStringLiteral(HOLDWELL_PEER_SCRIPT), folder(), "hold", "6"});
        QVERIFY(peer.waitForReadyRead(30000));
        QCOMPARE(peer.readLine().trimmed(), QByteArray("held"));
        m_manager->add(ClipboardItem::text("refused", QDateTime::currentDateTimeUtc()));
        // The call came back at once; the events of this thread still run.
        QVERIFY(m_manager->storageError().isEmpty());
        bool ticked = false;
        QTimer::singleShot(100, this, [&ticked] { ticked = true; });
        QTRY_VERIFY(ticked);
        QTRY_COMPARE_WITH_TIMEOUT(m_manager->storageError(), ClipboardManager::kSaveFailed, 20000);
        QVERIFY(peer.waitForFinished(20000));
        QCOMPARE(peerOutput(folder(), {"find", "refused"}), QStringLiteral("0"));
    }
};

VANTORIX_TEST(ClipboardPeerTest)
#include "tst_ClipboardPeer.moc"
