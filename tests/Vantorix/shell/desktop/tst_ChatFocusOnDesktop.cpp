// The chat inputs of the real program keep the keys on a private desktop:
// after a click elsewhere in their window and after a trip to another
// application and back, the composer has the focus again and typing goes on
// into it, in the floating chat and on the desktop window's AI Employee and
// chat pages.

#include "ChatDesktop.h"
#include "DesktopSession.h"

#include "settings/core/SettingsPagesSettings.h"

#include "platform/UserDefaults.h"
#include "platform/desktop/AccessibleTree.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"

#include <QTest>

namespace {

struct Composer {
    QString text;
    QRect frame;
    bool focused = false;
};

// The program's lowest shown text field inside `frame` (the composer, below
// the conversation); none when there is none.
std::optional<Composer> composerIn(LinuxAccessibility &accessibility, qint64 pid, const QRect &frame)
{
    std::optional<Composer> found;
    desktop::walkProgramTree(accessibility, pid, [&](AccessibleTree &tree, const NodeRef &node) {
        if (tree.text(node, QStringLiteral("AXRole")) != QStringLiteral("AXTextField")
            || !tree.flag(node, QStringLiteral("AXShowing")).value_or(true))
            return false;
        const std::optional<QRectF> at = tree.frame(node);
        if (!at || !frame.contains(at->center().toPoint()) || (found && found->frame.center().y() >= at->center().y()))
            return false;
        found = Composer{tree.text(node, QStringLiteral("AXValue")).value_or(QString()), at->toRect(),
                         tree.flag(node, QStringLiteral("AXFocused")).value_or(false)};
        return false; // every one, for the lowest
    });
    return found;
}

void type(const QString &text)
{
    desktop::run(QStringLiteral("xdotool"),
                 {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

// Waits until the composer in `frame` has the keyboard focus.
bool composerFocused(LinuxAccessibility &accessibility, qint64 pid, const QRect &frame)
{
    return QTest::qWaitFor(
        [&] {
            const std::optional<Composer> composer = composerIn(accessibility, pid, frame);
            return composer && composer->focused;
        },
        10000);
}

// Waits until the composer in `frame` reads `expected`; says what it read.
bool composerReads(LinuxAccessibility &accessibility, qint64 pid, const QRect &frame, const QString &expected)
{
    std::optional<Composer> read;
    if (QTest::qWaitFor(
            [&] {
                read = composerIn(accessibility, pid, frame);
                return read && read->text == expected;
            },
            10000))
        return true;
    qWarning("the composer reads \"%s\", not \"%s\"", qPrintable(read ? read->text : QStringLiteral("(none)")),
             qPrintable(expected));
    return false;
}

} // namespace

class ChatFocusOnDesktop : public QObject {
    Q_OBJECT

    // Types into the composer of `window` (already focused), clicks at
    // `elsewhere` in the same window, types again, goes to another
    // application and back, types a third time: each piece lands.
    static void keepsTheKeys(desktop::App &app, LinuxAccessibility &accessibility, const QString &window,
                             const QPoint &elsewhere)
    {
        const QRect frame = desktop::windowGeometry(window);
        type(QStringLiteral("ab"));
        QVERIFY(composerReads(accessibility, app.pid(), frame, QStringLiteral("ab")));
        desktop::click(elsewhere);
        QVERIFY2(composerFocused(accessibility, app.pid(), frame), "no focus back after a click in the window");
        type(QStringLiteral("cd"));
        QVERIFY2(composerReads(accessibility, app.pid(), frame, QStringLiteral("abcd")), "after a click in the window");

        testsupport::FieldHelperProcess other;
        QVERIFY(other.start(QStringLiteral("vantorix-chat-focus-other")));
        QCOMPARE(other.command("focus line"), QByteArray("ok"));
        QCOMPARE(other.command("activate"), QByteArray("ok"));
        QVERIFY2(
            QTest::qWaitFor(
                [&] {
                    return desktop::run(QStringLiteral("xdotool"), {"getactivewindow", "getwindowpid"}).toLongLong()
                        == other.pid();
                },
                10000),
            qPrintable(desktop::describeActiveWindow()));
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        QVERIFY2(composerFocused(accessibility, app.pid(), frame), "no focus back after a trip to another application");
        type(QStringLiteral("ef"));
        QVERIFY2(composerReads(accessibility, app.pid(), frame, QStringLiteral("abcdef")),
                 "after a trip to another application");
        QCOMPARE(other.value("line"), QString());
    }

private Q_SLOTS:
    void floatingChat()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        chatdesktop::showWorkspaceSwitcher();
        desktop::App app;
        QVERIFY(chatdesktop::startOnHome(app));
        QVERIFY(chatdesktop::openFirstEmployee(app, chatdesktop::mainWindow()));
        const QString sidebar = chatdesktop::popOut(accessibility, app);
        QVERIFY2(!sidebar.isEmpty(), "Pop out showed no floating chat");
        QRect panel;
        QVERIFY(QTest::qWaitFor(
            [&] {
                panel = desktop::windowGeometry(sidebar);
                return panel.right() == 1279 && panel.height() > 400;
            },
            5000));
        std::optional<Composer> composer;
        QVERIFY(QTest::qWaitFor([&] { return (composer = composerIn(accessibility, app.pid(), panel)).has_value(); },
                                10000));
        desktop::click(composer->frame.center());
        // The conversation's empty middle.
        keepsTheKeys(app, accessibility, sidebar, panel.center());
        app.stop();
    }

    void employeePage()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        chatdesktop::showWorkspaceSwitcher();
        desktop::App app;
        QVERIFY(chatdesktop::startOnHome(app));
        const QString main = chatdesktop::mainWindow();
        QVERIFY(chatdesktop::openFirstEmployee(app, main));
        const QRect frame = desktop::windowGeometry(main);
        std::optional<Composer> composer;
        QVERIFY(QTest::qWaitFor([&] { return (composer = composerIn(accessibility, app.pid(), frame)).has_value(); },
                                10000));
        desktop::click(composer->frame.center());
        // The conversation's empty middle, right of the sidebar.
        keepsTheKeys(app, accessibility, main, QPoint(frame.left() + frame.width() * 2 / 3, frame.center().y()));
        app.stop();
    }

    void chatPage()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        const std::unique_ptr<UserDefaults> written = desktop::programSettings();
        settings::write(*written, settingspagessettings::kShowChat, true);
        written->synchronize();
        desktop::App app;
        QVERIFY(chatdesktop::startOnHome(app));
        const std::optional<QRect> more = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("More"));
        QVERIFY(more);
        desktop::click(more->center());
        const std::optional<QRect> chat = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Chat"));
        QVERIFY(chat);
        desktop::click(chat->center());
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Chat"), 5000), qPrintable(app.log()));
        const QString main = chatdesktop::mainWindow();
        const QRect frame = desktop::windowGeometry(main);
        std::optional<Composer> composer;
        QVERIFY(QTest::qWaitFor([&] { return (composer = composerIn(accessibility, app.pid(), frame)).has_value(); },
                                10000));
        const std::optional<QRect> agent = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Agent"));
        QVERIFY(agent && frame.contains(agent->center()));
        desktop::click(composer->frame.center());
        // A button of the page's header: the agent switch.
        keepsTheKeys(app, accessibility, main, agent->center());
        settings::remove(*written, settingspagessettings::kShowChat);
        written->synchronize();
        app.stop();
    }
};

VANTORIX_TEST(ChatFocusOnDesktop)
#include "tst_ChatFocusOnDesktop.moc"
