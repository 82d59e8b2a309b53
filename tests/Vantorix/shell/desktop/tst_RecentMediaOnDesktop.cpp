// The shelf of copied images as a user has it, on a private desktop with
// the real program and the shared history: another application copies a
// picture and the shelf shows at the work area's bottom-left without taking
// the focus; its tile dragged onto that application arrives as a PNG file of
// the same pixels and leaves the shelf; another process holding the lease
// keeps the shelf away until it ends; a click on a tile opens "Save to" and
// a project there takes the picture.

#include "DesktopSession.h"

#include "Holdwell/store/core/HoldwellConfig.h"
#include "clipboard/core/ClipboardSettings.h"
#include "devservice/ClipboardStandIn.h"

#include "platform/UserDefaults.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include "support/DesktopNeeds.h"
#include "support/FieldHelperProcess.h"
#include "support/HelperImage.h"
#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <memory>
#include <sys/types.h>

namespace {
const testsupport::DesktopNeeds kShelfNeeds{
    {QStringLiteral("xdotool"), QStringLiteral("xprop"), QStringLiteral("flock")},
    true,
    true,
    false,
    QStringLiteral("scripts/with-desktop")};

// The work area the window manager gives (_NET_WORKAREA's first desktop).
QRect workArea()
{
    const QString line = desktop::run(QStringLiteral("xprop"),
                                      {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(line);
    if (!m.hasMatch())
        return {};
    return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

QString activeWindow()
{
    return desktop::run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
}

qulonglong activeWindowId()
{
    const QString line = activeWindow();
    return line.mid(line.lastIndexOf(QLatin1Char(' ')) + 1).toULongLong(nullptr, 16);
}

// The shelf's window, once it shows; empty after the wait.
QString shelfWindow(int timeoutMs)
{
    QString id;
    (void)QTest::qWaitFor(
        [&] {
            const QStringList found = desktop::visibleWindowsNamed(QStringLiteral("^Recent media$"));
            id = found.isEmpty() ? QString() : found.first();
            return !id.isEmpty();
        },
        timeoutMs);
    return id;
}

void dragWithThePointer(QPoint from, QPoint to)
{
    desktop::run(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
    QTest::qWait(100);
    desktop::run(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
    // The drag begins past 4 px, then follows the pointer in steps.
    for (int i = 1; i <= 20; ++i) {
        const QPoint at = from + (to - from) * i / 20;
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        QTest::qWait(30);
    }
    QTest::qWait(300);
    desktop::run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
}

// Kills the process and the children it started (by their ids, from /proc).
void endWithItsChildren(QProcess &process)
{
    const qint64 pid = process.processId();
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (children.open(QIODevice::ReadOnly))
        for (const QByteArray &child : children.readAll().simplified().split(' '))
            if (child.toLongLong() > 0)
                ::kill(pid_t(child.toLongLong()), SIGKILL);
    process.kill();
    process.waitForFinished();
}

void configureShelfRun()
{
    const std::unique_ptr<UserDefaults> settingsFile = desktop::programSettings();
    UserDefaults &d = *settingsFile;
    settings::write(d, clipboardsettings::kHistoryEnabled, true);
    settings::write(d, clipboardsettings::kClearHistoryOnQuit, true);
    d.synchronize();
    HoldwellConfig::reset();
}
} // namespace

class RecentMediaOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aCopiedPictureShowsAndDragsOut()
    {
        VANTORIX_SKIP_UNLESS(kShelfNeeds);
        configureShelfRun();
        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("[AppDelegate] Launch: clipboard monitor")), qPrintable(app.log()));
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        QCOMPARE(helper.command("activate"), QByteArray("ok"));
        const QStringList helperWindows = desktop::visibleWindowsOf(helper.pid());
        QVERIFY(!helperWindows.isEmpty());
        // The other application is in front.
        QVERIFY(QTest::qWaitFor([&] { return activeWindowId() == helperWindows.first().toULongLong(); },
                                testsupport::kSettleMs));
        const QString activeBefore = activeWindow();

        QElapsedTimer shown;
        shown.start();
        QCOMPARE(helper.command("copy image 400 300"), QByteArray("ok"));
        const QString shelf = shelfWindow(testsupport::kSettleMs);
        QVERIFY2(!shelf.isEmpty(), qPrintable(app.log()));
        qInfo() << "the shelf showed" << shown.elapsed() << "ms after the copy";
        const QRect frame = desktop::windowGeometry(shelf);
        const QRect work = workArea();
        QCOMPARE(frame.size(), QSize(108, 108));
        QCOMPARE(frame.left(), work.left());
        QCOMPARE(frame.bottom(), work.bottom());
        QCOMPARE(activeWindow(), activeBefore);

        // The tile onto the other application.
        const QRect target = desktop::windowGeometry(helperWindows.first());
        dragWithThePointer(frame.center(), QPoint(target.center().x(), target.top() + 12));
        QString dropped;
        QVERIFY2(QTest::qWaitFor([&] { return (dropped = QString::fromUtf8(helper.command("dropped"))) != "none"; },
                                 testsupport::kSettleMs),
                 qPrintable(app.log()));
        // "formats urls": the formats joined by ",", then the percent-encoded URLs.
        const QStringList parts = dropped.split(QLatin1Char(' '));
        QVERIFY2(parts.value(0).split(QLatin1Char(',')).contains(QStringLiteral("text/uri-list")), qPrintable(dropped));
        const QUrl url(QUrl::fromPercentEncoding(parts.value(1).split(QLatin1Char(',')).value(0).toUtf8()));
        QCOMPARE(url.scheme(), QStringLiteral("file"));
        QVERIFY(url.path().endsWith(QStringLiteral(".png")));
        const QImage arrived(url.toLocalFile());
        QCOMPARE(arrived.convertToFormat(QImage::Format_RGB32),
                 testsupport::helperImage(400, 300).convertToFormat(QImage::Format_RGB32));
        // Accepted: the tile leaves, and with it the shelf.
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::isViewable(shelf), testsupport::kSettleMs);
        QVERIFY(!app.log().contains(QStringLiteral("recent media shelf: not available")));
        app.stop();
    }

    void anotherHolderOfTheLeaseKeepsTheShelfAway()
    {
        VANTORIX_SKIP_UNLESS(kShelfNeeds);
        configureShelfRun();
        const QString history = HoldwellConfig::historyDirectory();
        QVERIFY(QDir().mkpath(history));
        QProcess holder;
        holder.start(QStringLiteral("flock"),
                     {QStringLiteral("-n"), history + QStringLiteral("/recent-media-presentation.lock"),
                      QStringLiteral("sleep"), QStringLiteral("300")});
        QVERIFY(holder.waitForStarted(5000));
        // However the test ends, the holder and its command go.
        const std::unique_ptr<QProcess, void (*)(QProcess *)> ending(&holder, [](QProcess *p) {
            if (p->state() != QProcess::NotRunning)
                endWithItsChildren(*p);
        });
        QVERIFY(!holder.waitForFinished(500)); // it holds the lock

        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("[AppDelegate] Launch: clipboard monitor")), qPrintable(app.log()));
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        QCOMPARE(helper.command("copy image 120 90"), QByteArray("ok"));
        // The copy is in the history, and no shelf shows.
        QVERIFY(app.waitForLog(QStringLiteral("[ClipboardMonitor] change"), testsupport::kSettleMs));
        QTest::qWait(1500);
        QVERIFY(shelfWindow(0).isEmpty());

        // flock runs the command with the locked file open: the lock ends
        // with both processes.
        endWithItsChildren(holder);
        // The next ownership tick takes over.
        QVERIFY2(app.waitForLog(QStringLiteral("[RecentMediaWindowController] holds the shelf")),
                 qPrintable(app.log()));
        QElapsedTimer shown;
        shown.start();
        QCOMPARE(helper.command("copy image 160 90"), QByteArray("ok"));
        QVERIFY2(!shelfWindow(testsupport::kSettleMs).isEmpty(), qPrintable(app.log()));
        qInfo() << "after the holder ended, the shelf showed" << shown.elapsed() << "ms after the copy";
        app.stop();
    }

    void aTileSavesToAProject()
    {
        VANTORIX_SKIP_UNLESS(kShelfNeeds);
        configureShelfRun();
        desktop::App app;
        auto *standIn = devservice::ClipboardStandIn::of(app.service());
        // The projects are on the service's web origin.
        QVERIFY(app.service().start());
        QVERIFY(app.start({QStringLiteral("--local-web"), app.service().webBaseUrl().toString()}));
        standIn->projects[app.userId()] = {
            QJsonObject{{"id", "p-moodboard"}, {"name", "Moodboard"}, {"color", "#3366FF"}, {"asset_count", 2}}};
        QVERIFY2(app.waitForLog(QStringLiteral("[AppDelegate] Launch: clipboard monitor")), qPrintable(app.log()));
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        QCOMPARE(helper.command("copy image 200 100"), QByteArray("ok"));
        const QString shelf = shelfWindow(testsupport::kSettleMs);
        QVERIFY2(!shelf.isEmpty(), qPrintable(app.log()));
        desktop::click(desktop::windowGeometry(shelf).center());
        QVERIFY2(QTest::qWaitFor([] { return !desktop::visibleWindowsNamed(QStringLiteral("^Save to$")).isEmpty(); },
                                 testsupport::kSettleMs),
                 qPrintable(app.log()));
        LinuxAccessibility accessibility;
        const std::optional<QRect> row = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Moodboard"));
        QVERIFY2(row, qPrintable(app.log()));
        desktop::click(row->center());
        QVERIFY2(QTest::qWaitFor([&] { return !standIn->assets.isEmpty(); }, testsupport::kSettleMs),
                 qPrintable(app.log()));
        QCOMPARE(standIn->assets.first().projectId, QStringLiteral("p-moodboard"));
        QVERIFY(QImage::fromData(standIn->assets.first().file).size() == QSize(200, 100));
        app.stop();
    }

    // "New project…" takes the keys while the application in front stays
    // active: a name typed there and Return make the project, and the
    // picture goes into it.
    void aTileSavesToANewProjectTypedInTheMenu()
    {
        VANTORIX_SKIP_UNLESS(kShelfNeeds);
        configureShelfRun();
        desktop::App app;
        auto *standIn = devservice::ClipboardStandIn::of(app.service());
        QVERIFY(app.service().start());
        QVERIFY(app.start({QStringLiteral("--local-web"), app.service().webBaseUrl().toString()}));
        standIn->projects[app.userId()] = {
            QJsonObject{{"id", "p-moodboard"}, {"name", "Moodboard"}, {"color", "#3366FF"}, {"asset_count", 2}}};
        QVERIFY2(app.waitForLog(QStringLiteral("[AppDelegate] Launch: clipboard monitor")), qPrintable(app.log()));
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        QCOMPARE(helper.command("copy image 160 120"), QByteArray("ok"));
        const QString shelf = shelfWindow(testsupport::kSettleMs);
        QVERIFY2(!shelf.isEmpty(), qPrintable(app.log()));
        desktop::click(desktop::windowGeometry(shelf).center());
        QVERIFY2(QTest::qWaitFor([] { return !desktop::visibleWindowsNamed(QStringLiteral("^Save to$")).isEmpty(); },
                                 testsupport::kSettleMs),
                 qPrintable(app.log()));
        // The list has come (its row shows) before the keys are typed.
        LinuxAccessibility accessibility;
        QVERIFY2(desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Moodboard")), qPrintable(app.log()));
        desktop::run(
            QStringLiteral("xdotool"),
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("Travel")});
        // The arrow button shows once the field holds a name.
        QVERIFY2(desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Create project")),
                 "the typed name did not reach the field");
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY2(QTest::qWaitFor([&] { return !standIn->assets.isEmpty(); }, testsupport::kSettleMs),
                 qPrintable(app.log()));
        const QList<QJsonObject> projects = standIn->projects.value(app.userId());
        QCOMPARE(projects.size(), 2);
        QCOMPARE(projects.first().value(QStringLiteral("name")).toString(), QStringLiteral("Travel"));
        QCOMPARE(standIn->assets.first().projectId, projects.first().value(QStringLiteral("id")).toString());
        QTRY_VERIFY_WITH_TIMEOUT(desktop::visibleWindowsNamed(QStringLiteral("^Save to$")).isEmpty(),
                                 testsupport::kSettleMs);
        app.stop();
    }
};

VANTORIX_TEST(RecentMediaOnDesktop)
#include "tst_RecentMediaOnDesktop.moc"
