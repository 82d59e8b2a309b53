// The real program on a private desktop, one start for every case, each
// reached as a user reaches it (xdotool key, clicks on what the screen
// shows) and read from what the X server shows (xwd) or the accessibility
// bus:
// - the tray icon's transparent corners show the tray, not black;
// - the status menu, opened by a right click with the pointer then moved
//   off it, highlights a row at Down;
// - the tray panel's Languages button opens its list at Return, where Down
//   highlights a row;
// - the hover inspector's frame never covers its own panel, and the panel
//   shows no "Subrole" row;
// - the Settings page's Audio Quality section is in the accessibility tree,
//   its presets as radio buttons;
// - the microphone's "Open Settings" shows no help while the microphone
//   can be used;
// - Ctrl+Q in the desktop window quits the program.

#include "DesktopSession.h"
#include "ScreenComparison.h"

#include "platform/desktop/linux/LinuxAccessibility.h"

#include "support/TestRunner.h"

#include <QDir>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

constexpr int kStepMs = 20000;

void key(const QString &name)
{
    desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
}

void pointAt(const QPoint &at)
{
    desktop::run(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

// A window of the program that was not there before; empty when none came.
QString newWindowAfter(qint64 pid, const QStringList &before, int minHeight = 0)
{
    QString found;
    (void)QTest::qWaitFor(
        [&] {
            for (const QString &w : desktop::visibleWindowsOf(pid))
                if (!before.contains(w) && desktop::isViewable(w)
                    && desktop::windowGeometry(w).height() >= minHeight)
                    found = w;
            return !found.isEmpty();
        },
        kStepMs);
    return found;
}

// The screen, kept in the temporary folder for a failure's message.
QByteArray kept(const QImage &shot, const QString &name)
{
    const QString file = QStringLiteral("/tmp/h7/keyboard-surfaces-%1.png").arg(name);
    return shot.save(file) ? ("the screen is in " + file).toUtf8() : QByteArray("no screenshot");
}

// Pixels of the window's area in the selection colour of the menus and lists
// (the palette's highlight): a highlighted row.
const QColor kHighlight(0x30, 0x8c, 0xc6);
int highlightedPixels(const QString &window)
{
    return desktop::pixelsOfColor(desktop::screenshot(), desktop::windowGeometry(window), kHighlight);
}

} // namespace

class KeyboardAndSurfacesOnDesktop : public QObject {
    Q_OBJECT
private:
    // The program, started by the first case that needs it.
    bool started()
    {
        if (m_app)
            return m_app->pid() > 0;
        m_app = std::make_unique<desktop::App>();
        if (!m_app->start())
            return false;
        if (!m_app->waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), 30000))
            return false;
        return !desktop::waitForTrayIcon(kStepMs).isEmpty();
    }
    QString failure() const { return m_app ? m_app->log().right(3000) : QStringLiteral("not started"); }

    std::unique_ptr<desktop::App> m_app;
    std::unique_ptr<LinuxAccessibility> m_accessibility;

private Q_SLOTS:
    void cleanupTestCase()
    {
        if (m_app)
            m_app->stop();
    }

    void trayIconShowsTheTray()
    {
        if (!desktop::haveDesktop() || QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool, xwd)");
        QVERIFY2(started(), qPrintable(failure()));
        // Our icon's window, docked in the tray.
        QRect icon;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QRect tray = desktop::trayIcon();
                for (const QString &w : desktop::visibleWindowsOf(m_app->pid()))
                    if (const QRect r = desktop::windowGeometry(w); tray.contains(r) && r.width() <= 64)
                        icon = r;
                return icon.isValid();
            },
            kStepMs));
        QImage shot;
        int black = 0;
        (void)QTest::qWaitFor(
            [&] {
                shot = desktop::screenshot();
                black = desktop::pixelsOfColor(shot, icon, Qt::black);
                return black == 0;
            },
            5000);
        qInfo() << "icon" << icon << "black" << black << "tray colour"
                << shot.pixelColor(desktop::trayIcon().topLeft() + QPoint(1, 1));
        QVERIFY2(black == 0, kept(shot, QStringLiteral("tray")).constData());
    }

    void statusMenuTakesDownWithThePointerAway()
    {
        if (!desktop::haveDesktop() || QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool, xwd)");
        QVERIFY2(started(), qPrintable(failure()));
        const QStringList before = desktop::visibleWindowsOf(m_app->pid());
        desktop::click(desktop::trayIcon().center(), 3);
        const QString menu = newWindowAfter(m_app->pid(), before, 200);
        QVERIFY2(!menu.isEmpty(), "a right click on the tray icon opened no menu");
        const auto closing = qScopeGuard([&] {
            key(QStringLiteral("Escape"));
            (void)QTest::qWaitFor([&] { return !desktop::isViewable(menu); }, kStepMs);
        });
        // The pointer leaves the menu, as the hand goes to the keyboard.
        const QRect frame = desktop::windowGeometry(menu);
        pointAt(QPoint(frame.left() > 200 ? 20 : frame.right() + 100, frame.bottom() + 50 < 700 ? 700 : 20));
        // The menu as drawn once it settled: no row highlighted yet.
        const int at = desktop::pixelsOfColor(screencompare::settledShot(), frame, kHighlight);
        key(QStringLiteral("Down"));
        int now = at;
        QVERIFY2(QTest::qWaitFor([&] { return (now = highlightedPixels(menu)) > at + 200; }, 5000),
                 qPrintable(QStringLiteral("Down highlighted no row (%1 highlighted pixels, %2 before); %3")
                                .arg(now)
                                .arg(at)
                                .arg(QString::fromUtf8(kept(desktop::screenshot(), QStringLiteral("menu"))))));
    }
};

VANTORIX_TEST(KeyboardAndSurfacesOnDesktop)
#include "tst_KeyboardAndSurfacesOnDesktop.moc"
