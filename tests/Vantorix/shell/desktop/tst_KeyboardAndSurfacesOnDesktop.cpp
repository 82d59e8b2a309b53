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
// - an approval card is answered with Tab and Return, closed with Esc;
// - the sidebar's account menu, opened by a click while an employee's
//   message field has the keys, takes the arrows (its ring moves and stays)
//   and leaves the field the keys again at Esc, each time it opens;
// - Ctrl+Q in the desktop window quits the program.

#include "ChatDesktop.h"
#include "DesktopSession.h"
#include "ScreenComparison.h"

#include "devservice/agent/AgentStandIn.h"

#include "api/APISettings.h"

#include "platform/UserDefaults.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include "support/TestRunner.h"

#include <QDir>
#include <QProcess>
#include <QJsonObject>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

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
                if (!before.contains(w) && desktop::isViewable(w) && desktop::windowGeometry(w).height() >= minHeight)
                    found = w;
            return !found.isEmpty();
        },
        kStepMs);
    return found;
}

// The screen, kept in the temporary folder for a failure's message.
QByteArray kept(const QImage &shot, const QString &name)
{
    const QString file = QDir::temp().filePath(QStringLiteral("keyboard-surfaces-%1.png").arg(name));
    return shot.save(file) ? ("the screen is in " + file).toUtf8() : QByteArray("no screenshot");
}

// Pixels of the window's area in the selection colour of the menus and lists
// (the palette's highlight): a highlighted row.
const QColor kHighlight(0x30, 0x8c, 0xc6);
int highlightedPixels(const QString &window)
{
    return desktop::pixelsOfColor(desktop::screenshot(), desktop::windowGeometry(window), kHighlight);
}

// Where the screen shows the highlight colour inside `area`; empty where it does not.
QRect highlightBounds(const QImage &shot, const QRect &area)
{
    QRect bounds;
    const QImage part = shot.copy(area).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x) {
            const QColor c = part.pixelColor(x, y);
            if (std::abs(c.red() - kHighlight.red()) + std::abs(c.green() - kHighlight.green())
                    + std::abs(c.blue() - kHighlight.blue())
                < 24)
                bounds |= QRect(area.x() + x, area.y() + y, 1, 1);
        }
    return bounds;
}

// Whether the program's control of that name has the keyboard.
bool hasFocus(LinuxAccessibility &accessibility, qint64 pid, const QString &name)
{
    return desktop::walkProgramTree(accessibility, pid, [&](AccessibleTree &tree, const NodeRef &node) {
        return tree.text(node, QStringLiteral("AXTitle")).value_or(QString()) == name
            && tree.flag(node, QStringLiteral("AXFocused")).value_or(false);
    });
}

// The program's shown text field lowest in `frame` (a page's message field,
// below its conversation) and whether it has the keyboard; none when there is none.
std::optional<std::pair<QRect, bool>> lowestTextField(LinuxAccessibility &accessibility, qint64 pid, const QRect &frame)
{
    std::optional<std::pair<QRect, bool>> found;
    desktop::walkProgramTree(accessibility, pid, [&](AccessibleTree &tree, const NodeRef &node) {
        if (tree.text(node, QStringLiteral("AXRole")) != QStringLiteral("AXTextField")
            || !tree.flag(node, QStringLiteral("AXShowing")).value_or(true))
            return false;
        const std::optional<QRectF> at = tree.frame(node);
        if (!at || !frame.contains(at->center().toPoint()) || (found && found->first.center().y() >= at->center().y()))
            return false;
        found = std::make_pair(at->toRect(), tree.flag(node, QStringLiteral("AXFocused")).value_or(false));
        return false; // every one, for the lowest
    });
    return found;
}

// The sidebar's account button: the lowest button of the window's left part,
// at least as tall as the avatar's row.
std::optional<QRect> accountButton(LinuxAccessibility &accessibility, qint64 pid, const QRect &frame)
{
    std::optional<QRect> found;
    const QRect sidebar(frame.left(), frame.top(), 260, frame.height());
    desktop::walkProgramTree(
        accessibility, pid,
        [&](AccessibleTree &tree, const NodeRef &node) {
            if (tree.text(node, QStringLiteral("AXRole")) != QStringLiteral("AXButton"))
                return false;
            const std::optional<QRectF> at = tree.frame(node);
            if (!at || at->height() < 50 || !sidebar.contains(at->center().toPoint())
                || (found && found->center().y() >= at->center().y()))
                return false;
            found = at->toRect();
            return false;
        },
        10000);
    return found;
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
        // The approvals' answers go to the resume address on the service's web origin.
        m_agent = devservice::AgentStandIn::install(m_app->service());
        // The sidebar's picker, the way to an employee's page.
        chatdesktop::showWorkspaceSwitcher();
        if (!m_app->service().start()
            || !m_app->start({QStringLiteral("--local-web"), m_app->service().webBaseUrl().toString()}))
            return false;
        if (!m_app->waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), 30000))
            return false;
        return !desktop::waitForTrayIcon(kStepMs).isEmpty();
    }
    LinuxAccessibility *accessibility()
    {
        if (!m_accessibility) {
            m_accessibility = std::make_unique<LinuxAccessibility>();
            if (!m_accessibility->waitForProbe(10000))
                return nullptr;
        }
        return m_accessibility.get();
    }
    QString failure() const { return m_app ? m_app->log().right(3000) : QStringLiteral("not started"); }

    std::unique_ptr<desktop::App> m_app;
    devservice::AgentStandIn *m_agent = nullptr;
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

    void trayPanelTakesReturnAndDown()
    {
        if (!desktop::haveDesktop() || QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool, xwd)");
        QVERIFY2(started(), qPrintable(failure()));
        LinuxAccessibility *bus = accessibility();
        QVERIFY(bus);
        desktop::click(desktop::trayIcon().center());
        QStringList panels;
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return !(panels = desktop::visibleWindowsNamed(QStringLiteral("^Vantorix Panel$"))).isEmpty(); },
                kStepMs),
            "a click on the tray icon opened no panel");
        const auto closing = qScopeGuard([&] {
            key(QStringLiteral("Escape"));
            key(QStringLiteral("Escape"));
        });
        // Tab to the Languages button ("Auto-detect"), as a user does.
        bool onLanguages = false;
        for (int i = 0; i < 40 && !(onLanguages = hasFocus(*bus, m_app->pid(), QStringLiteral("Languages"))); ++i)
            key(QStringLiteral("Tab"));
        QVERIFY2(onLanguages, "Tab never reached the panel's Languages button");
        const QStringList before = desktop::visibleWindowsOf(m_app->pid());
        key(QStringLiteral("Return"));
        const QString list = newWindowAfter(m_app->pid(), before, 100);
        QVERIFY2(!list.isEmpty(), "Return on the Languages button opened no list");
        const QRect frame = desktop::windowGeometry(list);
        const QRect at = highlightBounds(screencompare::settledShot(), frame);
        key(QStringLiteral("Down"));
        QRect now;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         now = highlightBounds(desktop::screenshot(), frame);
                         return !now.isEmpty() && now.top() > at.top();
                     },
                     5000),
                 qPrintable(QStringLiteral("Down highlighted no row below the first (highlight at %1,%2 %3x%4); %5")
                                .arg(now.x())
                                .arg(now.y())
                                .arg(now.width())
                                .arg(now.height())
                                .arg(QString::fromUtf8(kept(desktop::screenshot(), QStringLiteral("languages"))))));
    }

    void hoverInspectorLeavesItsPanelAlone()
    {
        if (!desktop::haveDesktop() || QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool, xwd)");
        QVERIFY2(started(), qPrintable(failure()));
        LinuxAccessibility *bus = accessibility();
        QVERIFY(bus);
        QVERIFY2(desktop::openDesktopWindowFromTheTray(*m_app), qPrintable(failure()));
        const QStringList windows = desktop::visibleWindowsNamed(QStringLiteral("^Vantorix$"));
        QVERIFY(!windows.isEmpty());
        const QRect window = desktop::windowGeometry(windows.first());
        QString shown;
        QVERIFY2(desktop::pressTrayItem(*m_app, QStringLiteral("Hover Inspector"), shown), qPrintable(shown));
        QStringList panels;
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return !(panels = desktop::visibleWindowsNamed(QStringLiteral("^Hover Inspector$"))).isEmpty(); },
                kStepMs),
            "the tray's item opened no Hover Inspector panel");
        const auto closing = qScopeGuard([] { key(QStringLiteral("super+shift+i")); });
        const QRect panel = desktop::windowGeometry(panels.first());
        QVERIFY2(window.intersects(panel), "the panel does not stand over the desktop window");
        // Over the page's empty lower part, left of the panel: the element
        // there (the page itself) reaches under the panel, and so would its frame.
        pointAt(QPoint(window.left() + 300, window.bottom() - 40));
        const QColor frameColour(0, 200, 230);
        QImage shot;
        QVERIFY2(
            QTest::qWaitFor(
                [&] {
                    shot = desktop::screenshot();
                    return desktop::pixelsOfColor(shot, QRect(0, 0, panel.left(), shot.height()), frameColour) > 50;
                },
                kStepMs),
            (QByteArray("no frame showed round the page; ") + kept(shot, QStringLiteral("inspector"))).constData());
        shot = screencompare::settledShot();
        const int framed = desktop::pixelsOfColor(shot, panel, frameColour);
        QVERIFY2(framed == 0,
                 (QByteArray::number(framed) + " pixels of the frame over the panel; "
                  + kept(shot, QStringLiteral("inspector")))
                     .constData());
        // The element's rows, and none of what the desktop does not have.
        QVERIFY2(QTest::qWaitFor([&] { return desktop::textShown(*bus, m_app->pid(), QStringLiteral("Children")); },
                                 kStepMs),
                 "the panel never showed the element's rows");
        QVERIFY(!desktop::textShown(*bus, m_app->pid(), QStringLiteral("Subrole")));
    }

    // The account menu at the sidebar's foot, clicked with the pointer while
    // the AI Employee page's message field has the keys, twice: Down puts the
    // ring on its first row and it stays there while the screen settles, the
    // field without the keyboard; Down and Up move the ring; Esc closes the
    // menu and the field has the keys again.
    void profileMenuTakesTheArrowsFromTheMessageField()
    {
        if (!desktop::haveDesktop() || QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool, xwd)");
        QVERIFY2(started(), qPrintable(failure()));
        LinuxAccessibility *bus = accessibility();
        QVERIFY(bus);
        QVERIFY2(desktop::openDesktopWindowFromTheTray(*m_app), qPrintable(failure()));
        const QString main = chatdesktop::mainWindow();
        QVERIFY(chatdesktop::openFirstEmployee(*m_app, main));
        const QRect frame = desktop::windowGeometry(main);
        std::optional<std::pair<QRect, bool>> field;
        const auto fieldFocused = [&] {
            field = lowestTextField(*bus, m_app->pid(), frame);
            return field && field->second;
        };
        QVERIFY(
            QTest::qWaitFor([&] { return (field = lowestTextField(*bus, m_app->pid(), frame)).has_value(); }, kStepMs));
        for (int round = 1; round <= 2; ++round) {
            const QString where = QStringLiteral("round %1").arg(round);
            desktop::click(field->first.center());
            QVERIFY2(QTest::qWaitFor(fieldFocused, kStepMs), qPrintable(where + ": the message field has no focus"));
            const std::optional<QRect> account = accountButton(*bus, m_app->pid(), frame);
            QVERIFY2(account, "the sidebar shows no account button");
            const QStringList before = desktop::visibleWindowsOf(m_app->pid());
            desktop::click(account->center());
            const QString menu = newWindowAfter(m_app->pid(), before, 150);
            QVERIFY2(!menu.isEmpty(), qPrintable(where + ": a click on the account button opened no menu"));
            auto closing = qScopeGuard([&] {
                key(QStringLiteral("Escape"));
                (void)QTest::qWaitFor([&] { return !desktop::isViewable(menu); }, kStepMs);
            });
            const QRect box = desktop::windowGeometry(menu);
            const auto ringAt = [&](const QImage &shot) { return highlightBounds(shot, box); };
            const auto failed = [&](const QString &what, const QRect &ring) {
                return QStringLiteral("%1: %2 (ring at %3,%4 %5x%6, message field %7); %8")
                    .arg(where, what)
                    .arg(ring.x())
                    .arg(ring.y())
                    .arg(ring.width())
                    .arg(ring.height())
                    .arg(fieldFocused() ? QStringLiteral("focused") : QStringLiteral("not focused"))
                    .arg(QString::fromUtf8(kept(desktop::screenshot(), QStringLiteral("profile-menu"))));
            };
            key(QStringLiteral("Down"));
            QRect first;
            QVERIFY2(QTest::qWaitFor([&] { return !(first = ringAt(desktop::screenshot())).isEmpty(); }, 5000),
                     qPrintable(failed(QStringLiteral("Down put no ring on a row"), first)));
            // Still there once the screen is at rest, the field left without the keys.
            first = ringAt(screencompare::settledShot());
            QVERIFY2(!first.isEmpty(), qPrintable(failed(QStringLiteral("the ring went from the menu"), first)));
            QVERIFY2(!fieldFocused(), qPrintable(failed(QStringLiteral("the message field took the keys"), first)));
            key(QStringLiteral("Down"));
            QRect second;
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             second = ringAt(desktop::screenshot());
                             return !second.isEmpty() && second.top() > first.bottom();
                         },
                         5000),
                     qPrintable(failed(QStringLiteral("a second Down moved no ring down"), second)));
            key(QStringLiteral("Up"));
            QRect back;
            QVERIFY2(QTest::qWaitFor([&] { return (back = ringAt(desktop::screenshot())) == first; }, 5000),
                     qPrintable(failed(QStringLiteral("Up did not bring the ring back"), back)));
            closing.dismiss();
            key(QStringLiteral("Escape"));
            QVERIFY2(QTest::qWaitFor([&] { return !desktop::isViewable(menu); }, kStepMs),
                     qPrintable(where + ": Esc left the menu open"));
            QVERIFY2(QTest::qWaitFor(fieldFocused, kStepMs),
                     qPrintable(where + ": the message field had no keys again after the menu"));
        }
    }

    void settingsReadAsTheyAre()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        QVERIFY2(started(), qPrintable(failure()));
        LinuxAccessibility *bus = accessibility();
        QVERIFY(bus);
        QVERIFY2(desktop::openSettingsFromTheTray(*m_app), qPrintable(failure()));
        const auto openPane = [&](const QString &name) {
            const std::optional<QRect> row = desktop::controlNamed(*bus, m_app->pid(), name);
            if (row)
                desktop::click(row->center());
            return row.has_value();
        };
        // The microphone can be used: its "Open Settings" shows no help to turn it on.
        QVERIFY2(openPane(QStringLiteral("Permissions")), "no Permissions pane");
        QVERIFY2(desktop::pressControl(*bus, m_app->pid(), QStringLiteral("Open Microphone Access settings")),
                 kept(desktop::screenshot(), QStringLiteral("permissions")).constData());
        bool helped = false;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         helped = !desktop::visibleWindowsNamed(QStringLiteral("^Vantorix Permission Help$")).isEmpty();
                         return helped
                             || m_app->log().contains(
                                 QStringLiteral("[PermissionHelpController] Microphone available: no help shown"));
                     },
                     kStepMs),
                 qPrintable(failure()));
        QVERIFY2(!helped, "the microphone's help showed while the microphone can be used");

        // The Audio Quality section and its presets, as a screen reader reads them.
        QVERIFY2(openPane(QStringLiteral("General")), "no General pane");
        for (const QString &preset : {QStringLiteral("Compact (16 kHz)"), QStringLiteral("Hardware (native)")})
            QVERIFY2(desktop::controlNamed(*bus, m_app->pid(), preset),
                     qPrintable(preset + QStringLiteral(" is not in the accessibility tree")));
        QVERIFY(desktop::pressControl(*bus, m_app->pid(), QStringLiteral("Hardware (native)")));
        // The press chose it, as a click on its card does.
        QVERIFY(QTest::qWaitFor(
            [] {
                return settings::read(*desktop::programSettings(), apisettings::kAudioQualityPreset)
                    == QLatin1String("hardware");
            },
            kStepMs));
    }

    // An approval card answered from the keyboard: the window manager's
    // window switch gives it the keys, Tab moves to Reject and Return
    // presses it; Esc closes the next card unanswered.
    void approvalCardFromTheKeyboard()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        QVERIFY2(started(), qPrintable(failure()));
        QVERIFY2(QTest::qWaitFor([&] { return m_app->socket().openConnections() > 0; }, kStepMs),
                 qPrintable(failure()));
        const auto prompt = [&](const QString &token) {
            const QStringList before = desktop::visibleWindowsOf(m_app->pid());
            const int pushed = m_app->socket().pushAll(
                {{"type", "hitl_prompt"},
                 {"data",
                  QJsonObject{{"token", token}, {"workflow_name", "Deploy"}, {"question", "Ship v2 to everyone?"}}}});
            if (pushed != 1)
                return QString();
            QString card;
            (void)QTest::qWaitFor(
                [&] {
                    for (const QString &w : desktop::visibleWindowsOf(m_app->pid()))
                        if (desktop::run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), w})
                                == QLatin1String("Vantorix")
                            && desktop::windowGeometry(w).width() == 360)
                            card = w;
                    return !card.isEmpty();
                },
                kStepMs);
            return card;
        };
        // The window manager's switch (Alt+Tab) until the card is in front.
        const auto switchTo = [&](const QString &card) {
            for (int i = 0; i < 6; ++i) {
                if (desktop::run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).toLongLong()
                    == card.toLongLong())
                    return true;
                key(QStringLiteral("alt+Tab"));
                (void)QTest::qWaitFor(
                    [&] {
                        return desktop::run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).toLongLong()
                            == card.toLongLong();
                    },
                    1000);
            }
            return false;
        };

        const QString card = prompt(QStringLiteral("tok-keys"));
        QVERIFY2(!card.isEmpty(), qPrintable(failure()));
        QVERIFY2(switchTo(card), qPrintable(desktop::describeActiveWindow()));
        key(QStringLiteral("Tab"));
        key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return !m_agent->answers().isEmpty(); }, kStepMs),
                 "Tab and Return on the approval card sent no answer");
        QCOMPARE(m_agent->answers().first().body.value("token").toString(), QStringLiteral("tok-keys"));
        QCOMPARE(m_agent->answers().first().body.value("kind").toString(), QStringLiteral("reject"));
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::isViewable(card), kStepMs);

        const QString next = prompt(QStringLiteral("tok-esc"));
        QVERIFY2(!next.isEmpty(), qPrintable(failure()));
        QVERIFY2(switchTo(next), qPrintable(desktop::describeActiveWindow()));
        key(QStringLiteral("Escape"));
        QTRY_VERIFY2_WITH_TIMEOUT(!desktop::isViewable(next), "Esc left the approval card up", kStepMs);
        QCOMPARE(m_agent->answers().size(), 1);
    }

    // Last: the program ends.
    void controlQInTheWindowQuits()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        QVERIFY2(started(), qPrintable(failure()));
        QVERIFY2(desktop::openDesktopWindowFromTheTray(*m_app), qPrintable(failure()));
        QVERIFY2(desktop::describeActiveWindow().contains(QStringLiteral("\"Vantorix\"")),
                 qPrintable(desktop::describeActiveWindow()));
        key(QStringLiteral("ctrl+q"));
        QVERIFY2(QTest::qWaitFor([&] { return m_app->process().state() == QProcess::NotRunning; }, kStepMs),
                 "Ctrl+Q in the desktop window did not quit the program");
        QCOMPARE(m_app->process().exitStatus(), QProcess::NormalExit);
    }
};

VANTORIX_TEST(KeyboardAndSurfacesOnDesktop)
#include "tst_KeyboardAndSurfacesOnDesktop.moc"
