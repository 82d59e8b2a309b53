// The clipboard poller over the desktop's own clipboard, another process
// copying: concealed copies skipped, the program's marked text stored but not
// counted, file copies in their forms, and the PRIMARY selection never read.

#include "Holdwell/store/ClipboardManager.h"
#include "Holdwell/store/ClipboardMonitor.h"
#include "Holdwell/store/core/HoldwellConfig.h"

#include "platform/desktop/linux/QtPasteboard.h"
#include "platform/memory/MemoryFrontmostApplication.h"

#include "support/DesktopNeeds.h"
#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {
const testsupport::DesktopNeeds kClipboardNeeds{.display = true, .xcb = true, .runBy = "CTest under Xvfb"};

QByteArray encoded(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}
} // namespace

class ClipboardOnX11Test : public QObject {
    Q_OBJECT
    QTemporaryDir m_files;
    ManualClock m_clock;
    QtPasteboard m_pasteboard;
    MemoryFrontmostApplication m_front;
    std::unique_ptr<ClipboardManager> m_manager;
    std::unique_ptr<ClipboardMonitor> m_monitor;
    testsupport::FieldHelperProcess m_helper;

    // Has the helper copy, then polls once the change has arrived.
    void copied(const QByteArray &command, bool expectChange = true)
    {
        const quint64 before = m_pasteboard.changeCount();
        QCOMPARE(m_helper.command("copy " + command), QByteArray("ok"));
        if (expectChange)
            QTRY_VERIFY(m_pasteboard.changeCount() != before);
        m_monitor->checkForChanges();
    }
    QStringList shown() const
    {
        QStringList s;
        for (const ClipboardItem &i : m_manager->items())
            s << i.displayText();
        return s;
    }
    QString makeFile(const QString &name)
    {
        QFile f(m_files.path() + "/" + name);
        f.open(QIODevice::WriteOnly);
        return f.fileName();
    }

private Q_SLOTS:
    void init()
    {
        QDir(HoldwellConfig::storageDirectory()).removeRecursively();
        m_manager = std::make_unique<ClipboardManager>(ClipboardManager::Services{m_clock, m_clock, m_pasteboard});
        m_monitor = std::make_unique<ClipboardMonitor>(
            ClipboardMonitor::Services{m_pasteboard, m_front, *m_manager, m_clock, m_clock});
        m_monitor->startMonitoring();
    }
    void cleanup()
    {
        m_monitor.reset();
        m_manager.reset();
    }

    void textCopies()
    {
        VANTORIX_SKIP_UNLESS(kClipboardNeeds);
        QVERIFY(m_helper.pid() > 0 || m_helper.start());
        QSignalSpy counted(m_manager.get(), &ClipboardManager::copyCounted);
        copied("text " + encoded("a copied line"));
        QCOMPARE(shown(), QStringList{"a copied line"});
        copied("secret " + encoded("hunter2"));
        copied("marked " + encoded("typed by the program"));
        QCOMPARE(shown(), (QStringList{"typed by the program", "a copied line"}));
        QCOMPARE(counted.size(), 1);
        copied("primary " + encoded("just selected"), false);
        QTest::qWait(200);
        m_monitor->checkForChanges();
        QCOMPARE(shown().size(), 2);
    }

    // The clipboard announces another application's copy: it is recorded on
    // the next turn of the event loop, with no poll and no explicit check.
    void announcedCopies()
    {
        VANTORIX_SKIP_UNLESS(kClipboardNeeds);
        QVERIFY(m_helper.pid() > 0 || m_helper.start());
        QCOMPARE(m_helper.command("copy text " + encoded("announced")), QByteArray("ok"));
        QTRY_VERIFY([this] {
            m_clock.advance(0); // the announced check only, never a poll's interval
            return shown() == QStringList{"announced"};
        }());
    }

    void fileCopies()
    {
        VANTORIX_SKIP_UNLESS(kClipboardNeeds);
        QVERIFY(m_helper.pid() > 0 || m_helper.start());
        const QString a = makeFile("a.txt"), b = makeFile("b.txt"), c = makeFile("c.txt");
        const auto url = [](const QString &path) { return encoded(QUrl::fromLocalFile(path).toString()); };
        copied("files " + url(a) + " " + url(b) + " " + url(c));
        QCOMPARE(shown(), (QStringList{"📁 c.txt", "📁 b.txt", "📁 a.txt"}));
        copied("format x-special/gnome-copied-files "
               + encoded("copy\n" + QUrl::fromLocalFile(b).toString() + "\n"
                         + QUrl::fromLocalFile(m_files.path()).toString()));
        QCOMPARE(shown().first(), QStringLiteral("📁 b.txt"));
        copied("format text/uri-list " + encoded("# dragged\r\n" + QUrl::fromLocalFile(c).toString() + "\r\n"));
        QCOMPARE(shown().first(), QStringLiteral("📁 c.txt"));
        QCOMPARE(shown().size(), 3); // equal copies moved up, not repeated
    }
};

VANTORIX_TEST(ClipboardOnX11Test)
#include "tst_ClipboardOnX11.moc"
