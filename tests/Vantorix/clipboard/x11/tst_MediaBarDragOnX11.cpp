// Dragging an image out of the media bar to another program on a real X
// server: the pointer (xdotool, as a user's hand) presses on the image's
// tile and lets go over the field helper's window, a second process that
// takes any drop. What arrives is what file managers and browsers take: the
// PNG bytes and a "text/uri-list" naming a PNG in the private drag folder
// of the runtime folder, with the image's bytes.

#include "clipboard/views/MediaBarView.h"

#include "support/DesktopNeeds.h"
#include "support/FieldHelperProcess.h"
#include "support/FileMode.h"
#include "support/TestRunner.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
const testsupport::DesktopNeeds kDragNeeds{
    .tools = {QStringLiteral("xdotool")}, .display = true, .xcb = true, .runBy = "CTest under Xvfb"};

QByteArray dragPicture()
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}
} // namespace

class MediaBarDragOnX11Test : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void imageDropsAsPngAndFile()
    {
        VANTORIX_SKIP_UNLESS(kDragNeeds);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", runtimeBefore); });

        testsupport::FieldHelperProcess other;
        QVERIFY(other.start());
        const QList<QByteArray> g = other.command("geometry").split(' ');
        QCOMPARE(g.size(), 4);
        // The label at the top of the helper's window takes no drop itself.
        const QPoint target(g[0].toInt() + 60, g[1].toInt() + 12);

        const QByteArray png = dragPicture();
        const ClipboardItem item = ClipboardItem::image(png, QDateTime::currentDateTimeUtc());
        MediaBarView bar(MediaBarModel::Sources{[item] { return QList<ClipboardItem>{item}; }, {}, {}}, 1000);
        bar.move(100, 500);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const QPoint tile = bar.mapToGlobal(bar.slotRect(0).center());

        // Press on the tile, move off it slowly (the drag starts after a few
        // points, and each step waits for the other program's answer), and
        // let go over the helper.
        QStringList steps{QStringLiteral("mousemove"), QString::number(tile.x()), QString::number(tile.y()),
                          QStringLiteral("sleep"),     QStringLiteral("0.3"),     QStringLiteral("mousedown"),
                          QStringLiteral("1")};
        for (int i = 1; i <= 8; ++i) {
            const QPoint at = tile + (target - tile) * i / 8;
            steps << QStringLiteral("sleep") << QStringLiteral("0.15") << QStringLiteral("mousemove")
                  << QString::number(at.x()) << QString::number(at.y());
        }
        steps << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup") << QStringLiteral("1");
        QProcess hand;
        hand.start(QStringLiteral("xdotool"), steps);
        QVERIFY(hand.waitForStarted(5000));
        // This process's loop carries the drag while the hand moves.
        QTRY_VERIFY_WITH_TIMEOUT(hand.state() == QProcess::NotRunning, 20000);
        QByteArray dropped;
        QTRY_VERIFY_WITH_TIMEOUT((dropped = other.command("dropped")) != "none", testsupport::kSettleMs);

        const qsizetype space = dropped.indexOf(' ');
        const QStringList formats = QString::fromUtf8(dropped.left(space)).split(QLatin1Char(','));
        QVERIFY2(formats.contains(QStringLiteral("image/png")), dropped.constData());
        QVERIFY2(formats.contains(QStringLiteral("text/uri-list")), dropped.constData());
        const QUrl url(QUrl::fromPercentEncoding(dropped.mid(space + 1)));
        QVERIFY2(url.isLocalFile(), dropped.constData());
        const QString file = url.toLocalFile();
        const QString folder = QDir(runtime.path()).filePath(QStringLiteral("FennickDrags"));
        QCOMPARE(QFileInfo(file).absolutePath(), folder);
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), png);
        QCOMPARE(testsupport::fileMode(folder), 0700);
        QCOMPARE(testsupport::fileMode(file), 0600);
    }
};

VANTORIX_TEST(MediaBarDragOnX11Test)
#include "tst_MediaBarDragOnX11.moc"
