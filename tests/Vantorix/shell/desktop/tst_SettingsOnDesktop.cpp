// The settings page of the running program on a private desktop: opened from
// the tray's popover with Ctrl+O and Ctrl+,, its General pane's "Start at
// login" switch, clicked where the accessibility tree puts it, removes the
// desktop's autostart entry (which the first start wrote) and writes it again.

#include "DesktopSession.h"

#include "support/TestRunner.h"

#include "platform/desktop/AccessibleTree.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <QThreadPool>

namespace {

QString settingsWindow()
{
    const QStringList windows = desktop::visibleWindowsNamed(QStringLiteral("^Vantorix$"));
    return windows.isEmpty() ? QString() : windows.first();
}

// Where on screen the program's control of that accessible name lies; read
// off the GUI thread, as the accessibility service must be.
std::optional<QRect> elementNamed(LinuxAccessibility &accessibility, qint64 pid, const QString &name)
{
    std::optional<QRectF> found;
    QThreadPool reader;
    reader.start([&] {
        const QDeadlineTimer deadline(10000);
        while (!found && !deadline.hasExpired()) {
            accessibility.readTree([&](AccessibleTree &tree) {
                std::function<void(const NodeRef &, int)> find = [&](const NodeRef &node, int depth) {
                    if (found || depth > 40)
                        return;
                    // The control, not a label that reads the same.
                    if (tree.text(node, QStringLiteral("AXTitle")) == name
                        && tree.text(node, QStringLiteral("AXRole")) != QStringLiteral("AXStaticText")) {
                        const std::optional<QRectF> frame = tree.frame(node);
                        if (frame && !frame->isEmpty())
                            found = frame;
                    }
                    for (const NodeRef &child : tree.children(node).value_or(QList<NodeRef>()))
                        find(child, depth + 1);
                };
                for (const NodeRef &window : tree.windows(pid).value_or(QList<NodeRef>()))
                    find(window, 0);
            });
            if (!found)
                QThread::msleep(100);
        }
    });
    while (!reader.waitForDone(10))
        QCoreApplication::processEvents(); // the stand-in answers meanwhile
    if (!found)
        return std::nullopt;
    return found->toRect();
}

} // namespace

class SettingsOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startAtLoginWritesAndRemovesTheAutostartEntry()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")), qPrintable(app.log()));
        QRect icon;
        QVERIFY(QTest::qWaitFor(
            [&] {
                icon = desktop::trayIcon();
                return icon.width() >= 20;
            },
            5000));
        desktop::click(icon.center());
        QStringList panels;
        QVERIFY(QTest::qWaitFor(
            [&panels] {
                panels = desktop::visibleWindowsNamed(QStringLiteral("Vantorix Panel"));
                return !panels.isEmpty();
            },
            5000));
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("windowactivate"), QStringLiteral("--sync"), panels.first()});
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+o")});
        QVERIFY2(QTest::qWaitFor([] { return !settingsWindow().isEmpty(); }, 5000),
                 qPrintable(desktop::describeActiveWindow()));
        const QString window = settingsWindow();
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+comma")});
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Settings"), 5000), qPrintable(app.log()));

        const std::optional<QRect> general = elementNamed(accessibility, app.pid(), QStringLiteral("General"));
        QVERIFY2(general, "the General pane's row is not in the accessibility tree");
        desktop::click(general->center());
        const QString entry = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/vantorix.desktop");
        const bool before = QFileInfo::exists(entry);
        for (bool expected : {!before, before}) {
            const std::optional<QRect> toggle =
                elementNamed(accessibility, app.pid(), QStringLiteral("Start at login"));
            QVERIFY2(toggle, "the switch is not in the accessibility tree");
            desktop::click(toggle->center());
            QTRY_COMPARE_WITH_TIMEOUT(QFileInfo::exists(entry), expected, 5000);
        }
        app.stop();
    }
};

VANTORIX_TEST(SettingsOnDesktop)
#include "tst_SettingsOnDesktop.moc"
