// The clipboard panels as a user has them, in the real program on a private
// desktop: another application copies two lines, Super+Shift+V shows the
// history panel while that application's window stays the active one, a drag
// on its edge moves it, typing filters the rows, and Return pastes the
// entry into its field; the panel opens on the desktop's screen (1280 x 800)
// under the pointer wherever the pointer is; Super+Shift+C, a question and
// Return type the stand-in's streamed answer into the field; Ask AI opened
// from the history panel (by its button, or by the Ask-AI key, which the
// panel's keyboard grab hands on) takes the keys once that panel has gone.

#include "DesktopSession.h"

#include "Holdwell/store/core/HoldwellConfig.h"
#include "clipboard/core/ClipboardSettings.h"

#include "devservice/ClipboardStandIn.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"

// Keys through XTest as a keyboard sends them.
#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <optional>

namespace {

constexpr int kPanelStepMs = 20000;

// How many rows of the shared history hold that text (the sibling's view).
QString historyRows(const QString &text)
{
    QProcess peer;
    peer.start(
        QStringLiteral("python3"),
        {QStringLiteral(HOLDWELL_PEER_SCRIPT), HoldwellConfig::historyDirectory(), QStringLiteral("find"), text});
    if (!peer.waitForFinished(30000) || peer.exitCode() != 0)
        return QStringLiteral("failed");
    return QString::fromUtf8(peer.readAllStandardOutput()).trimmed();
}

qint64 activeWindowPid()
{
    return desktop::run(QStringLiteral("xdotool"), {"getactivewindow", "getwindowpid"}).toLongLong();
}

void pressWithSuperShift(xtest::Keyboard &keys, unsigned long key)
{
    keys.press(XK_Super_L);
    keys.press(XK_Shift_L);
    keys.tap(key);
    keys.release(XK_Shift_L);
    keys.release(XK_Super_L);
}

// The history switched on (and emptied at quit) for the program's run.
void switchHistoryOn(bool on)
{
    // The settings file the program reads.
    const std::unique_ptr<UserDefaults> settingsFile = desktop::programSettings();
    UserDefaults &d = *settingsFile;
    if (on) {
        settings::write(d, clipboardsettings::kHistoryEnabled, true);
        settings::write(d, clipboardsettings::kClearHistoryOnQuit, true);
    } else {
        settings::remove(d, clipboardsettings::kHistoryEnabled);
        settings::remove(d, clipboardsettings::kClearHistoryOnQuit);
    }
    d.synchronize();
    HoldwellConfig::reset();
}

// The root window's size: the desktop's one screen.
QSize screenSize()
{
    const QStringList parts = desktop::run(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")})
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}

// The one visible history panel's frame (none while it is replaced).
std::optional<QRect> historyPanelFrame()
{
    const QStringList panels = desktop::visibleWindowsNamed(QStringLiteral("Clipboard History"));
    if (panels.size() != 1)
        return std::nullopt;
    return desktop::windowGeometry(panels.first());
}

} // namespace

class ClipboardPanelOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pickedEntryLandsInTheFieldInFront()
    {
        if (!desktop::haveDesktop() || QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("needs a private desktop and python3; scripts/with-desktop runs this");
        switchHistoryOn(true);

        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("[AppDelegate] Launch: clipboard monitor"), kPanelStepMs),
                 qPrintable(app.log()));
        QVERIFY2(app.waitForLog(QStringLiteral("HotkeyHandler: Started listening"), kPanelStepMs),
                 qPrintable(app.log()));

        testsupport::FieldHelperProcess field;
        QVERIFY(field.start(QStringLiteral("vantorix-clipboard-field")));
        QCOMPARE(field.command("focus line"), QByteArray("ok"));
        QCOMPARE(field.command("activate"), QByteArray("ok"));
        QVERIFY2(QTest::qWaitFor([&] { return activeWindowPid() == field.pid(); }, kPanelStepMs),
                 qPrintable(desktop::describeActiveWindow()));

        for (const char *text : {"alpha", "beta"}) {
            QCOMPARE(field.command(QByteArray("copy text ") + text), QByteArray("ok"));
            QVERIFY2(QTest::qWaitFor([&] { return historyRows(QString::fromLatin1(text)) == "1"; }, kPanelStepMs),
                     qPrintable(app.log()));
        }

        xtest::Keyboard keys;
        QVERIFY(keys.isValid());
        pressWithSuperShift(keys, XK_v);
        QVERIFY2(app.waitForLog(QStringLiteral("[ClipboardFeatureCoordinator] history panel shown"), kPanelStepMs),
                 qPrintable(app.log()));
        QVERIFY(QTest::qWaitFor(
            [] { return !desktop::visibleWindowsNamed(QStringLiteral("Clipboard History")).isEmpty(); }, kPanelStepMs));
        // The panel takes the keys without taking the active window.
        QCOMPARE(activeWindowPid(), field.pid());

        // A drag on the panel's edge beside the rows moves the
        // panel; the field stays in front and the panel keeps the keys.
        const QString panel = desktop::visibleWindowsNamed(QStringLiteral("Clipboard History")).first();
        const QRect before = desktop::windowGeometry(panel);
        const QPoint grip(before.left() + 5, before.top() + 200);
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y()),
                      QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int step = 0; step < 6; ++step) {
            desktop::run(QStringLiteral("xdotool"),
                         {QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("10"),
                          QStringLiteral("-5")});
            QTest::qWait(30);
        }
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
        QPoint moved;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         moved = desktop::windowGeometry(panel).topLeft() - before.topLeft();
                         return moved == QPoint(60, -30);
                     },
                     kPanelStepMs),
                 qPrintable(QStringLiteral("moved by %1,%2").arg(moved.x()).arg(moved.y())));
        QCOMPARE(activeWindowPid(), field.pid());

        for (unsigned long key : {XK_b, XK_e, XK_t})
            keys.tap(key);
        keys.tap(XK_Return);
        QString landed;
        QVERIFY2(QTest::qWaitFor([&] { return !(landed = field.value("line")).isEmpty(); }, kPanelStepMs),
                 qPrintable(app.log()));
        QCOMPARE(landed, QStringLiteral("beta"));
        QVERIFY(app.log().contains(QStringLiteral("[ClipboardFeatureCoordinator] pasted into ")));

        app.stop();
        switchHistoryOn(false);
    }

    // The panel is 420 x 480, centred on the pointer with its top 20 pixels
    // below it, kept on the screen (the left and bottom edges win).
    void panelOpensOnTheScreenUnderThePointer()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs a private desktop and xdotool; scripts/with-desktop runs this");
        QCOMPARE(screenSize(), QSize(1280, 800));
        switchHistoryOn(true);
        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("HotkeyHandler: Started listening"), kPanelStepMs),
                 qPrintable(app.log()));
        testsupport::FieldHelperProcess field;
        QVERIFY(field.start(QStringLiteral("vantorix-placement-field")));
        QCOMPARE(field.command("activate"), QByteArray("ok"));
        QVERIFY2(QTest::qWaitFor([&] { return activeWindowPid() == field.pid(); }, kPanelStepMs),
                 qPrintable(desktop::describeActiveWindow()));

        struct Case {
            const char *where;
            QPoint pointer;
            QRect panel;
        };
        const Case cases[] = {
            // Centred would start left of the screen: the left edge holds it.
            {"near the top left corner", QPoint(200, 150), QRect(0, 170, 420, 480)},
            {"in the middle", QPoint(640, 250), QRect(430, 270, 420, 480)},
            // No room below: the bottom edge holds it, over the pointer.
            {"near the bottom right corner", QPoint(1200, 700), QRect(860, 320, 420, 480)},
        };
        xtest::Keyboard keys;
        QVERIFY(keys.isValid());
        for (const Case &c : cases) {
            desktop::run(QStringLiteral("xdotool"),
                         {QStringLiteral("mousemove"), QString::number(c.pointer.x()), QString::number(c.pointer.y())});
            pressWithSuperShift(keys, XK_v);
            std::optional<QRect> frame;
            QVERIFY2(QTest::qWaitFor([&] { return (frame = historyPanelFrame()) == c.panel; }, kPanelStepMs),
                     qPrintable(QStringLiteral("%1: the panel is at %2,%3 %4x%5")
                                    .arg(QLatin1String(c.where))
                                    .arg(frame ? frame->x() : -1)
                                    .arg(frame ? frame->y() : -1)
                                    .arg(frame ? frame->width() : -1)
                                    .arg(frame ? frame->height() : -1)));
            QVERIFY2(QRect(QPoint(0, 0), screenSize()).contains(*frame), c.where);
            // Escape closes it; the panel holds the keyboard while it is shown
            // (it takes it a moment after the window manager maps it).
            const int opened = int(&c - cases) + 1;
            QVERIFY2(QTest::qWaitFor(
                         [&] { return app.log().count(QStringLiteral("the panel holds the keyboard")) == opened; },
                         kPanelStepMs),
                     c.where);
            keys.tap(XK_Escape);
            QVERIFY2(QTest::qWaitFor(
                         [] { return desktop::visibleWindowsNamed(QStringLiteral("Clipboard History")).isEmpty(); },
                         kPanelStepMs),
                     c.where);
        }
        QCOMPARE(activeWindowPid(), field.pid());

        app.stop();
        switchHistoryOn(false);
    }

    void askedAnswerIsTypedIntoTheFieldInFront()
    {
        if (!desktop::haveDesktop() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs a private desktop and xdotool; scripts/with-desktop runs this");
        switchHistoryOn(true);
        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("HotkeyHandler: Started listening"), kPanelStepMs),
                 qPrintable(app.log()));

        testsupport::FieldHelperProcess field;
        QVERIFY(field.start(QStringLiteral("vantorix-ask-field")));
        QCOMPARE(field.command("focus line"), QByteArray("ok"));
        QCOMPARE(field.command("activate"), QByteArray("ok"));
        QVERIFY2(QTest::qWaitFor([&] { return activeWindowPid() == field.pid(); }, kPanelStepMs),
                 qPrintable(desktop::describeActiveWindow()));

        xtest::Keyboard keys;
        QVERIFY(keys.isValid());
        pressWithSuperShift(keys, XK_c);
        QVERIFY(QTest::qWaitFor([] { return !desktop::visibleWindowsNamed(QStringLiteral("Ask AI")).isEmpty(); },
                                kPanelStepMs));
        QCOMPARE(activeWindowPid(), field.pid());
        for (unsigned long key : {XK_h, XK_i})
            keys.tap(key);
        keys.tap(XK_Return);

        // The stand-in streams "Hello", " world"; each piece is pasted into the field.
        QString landed;
        QVERIFY2(QTest::qWaitFor([&] { return (landed = field.value("line")) == "Hello world"; }, kPanelStepMs),
                 qPrintable(landed + "\n"));
        const auto *standIn = devservice::ClipboardStandIn::of(app.service());
        QVERIFY(standIn);
        QCOMPARE(standIn->questions.size(), 1);
        QVERIFY(QJsonDocument(standIn->questions.first()).toJson().contains("hi"));

        app.stop();
        switchHistoryOn(false);
    }

    // Ask AI opened by the history panel's Switch to AI button (pressed as
    // a screen reader does) holds the keys after the history panel has faded
    // out and gone: typing goes into its field, not into the application in
    // front, and Escape closes it.
    void askAIFromTheHistoryTakesTheKeys_data()
    {
        QTest::addColumn<bool>("byTheKey");
        QTest::newRow("the switch button") << false;
        // The history panel holds the keyboard: the Ask-AI key reaches the
        // program through the panel, not through its system-wide grab.
        QTest::newRow("the Ask AI key") << true;
    }

    void askAIFromTheHistoryTakesTheKeys()
    {
        QFETCH(bool, byTheKey);
        if (!desktop::haveDesktop())
            QSKIP("needs a private desktop and xdotool; scripts/with-desktop runs this");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        switchHistoryOn(true);
        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("HotkeyHandler: Started listening"), kPanelStepMs),
                 qPrintable(app.log()));
        testsupport::FieldHelperProcess field;
        QVERIFY(field.start(QStringLiteral("vantorix-ask-over-history")));
        QCOMPARE(field.command("focus line"), QByteArray("ok"));
        QCOMPARE(field.command("activate"), QByteArray("ok"));
        QVERIFY2(QTest::qWaitFor([&] { return activeWindowPid() == field.pid(); }, kPanelStepMs),
                 qPrintable(desktop::describeActiveWindow()));

        xtest::Keyboard keys;
        QVERIFY(keys.isValid());
        const auto grabs = [&] { return app.log().count(QStringLiteral("the panel holds the keyboard")); };
        pressWithSuperShift(keys, XK_v);
        QVERIFY2(QTest::qWaitFor([&] { return grabs() == 1; }, kPanelStepMs), qPrintable(app.log()));
        QVERIFY(!desktop::visibleWindowsNamed(QStringLiteral("Clipboard History")).isEmpty());
        if (byTheKey)
            pressWithSuperShift(keys, XK_c);
        else
            QVERIFY(desktop::pressControl(accessibility, app.pid(), QStringLiteral("Switch to AI")));
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return grabs() == 2 && !desktop::visibleWindowsNamed(QStringLiteral("Ask AI")).isEmpty()
                             && desktop::visibleWindowsNamed(QStringLiteral("Clipboard History")).isEmpty();
                     },
                     kPanelStepMs),
                 qPrintable(app.log()));
        QCOMPARE(activeWindowPid(), field.pid());

        for (unsigned long key : {XK_h, XK_i})
            keys.tap(key);
        QVERIFY2(desktop::waitForText(accessibility, app.pid(), QStringLiteral("hi")),
                 qPrintable(QStringLiteral("the field in front got \"%1\"").arg(field.value("line"))));
        keys.tap(XK_Escape);
        QVERIFY2(QTest::qWaitFor(
                     [] {
                         return desktop::visibleWindowsNamed(QStringLiteral("Ask AI")).isEmpty()
                             && desktop::visibleWindowsNamed(QStringLiteral("Clipboard History")).isEmpty();
                     },
                     kPanelStepMs),
                 "Escape left a panel open");
        QCOMPARE(field.value("line"), QString());
        QCOMPARE(activeWindowPid(), field.pid());

        app.stop();
        switchHistoryOn(false);
    }

    // With the history panel on the right part of the screen, the preview of
    // the entry under the pointer shows beside the panel, on its left where
    // the right has no room, and stays while the pointer rests on the row.
    void previewBesideAPanelOnTheRight()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs a private desktop and xdotool; scripts/with-desktop runs this");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        QCOMPARE(screenSize(), QSize(1280, 800));
        switchHistoryOn(true);
        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("HotkeyHandler: Started listening"), kPanelStepMs),
                 qPrintable(app.log()));
        testsupport::FieldHelperProcess field;
        QVERIFY(field.start(QStringLiteral("vantorix-preview-field")));
        QCOMPARE(field.command("activate"), QByteArray("ok"));
        QVERIFY2(QTest::qWaitFor([&] { return activeWindowPid() == field.pid(); }, kPanelStepMs),
                 qPrintable(desktop::describeActiveWindow()));
        const QString copied = QStringLiteral("a line long enough to be previewed beside the history panel");
        QCOMPARE(field.command("copy text " + QUrl::toPercentEncoding(copied)), QByteArray("ok"));
        QVERIFY2(QTest::qWaitFor([&] { return historyRows(copied) == "1"; }, kPanelStepMs), qPrintable(app.log()));
        // A file copied after it, as a file manager copies one.
        QTemporaryDir files;
        QVERIFY(files.isValid());
        const QString report = files.filePath(QStringLiteral("quarterly-report.pdf"));
        {
            QFile file(report);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4\n");
        }
        QCOMPARE(field.command("copy files " + QUrl::toPercentEncoding(QUrl::fromLocalFile(report).toString())),
                 QByteArray("ok"));

        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("400")});
        xtest::Keyboard keys;
        QVERIFY(keys.isValid());
        pressWithSuperShift(keys, XK_v);
        std::optional<QRect> panel;
        QVERIFY(QTest::qWaitFor([&] { return (panel = historyPanelFrame()).has_value(); }, kPanelStepMs));
        QCOMPARE(panel->right(), 1279); // no room on its right
        std::optional<QRect> row;
        QVERIFY(QTest::qWaitFor(
            [&] { return (row = desktop::shownRowFrame(accessibility, app.pid(), copied.left(20))).has_value(); },
            kPanelStepMs));
        QVERIFY2(panel->contains(row->center()), qPrintable(desktop::describeActiveWindow()));
        for (const QPoint &at : {row->center() + QPoint(-8, 0), row->center()})
            desktop::run(QStringLiteral("xdotool"),
                         {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        QString preview;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         preview = desktop::visibleWindowsNamed(QStringLiteral("Clipboard Preview")).value(0);
                         return !preview.isEmpty();
                     },
                     kPanelStepMs),
                 "no preview shown");
        const QRect frame = desktop::windowGeometry(preview);
        QVERIFY2(!frame.intersects(*panel) && frame.right() < panel->left(),
                 qPrintable(QStringLiteral("preview %1,%2 %3x%4 beside the panel at %5")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(panel->x())));
        // Still shown while the pointer stays on the row (this wait only
        // shows that nothing took it away).
        QTest::qWait(1000);
        QVERIFY(desktop::isViewable(preview));

        // The file's row: its preview card leads the name with the orange
        // document symbol.
        std::optional<QRect> fileRow;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return (fileRow = desktop::shownRowFrame(accessibility, app.pid(),
                                                                  QStringLiteral("quarterly-report")))
                             .has_value();
                     },
                     kPanelStepMs),
                 qPrintable(app.log().right(2000)));
        for (const QPoint &at : {fileRow->center() + QPoint(-8, 0), fileRow->center()})
            desktop::run(QStringLiteral("xdotool"),
                         {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        QString filePreview;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         filePreview = desktop::visibleWindowsNamed(QStringLiteral("Clipboard Preview")).value(0);
                         return !filePreview.isEmpty() && filePreview != preview;
                     },
                     kPanelStepMs),
                 "no preview of the file shown");
        int orange = 0;
        const bool drawn = QTest::qWaitFor(
            [&] {
                const QRect card = desktop::windowGeometry(filePreview);
                const QImage screen = desktop::screenshot();
                orange = 0;
                const QRect lead(card.left(), card.top(), 50, std::min(card.height(), 50));
                for (int y = lead.top(); y <= lead.bottom(); ++y)
                    for (int x = lead.left(); x <= lead.right(); ++x) {
                        const QColor c = screen.pixelColor(x, y);
                        orange += c.red() > 220 && c.green() > 110 && c.green() < 185 && c.blue() < 70 ? 1 : 0;
                    }
                return orange > 40;
            },
            kPanelStepMs);
        QVERIFY2(drawn, qPrintable(QStringLiteral("%1 orange pixels where the file's symbol goes").arg(orange)));

        keys.tap(XK_Escape);
        QVERIFY(QTest::qWaitFor(
            [] { return desktop::visibleWindowsNamed(QStringLiteral("Clipboard History")).isEmpty(); }, kPanelStepMs));
        app.stop();
        switchHistoryOn(false);
    }
};

VANTORIX_TEST(ClipboardPanelOnDesktop)
#include "tst_ClipboardPanelOnDesktop.moc"
