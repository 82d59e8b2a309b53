// The shelf's preview: sizes by content (read on a worker), toggling, the
// outside-click rule with the shelf, and an answer that arrives after the
// preview moved on.

#include "Holdwell/recentmedia/views/RecentMediaPreviewController.h"
#include "Holdwell/store/views/FilePreviews.h"

#include "platform/memory/MemoryScreenProvider.h"

#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <sys/stat.h>

namespace {
struct PreviewRig {
    PreviewRig()
    {
        screens.setScreens({ScreenInfo{QStringLiteral("main"), QRectF(0, 0, 1440, 900), QRectF(0, 40, 1440, 860)}});
        screens.setPointer(QPointF(300, 300));
        controller = std::make_unique<RecentMediaPreviewController>(screens, nullptr, [this] { return shelf; });
    }
    MemoryScreenProvider screens;
    std::optional<QRectF> shelf;
    std::unique_ptr<RecentMediaPreviewController> controller;
};

QString writtenFile(QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}
} // namespace

class RecentMediaPreviewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void thePanelsSizeFollowsWhatItShows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("title");
        QTest::newRow("a text file") << QStringLiteral("text") << QSize(440, 434) << QStringLiteral("notes.txt");
        QTest::newRow("an unreadable file")
            << QStringLiteral("unreadable") << QSize(320, 120) << QStringLiteral("secret.txt");
        QTest::newRow("a text copy") << QStringLiteral("words") << QSize(320, 120) << QStringLiteral("Preview");
    }
    void thePanelsSizeFollowsWhatItShows()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        QFETCH(QString, title);
        QTemporaryDir dir;
        ClipboardItem item;
        if (kind == QLatin1String("text")) {
            item = ClipboardItem::file(
                QUrl::fromLocalFile(writtenFile(dir, QStringLiteral("notes.txt"), "first line\nsecond line\n")),
                QDateTime());
        } else if (kind == QLatin1String("unreadable")) {
            // A folder in the file's place: nothing reads as text.
            const QString path = dir.filePath(QStringLiteral("secret.txt"));
            QVERIFY(QDir().mkpath(path));
            item = ClipboardItem::file(QUrl::fromLocalFile(path), QDateTime());
        } else {
            item = ClipboardItem::text(QStringLiteral("words"), QDateTime());
        }
        PreviewRig rig;
        QSignalSpy shown(rig.controller.get(), &RecentMediaPreviewController::shown);
        rig.controller->toggle(item, {});
        QCOMPARE(rig.controller->activeItemId(), std::optional<QUuid>(item.id));
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(rig.controller->panel()->size(), size);
        QCOMPARE(rig.controller->content().title, title);
        if (kind == QLatin1String("text"))
            QCOMPARE(*rig.controller->content().text, QStringLiteral("first line\nsecond line\n"));
        if (kind == QLatin1String("words"))
            QCOMPARE(rig.controller->content().message, QStringLiteral("Nothing to preview"));
        if (kind == QLatin1String("unreadable"))
            QVERIFY(rig.controller->content().path.endsWith(QStringLiteral("secret.txt")));
    }

    void togglingTwiceClosesAndAnotherItemReplaces()
    {
        PreviewRig rig;
        const ClipboardItem a = ClipboardItem::text(QStringLiteral("a"), QDateTime());
        const ClipboardItem b = ClipboardItem::text(QStringLiteral("b"), QDateTime());
        QSignalSpy shown(rig.controller.get(), &RecentMediaPreviewController::shown);
        rig.controller->toggle(a, {});
        QTRY_COMPARE(shown.count(), 1);
        rig.controller->toggle(b, {});
        QCOMPARE(rig.controller->activeItemId(), std::optional<QUuid>(b.id));
        QTRY_COMPARE(shown.count(), 2);
        rig.controller->toggle(b, {});
        QCOMPARE(rig.controller->activeItemId(), std::nullopt);
        QVERIFY(!rig.controller->panel());
    }

    void anAnswerAfterThePreviewMovedOnShowsNothing()
    {
        PreviewRig rig;
        QTemporaryDir dir;
        // A's file takes a while to read; B replaces it meanwhile.
        const ClipboardItem a = ClipboardItem::file(
            QUrl::fromLocalFile(writtenFile(dir, QStringLiteral("a.txt"), QByteArray(400000, 'a'))), QDateTime());
        const ClipboardItem b = ClipboardItem::text(QStringLiteral("b"), QDateTime());
        rig.controller->toggle(a, {});
        rig.controller->toggle(b, {});
        QTRY_VERIFY(rig.controller->panel());
        QTest::qWait(200);
        // Whatever arrived last, the panel is B's.
        QCOMPARE(rig.controller->content().title, QStringLiteral("Preview"));
        QCOMPARE(rig.controller->panel()->size(), QSize(320, 120));
        QCOMPARE(rig.controller->activeItemId(), std::optional<QUuid>(b.id));
        // Closed before its answer: nothing shows later.
        rig.controller->close();
        rig.controller->toggle(a, {});
        rig.controller->close();
        QTest::qWait(200);
        QVERIFY(!rig.controller->panel());
        QCOMPARE(rig.controller->activeItemId(), std::nullopt);
    }

    // Every reader stuck (a dead network share): by the deadline the panel
    // shows the file by its path, and the content read late changes nothing.
    void aReadThatDoesNotComeShowsThePathByTheDeadline()
    {
        PreviewRig rig;
        QTemporaryDir dir;
        const ClipboardItem item = ClipboardItem::file(
            QUrl::fromLocalFile(writtenFile(dir, QStringLiteral("notes.txt"), "first line\n")), QDateTime());
        QThreadPool &readers = FilePreviews::readers();
        QSemaphore stuck;
        for (int i = 0; i < readers.maxThreadCount(); ++i)
            readers.start([&stuck] { stuck.acquire(); });
        QSignalSpy shown(rig.controller.get(), &RecentMediaPreviewController::shown);
        rig.controller->toggle(item, {});
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, FilePreviews::kPreviewDeadlineMs + 5000);
        QVERIFY(rig.controller->content().path.endsWith(QStringLiteral("notes.txt")));
        QCOMPARE(rig.controller->content().text, std::nullopt);

        stuck.release(readers.maxThreadCount());
        QVERIFY(readers.waitForDone(10000));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(shown.count(), 1);
        QCOMPARE(rig.controller->content().text, std::nullopt);
        QCOMPARE(rig.controller->activeItemId(), std::optional<QUuid>(item.id));
    }

    void clicksInTheShelfKeepItElsewhereClose()
    {
        PreviewRig rig;
        rig.shelf = QRectF(0, 40, 108, 108);
        const ClipboardItem a = ClipboardItem::text(QStringLiteral("a"), QDateTime());
        QSignalSpy shown(rig.controller.get(), &RecentMediaPreviewController::shown);
        rig.controller->toggle(a, {});
        QTRY_COMPARE(shown.count(), 1);
        // In the shelf (y-up 100 is 800 in the window system).
        rig.controller->mouseDown(QPointF(50, 800));
        QVERIFY(rig.controller->activeItemId());
        // In the preview itself.
        rig.controller->mouseDown(QRectF(rig.controller->panel()->geometry()).center());
        QVERIFY(rig.controller->activeItemId());
        rig.controller->closeIfShowing(QUuid::createUuid());
        QVERIFY(rig.controller->activeItemId());
        rig.controller->mouseDown(QPointF(900, 100));
        QCOMPARE(rig.controller->activeItemId(), std::nullopt);
    }
};

VANTORIX_TEST(RecentMediaPreviewTest)
#include "tst_RecentMediaPreview.moc"
