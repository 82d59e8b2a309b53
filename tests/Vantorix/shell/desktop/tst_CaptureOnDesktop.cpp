// Screen context in the running program on a private desktop: another
// application shows a title, a label and a password field; the desktop
// window's Settings page (opened from the tray) holds "Capture" in its
// General pane, and a click on it opens "Screen Context", whose text, read over the accessibility
// bus like any other application's, holds the other application's title and
// label and never its password.

#include "DesktopSession.h"

#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"

#include "platform/desktop/AccessibleTree.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QDir>
#include <QCoreApplication>
#include <QImage>
#include <QDeadlineTimer>
#include <QTest>
#include <QThreadPool>

#include <functional>

namespace {

constexpr int kStepMs = 30000;

// What one read of the program's tree found: the frame of the button titled
// `title`, and the texts of the window titled `window`.
struct ProgramRead {
    std::optional<QRectF> element;
    QStringList windowTexts;
    bool windowFound = false;
};

// Reads the tree away from the GUI thread, as the accessibility layer wants,
// while this thread's event loop (the stand-in) keeps running.
ProgramRead readProgram(LinuxAccessibility &accessibility, qint64 pid, const QString &title, const QString &window)
{
    ProgramRead read;
    QThreadPool reader;
    reader.start([&] {
        accessibility.readTree([&](AccessibleTree &tree) {
            std::function<void(const NodeRef &, int, bool)> visit = [&](const NodeRef &node, int depth, bool inWindow) {
                if (depth > 30)
                    return;
                const std::optional<QString> name = tree.text(node, QStringLiteral("AXTitle"));
                if (!title.isEmpty() && !read.element && name == title
                    && tree.text(node, QStringLiteral("AXRole")) == QStringLiteral("AXButton"))
                    read.element = tree.frame(node);
                if (inWindow) {
                    for (const QString &attribute : {QStringLiteral("AXTitle"), QStringLiteral("AXValue")})
                        if (const auto text = tree.text(node, attribute); text && !text->isEmpty())
                            read.windowTexts << *text;
                }
                for (const NodeRef &child : tree.children(node).value_or(QList<NodeRef>()))
                    visit(child, depth + 1, inWindow);
            };
            for (const NodeRef &w : tree.windows(pid).value_or(QList<NodeRef>())) {
                const bool isWindow = tree.text(w, QStringLiteral("AXTitle")) == window;
                read.windowFound = read.windowFound || isWindow;
                visit(w, 0, isWindow);
            }
        });
    });
    // Every call of the walk has its own time-out.
    while (!reader.waitForDone(0))
        QTest::qWait(20);
    return read;
}

QString programWindow()
{
    const QStringList windows = desktop::visibleWindowsNamed(QStringLiteral("^Vantorix$"));
    return windows.isEmpty() ? QString() : windows.first();
}

} // namespace

class CaptureOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void captureFromSettingsShowsTheOtherApplication()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool, the accessibility bus)");
        LinuxAccessibility accessibility;
        QVERIFY(accessibility.waitForProbe(10000));
        QVERIFY(accessibility.isTrusted());

        testsupport::FieldHelperProcess field;
        QVERIFY(field.start(QStringLiteral("vantorix-capture-field")));
        QCOMPARE(field.command("set line Buy%20milk"), QByteArray("ok"));
        QCOMPARE(field.command("set password hunter2"), QByteArray("ok"));

        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kStepMs),
                 qPrintable(app.log()));

        // The tray's popover opens the desktop window (its "Open Vantorix" key),
        // and Ctrl+, shows Settings, whose first pane is General.
        const QRect icon = desktop::waitForTrayIcon(kStepMs);
        QVERIFY(!icon.isEmpty());
        desktop::click(icon.center());
        QStringList panels;
        QVERIFY(QTest::qWaitFor(
            [&] {
                panels = desktop::visibleWindowsNamed(QStringLiteral("Vantorix Panel"));
                return !panels.isEmpty();
            },
            kStepMs));
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("windowactivate"), QStringLiteral("--sync"), panels.first()});
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+o")});
        QVERIFY2(QTest::qWaitFor([] { return !programWindow().isEmpty(); }, kStepMs),
                 qPrintable(desktop::describeActiveWindow()));
        const QString window = programWindow();
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+comma")});
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Settings"), kStepMs), qPrintable(app.log()));

        // Settings opens on its first pane; its side list holds General, and
        // "Capture" lies below General's first screen: the wheel brings it
        // into the window. Each is clicked where it shows.
        const QRect frame = desktop::windowGeometry(window);
        const auto clickButton = [&](const QString &title) {
            std::optional<QRectF> button;
            const QDeadlineTimer deadline(kStepMs);
            while (!deadline.hasExpired()) {
                button = readProgram(accessibility, app.pid(), title, QString()).element;
                if (button && frame.contains(button->center().toPoint()))
                    break;
                desktop::run(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(frame.center().x()),
                              QString::number(frame.center().y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                              QStringLiteral("5"), QStringLiteral("5")});
            }
            if (!button || !frame.contains(button->center().toPoint()))
                return QStringLiteral("\"%1\" %2 in the window %3,%4 %5x%6")
                    .arg(title,
                         button ? QStringLiteral("at %1,%2").arg(button->x()).arg(button->y())
                                : QStringLiteral("not found"))
                    .arg(frame.x())
                    .arg(frame.y())
                    .arg(frame.width())
                    .arg(frame.height());
            desktop::click(button->center().toPoint());
            return QString();
        };
        QString missing = clickButton(QStringLiteral("General"));
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        missing = clickButton(QStringLiteral("Capture"));
        QVERIFY2(missing.isEmpty(), qPrintable(missing));

        // Every successful capture opens the debug window.
        QVERIFY2(
            QTest::qWaitFor([] { return !desktop::visibleWindowsNamed(QStringLiteral("^Screen Context$")).isEmpty(); },
                            kStepMs),
            qPrintable(app.log()));
        ProgramRead debug;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         debug = readProgram(accessibility, app.pid(), QString(), QStringLiteral("Screen Context"));
                         const QString text = debug.windowTexts.join(QLatin1Char('\n'));
                         return text.contains(QLatin1String("Field helper"))
                             && text.contains(QLatin1String("Shopping list"));
                     },
                     kStepMs),
                 qPrintable(debug.windowTexts.join(QLatin1Char('\n')) + QLatin1Char('\n') + app.log()));
        const QString text = debug.windowTexts.join(QLatin1Char('\n'));
        QVERIFY2(text.contains(QLatin1String("Buy milk")), qPrintable(text));

        // The panel holds its footer whole, below the text list (at least 200
        // high under its header): no button is cut or drawn over the text.
        const QStringList shown = desktop::visibleWindowsNamed(QStringLiteral("^Screen Context$"));
        QVERIFY(!shown.isEmpty());
        const QRect panel = desktop::windowGeometry(shown.first());
        const QImage shot = desktop::screenshot();
        shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("capture_on_desktop.png")));
        for (const QString &title : {QStringLiteral("Refresh"), QStringLiteral("Full Page"),
                                     QStringLiteral("Get Selected"), QStringLiteral("Clear"), QStringLiteral("Copy")}) {
            const std::optional<QRectF> button = readProgram(accessibility, app.pid(), title, QString()).element;
            QVERIFY2(button, qPrintable(title));
            const QRect r = button->toAlignedRect();
            QVERIFY2(panel.contains(r),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in the panel %6,%7 %8x%9")
                                    .arg(title)
                                    .arg(r.x())
                                    .arg(r.y())
                                    .arg(r.width())
                                    .arg(r.height())
                                    .arg(panel.x())
                                    .arg(panel.y())
                                    .arg(panel.width())
                                    .arg(panel.height())));
            QVERIFY2(r.top() - panel.top() >= 230, qPrintable(title + QStringLiteral(" over the text list")));
        }
        QVERIFY2(!text.contains(QLatin1String("hunter2")), qPrintable(text));
        app.stop();
    }
};

VANTORIX_TEST(CaptureOnDesktop)
#include "tst_CaptureOnDesktop.moc"
