// The clipboard poller over the simulated desktop's clipboard, into a local
// history: skipped changes, the program's own text, the forms of a file copy,
// and the poller's states.

#include "Holdwell/store/ClipboardManager.h"
#include "Holdwell/store/ClipboardMonitor.h"
#include "Holdwell/store/SharedClipboardStore.h"
#include "Holdwell/store/core/HoldwellConfig.h"

#include "platform/desktop/memory/MemoryPasteboard.h"
#include "platform/desktop/memory/SimulatedDesktop.h"

#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
using Write = SimulatedDesktop::ClipboardWrite;

// The simulated clipboard, announcing its changes when asked to, as the
// desktop's clipboard does.
class AnnouncingPasteboard : public MemoryPasteboard {
public:
    AnnouncingPasteboard(SimulatedDesktop &desktop, bool announces) : MemoryPasteboard(desktop), m_announces(announces)
    {}
    bool notifyChanges(QObject *context, std::function<void()> changed) override
    {
        if (!m_announces)
            return false;
        m_context = context;
        m_changed = std::move(changed);
        return true;
    }
    void announce()
    {
        if (m_context && m_changed)
            m_changed();
    }
    std::optional<QString> plainText() const override
    {
        ++textReads;
        return MemoryPasteboard::plainText();
    }
    mutable int textReads = 0;

private:
    bool m_announces;
    QPointer<QObject> m_context;
    std::function<void()> m_changed;
};

struct MonitorRig {
    ManualClock clock;
    SimulatedDesktop desktop;
    AnnouncingPasteboard pasteboard;
    ClipboardManager manager{ClipboardManager::Services{clock, clock, pasteboard}};
    ClipboardMonitor monitor{ClipboardMonitor::Services{pasteboard, desktop.applications(), manager, clock, clock}};
    explicit MonitorRig(bool announced = false) : pasteboard(desktop, announced)
    {
        desktop.applications().launch({42, QStringLiteral("Terminal"), QStringLiteral("terminal"), {}, 1});
        desktop.applications().setFrontmost(42);
        monitor.startMonitoring();
    }
    void copy(const Write &w)
    {
        desktop.writeClipboard(w);
        pasteboard.announce();
        clock.advance(ClipboardMonitor::kPollingIntervalMs);
        if (monitor.isResolving()) {
            QSignalSpy resolved(&monitor, &ClipboardMonitor::resolved);
            QVERIFY(resolved.wait(5000));
        }
    }
    QStringList shown() const
    {
        QStringList s;
        for (const ClipboardItem &i : manager.items())
            s << i.displayText();
        return s;
    }
};

Write textWrite(const QString &text)
{
    Write w;
    w.text = text;
    return w;
}
} // namespace

class ClipboardMonitorTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_files;

    QString makeFile(const QString &name)
    {
        const QString path = m_files.path() + "/" + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }

private Q_SLOTS:
    // Each test starts from an empty local history.
    void init() { QDir(HoldwellConfig::storageDirectory()).removeRecursively(); }
    void cleanup() { HoldwellConfig::reset(); }

    // Secrets marked as such are not recorded; the program's own text is,
    // without counting as a copy; white space counts, nothing does not.
    void whatIsRecorded()
    {
        MonitorRig rig;
        QSignalSpy counted(&rig.manager, &ClipboardManager::copyCounted);
        Write concealed = textWrite("hunter2");
        concealed.concealed = true;
        rig.copy(concealed);
        Write manager = textWrite("pw");
        manager.data.insert("org.nspasteboard.ConcealedType", "");
        rig.copy(manager);
        QVERIFY(rig.shown().isEmpty());
        rig.pasteboard.writeTypedText("typed by us");
        rig.clock.advance(500);
        QCOMPARE(rig.shown(), QStringList{"typed by us"});
        QCOMPARE(counted.size(), 0);
        rig.copy(textWrite("  "));
        rig.copy(textWrite(""));
        QCOMPARE(rig.manager.items().size(), 2);
        QCOMPARE(counted.size(), 1);
        QCOMPARE(rig.manager.items().first().sourceApplication, std::optional<QString>("Terminal"));
    }

    // A copy larger than the limits (text in characters, images in PNG
    // bytes) is skipped with a log line and asks for the memory back; one at
    // the limit is kept.
    void sizeLimits_data()
    {
        QTest::addColumn<qsizetype>("textCharacters");
        QTest::addColumn<qsizetype>("imageBytes");
        QTest::addColumn<bool>("kept");
        QTest::newRow("text at the limit") << ClipboardMonitor::kMaxTextCharacters << qsizetype(0) << true;
        QTest::newRow("text over the limit") << ClipboardMonitor::kMaxTextCharacters + 1 << qsizetype(0) << false;
        QTest::newRow("image at the limit") << qsizetype(0) << ClipboardMonitor::kMaxImageBytes << true;
        QTest::newRow("image over the limit") << qsizetype(0) << ClipboardMonitor::kMaxImageBytes + 1 << false;
    }
    void sizeLimits()
    {
        QFETCH(qsizetype, textCharacters);
        QFETCH(qsizetype, imageBytes);
        QFETCH(bool, kept);
        MonitorRig rig;
        QSignalSpy skipped(&rig.monitor, &ClipboardMonitor::largeCopySkipped);
        rig.copy(textWrite("small first"));
        Write big;
        if (textCharacters > 0)
            big.text = QString(textCharacters, QLatin1Char('x'));
        if (imageBytes > 0)
            big.imagePng = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(imageBytes - 8, '\0');
        if (!kept)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[ClipboardMonitor\\] change \\d+ skipped: "));
        rig.copy(big);
        QCOMPARE(rig.manager.items().size(), kept ? 2 : 1);
        QCOMPARE(rig.manager.items().last().displayText(), QStringLiteral("small first"));
        QCOMPARE(skipped.size(), kept ? 0 : 1);
    }

    // A 100 MB text: the line that says it is skipped comes from one read of
    // the text, which is not split into lines to be read as copied paths.
    void aHugeTextIsMeasuredBeforeAnythingElse()
    {
        MonitorRig rig;
        rig.copy(textWrite("small first"));
        Write big;
        big.text = QString(50 * 1024 * 1024, QLatin1Char('x')); // 100 MB as UTF-16
        big.text.replace(1000, 1, QLatin1Char('\n'));
        const int readsBefore = rig.pasteboard.textReads;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("\\[ClipboardMonitor\\] change \\d+ skipped: a text of 52428800 "
                                                "characters passes the limit"));
        rig.copy(big);
        QCOMPARE(rig.pasteboard.textReads - readsBefore, 1);
        QCOMPARE(rig.manager.items().size(), 1);
    }

    void fileForms_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("three file URLs, last on top") << "urls" << QStringList{"📁 c.txt", "📁 b.txt", "📁 a.txt"};
        QTest::newRow("path list drops folders") << "gnome" << QStringList{"📁 a.txt"};
        QTest::newRow("uri list with a comment") << "uri-list" << QStringList{"📁 b.txt"};
        QTest::newRow("capital scheme is text") << "FILE" << QStringList{"FILE://%1/b.txt"};
        QTest::newRow("editor resources") << "resources" << QStringList{"📁 c.txt"};
        QTest::newRow("two absolute paths") << "paths" << QStringList{"📁 b.txt", "📁 a.txt"};
        QTest::newRow("one path unresolved") << "half" << QStringList{"%1/a.txt\nnot/there.txt"};
        QTest::newRow("image") << "image" << QStringList{"📷 Image"};
    }
    void fileForms()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, shown);
        const QString a = makeFile("a.txt"), b = makeFile("b.txt"), c = makeFile("c.txt");
        const QString root = m_files.path();
        MonitorRig rig;
        Write w;
        w.hasText = false;
        if (form == "urls") {
            w.urls = {QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl::fromLocalFile(c)};
        } else if (form == "gnome") {
            w.data.insert("x-special/gnome-copied-files",
                          "copy\n" + QUrl::fromLocalFile(a).toEncoded() + "\n" + QUrl::fromLocalFile(root).toEncoded());
        } else if (form == "uri-list") {
            w.data.insert("text/uri-list", "# a comment\r\n" + QUrl::fromLocalFile(b).toEncoded() + "\r\n");
        } else if (form == "FILE") {
            w = textWrite("FILE://" + b);
        } else if (form == "resources") {
            w.data.insert("application/vnd.code.resources",
                          "[{\"scheme\":\"file\",\"path\":\"" + c.toUtf8()
                              + "\"},{\"scheme\":\"file\",\"path\":\"/no\","
                                "\"external\":\""
                              + QUrl::fromLocalFile(a).toEncoded() + "\"}]");
        } else if (form == "paths") {
            w = textWrite(a + "\n" + b);
        } else if (form == "half") {
            w = textWrite(a + "\nnot/there.txt");
        } else if (form == "image") {
            w.imagePng = "PNG";
        }
        rig.copy(w);
        for (QString &s : shown)
            s.replace(QStringLiteral("%1"), root);
        QCOMPARE(rig.shown(), shown);
    }

    // Files copied together keep their order, the last on top, in the local
    // history and in the one shared with the sibling application (ordered by
    // time there, read back by another connection).
    void filesOfOneCopyKeepTheirOrder_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::newRow("local history") << false;
        QTest::newRow("shared history") << true;
    }
    void filesOfOneCopyKeepTheirOrder()
    {
        QFETCH(bool, shared);
        QTemporaryDir history;
        if (shared) {
            HoldwellConfig::setHistoryDirectoryOverride(history.path());
            HoldwellConfig::enableSharedHistory("vantorix");
        }
        Write w;
        w.hasText = false;
        for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"})
            w.urls << QUrl::fromLocalFile(makeFile(QString::fromLatin1(name)));
        MonitorRig rig;
        rig.manager.open();
        if (shared)
            QTRY_VERIFY(rig.manager.usesSharedStore());
        rig.copy(w);
        const QStringList expected{"📁 d.txt", "📁 c.txt", "📁 b.txt", "📁 a.txt"};
        QTRY_COMPARE(rig.shown(), expected);
        if (!shared)
            return;
        SharedClipboardStore reader(HoldwellConfig::historyDirectory());
        QStringList stored;
        for (const ClipboardItem &item : reader.snapshot(10).items)
            stored << item.displayText();
        QCOMPARE(stored, expected);
        // The manager's own list as read back from the store.
        rig.clock.advance(2000);
        QTRY_COMPARE(rig.shown(), expected);
    }

    void pollerStates_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::addColumn<int>("timersAtRest");
        QTest::newRow("polled") << false << 1;
        QTest::newRow("announced by the desktop: no timer") << true << 0;
    }
    // Copies made while stopped or paused are never recorded, whether the
    // clipboard is polled or announces its changes.
    void pollerStates()
    {
        QFETCH(bool, announced);
        QFETCH(int, timersAtRest);
        MonitorRig rig(announced);
        rig.monitor.pausePolling();
        QVERIFY(rig.monitor.isMonitoring());
        rig.copy(textWrite("while paused"));
        rig.monitor.resumePolling();
        rig.clock.advance(500);
        QVERIFY(rig.shown().isEmpty());
        rig.monitor.startMonitoring();
        rig.monitor.resumePolling();
        rig.copy(textWrite("seen"));
        QCOMPARE(rig.shown(), QStringList{"seen"});
        rig.clock.advance(500); // the history's save is due; the poll's timer stays alone
        QCOMPARE(rig.clock.pendingTimers(), timersAtRest);
        rig.monitor.stopMonitoring();
        rig.copy(textWrite("while stopped"));
        rig.monitor.startMonitoring();
        rig.clock.advance(500);
        QCOMPARE(rig.shown(), QStringList{"seen"});
    }

    // An announced change is read on the next turn of the event loop, not at
    // a tick; one announced while a copied path is looked up on the worker
    // is read once the lookup is back.
    void announcedChangesAreReadAtOnce()
    {
        MonitorRig rig(true);
        rig.desktop.writeClipboard(textWrite("first"));
        rig.pasteboard.announce();
        rig.pasteboard.announce(); // one read for both
        QCOMPARE(rig.clock.pendingTimers(), 1);
        rig.clock.advance(0);
        QCOMPARE(rig.shown(), QStringList{"first"});

        rig.desktop.writeClipboard(textWrite("not/there.txt")); // a relative path: looked up on the worker
        rig.pasteboard.announce();
        rig.clock.advance(0);
        QVERIFY(rig.monitor.isResolving());
        rig.desktop.writeClipboard(textWrite("second"));
        rig.pasteboard.announce();
        rig.clock.advance(0);
        QSignalSpy resolved(&rig.monitor, &ClipboardMonitor::resolved);
        QVERIFY(resolved.wait(5000));
        QCOMPARE(rig.shown(), (QStringList{"second", "not/there.txt", "first"}));
    }
};

VANTORIX_TEST(ClipboardMonitorTest)
#include "tst_ClipboardMonitor.moc"
