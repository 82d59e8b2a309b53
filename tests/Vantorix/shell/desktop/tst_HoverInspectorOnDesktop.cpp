// The hover inspector in the real program on a private desktop, opened as a
// user opens it (the tray's "Hover Inspector", then its system-wide key) and
// read through the accessibility bus:
// - over one of the program's own labels it names the widget (its text and
//   its role; its class is among its attributes, the desktop has no subrole);
// - over a Tk window, which is not on the accessibility bus, it names the X
//   window (its title and class);
// - Super+Shift+I closes it and opens it again while another application is
//   in front.

#include "DesktopSession.h"

#include "support/TestRunner.h"

#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTest>

namespace {

constexpr int kInspectorMs = 15000;

// Whether the inspector's panel shows `text` (a node inside the panel's own
// window, not the place the pointer is over).
bool panelShows(LinuxAccessibility &accessibility, qint64 pid, const QString &text)
{
    const QStringList panels = desktop::visibleWindowsNamed(QStringLiteral("^Hover Inspector$"));
    if (panels.isEmpty())
        return false;
    const QRect panel = desktop::windowGeometry(panels.first());
    QList<QRect> where;
    if (!desktop::textShown(accessibility, pid, text, &where))
        return false;
    return std::any_of(where.begin(), where.end(), [&](const QRect &r) { return panel.contains(r.center()); });
}

// For a failure's message: the screen as it was, kept where the message says.
QByteArray panelText()
{
    if (desktop::visibleWindowsNamed(QStringLiteral("^Hover Inspector$")).isEmpty())
        return "no Hover Inspector panel is shown";
    const QString file = QDir::temp().filePath(QStringLiteral("hover-inspector-failure.png"));
    return desktop::screenshot().save(file) ? ("the screen is in " + file).toUtf8() : QByteArray("no screenshot");
}

void pointAt(const QPoint &at)
{
    desktop::run(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

} // namespace

class HoverInspectorOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namesWhatLiesUnderThePointer()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        if (QStandardPaths::findExecutable(QStringLiteral("wish")).isEmpty())
            QSKIP("needs wish (tk)");
        // A Tk window: Tk draws its own widgets and is not on the bus.
        QProcess tk;
        const auto ending = qScopeGuard([&tk] {
            tk.kill();
            tk.waitForFinished(5000);
        });
        tk.start(QStringLiteral("wish"), {});
        QVERIFY(tk.waitForStarted(5000));
        tk.write("wm title . {Tk fixture}\n"
                 "wm geometry . 320x160+80+400\n"
                 "label .l -text {Tk label} -width 30 -height 6\n"
                 "pack .l -fill both -expand 1\n");
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("^Tk fixture$")).isEmpty(), 10000);
        const QString tkWindow = desktop::visibleWindowsNamed(QStringLiteral("^Tk fixture$")).first();

        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), 30000), qPrintable(app.log()));
        QVERIFY2(desktop::openDesktopWindowFromTheTray(app), qPrintable(app.log().right(2000)));
        LinuxAccessibility accessibility;
        QVERIFY(accessibility.waitForProbe(10000));

        QString shown;
        QVERIFY2(desktop::pressTrayItem(app, QStringLiteral("Hover Inspector"), shown), qPrintable(shown));
        QVERIFY2(
            QTest::qWaitFor([] { return !desktop::visibleWindowsNamed(QStringLiteral("^Hover Inspector$")).isEmpty(); },
                            10000),
            "the tray's item opened no Hover Inspector panel");

        // One of our own labels, on the Home page.
        const QString ownText = QStringLiteral("to dictate anywhere");
        QList<QRect> label;
        QVERIFY2(QTest::qWaitFor([&] { return desktop::textShown(accessibility, app.pid(), ownText, &label); }, 10000),
                 "the Home page never showed its hint");
        pointAt(label.first().center());
        QVERIFY2(QTest::qWaitFor([&] { return panelShows(accessibility, app.pid(), QStringLiteral("AXStaticText")); },
                                 kInspectorMs),
                 (QByteArray("over our own label the inspector never named its role (AXStaticText); ") + panelText())
                     .constData());
        QVERIFY(panelShows(accessibility, app.pid(), ownText));

        // The Tk window, brought to the front.
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), tkWindow});
        pointAt(desktop::windowGeometry(tkWindow).center());
        QVERIFY2(QTest::qWaitFor([&] { return panelShows(accessibility, app.pid(), QStringLiteral("Tk fixture")); },
                                 kInspectorMs),
                 (QByteArray("over the Tk window the inspector never named its title; ") + panelText()).constData());
        QVERIFY2(panelShows(accessibility, app.pid(), QStringLiteral("Wish")),
                 (QByteArray("the Tk window's class is not shown; ") + panelText()).constData());

        // Its key closes it and opens it again with Tk in front.
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+i")});
        QVERIFY2(QTest::qWaitFor(
                     [] { return desktop::visibleWindowsNamed(QStringLiteral("^Hover Inspector$")).isEmpty(); }, 10000),
                 "Super+Shift+I did not close the inspector");
        QVERIFY(desktop::describeActiveWindow().contains(QStringLiteral("Tk fixture")));
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+i")});
        QVERIFY2(
            QTest::qWaitFor([] { return !desktop::visibleWindowsNamed(QStringLiteral("^Hover Inspector$")).isEmpty(); },
                            10000),
            "Super+Shift+I did not open the inspector again");
        QVERIFY2(QTest::qWaitFor([&] { return panelShows(accessibility, app.pid(), QStringLiteral("Tk fixture")); },
                                 kInspectorMs),
                 "the inspector opened by its key never named the Tk window");
    }
};

VANTORIX_TEST(HoverInspectorOnDesktop)

#include "tst_HoverInspectorOnDesktop.moc"
