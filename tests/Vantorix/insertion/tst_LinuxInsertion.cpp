#include "support/DesktopNeeds.h"
#include "support/FieldHelperProcess.h"
#include "support/RememberedField.h"
#include "support/TestRunner.h"

#include "insertion/DictationPasteController.h"
#include "insertion/DictationPasteEntry.h"

#include "insertion/AppSettings.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/linux/LinuxAccessibility.h"
#include "platform/desktop/linux/LinuxFrontmostApplication.h"
#include "platform/desktop/linux/QtPasteboard.h"
#include "platform/desktop/linux/XTestKeySender.h"
#include "platform/desktop/memory/MemoryInputEventMonitor.h"

#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {
const testsupport::DesktopNeeds kInsertionNeeds{
    .display = true, .sessionBus = true, .runBy = "the insertion_desktop entry"};
const testsupport::DesktopNeeds kLayoutNeeds{
    .tools = {"setxkbmap"}, .display = true, .sessionBus = true, .runBy = "the insertion_desktop entry"};
const testsupport::DesktopNeeds kHeldKeyNeeds{
    .tools = {"xdotool"}, .display = true, .sessionBus = true, .runBy = "the insertion_desktop entry"};
const testsupport::DesktopNeeds kTerminalNeeds{
    .tools = {"xterm"}, .display = true, .sessionBus = true, .runBy = "the insertion_desktop entry"};

// Debian's Python with its Tk module (python3-tk), for a window that is not on
// the accessibility bus.
bool tkAvailable()
{
    return QProcess::execute(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"), QStringLiteral("import tkinter")})
        == 0;
}

// Gives the input focus to the top-level window of a window class, as a user's
// click through a window manager would (a program's own request carries its
// last event time, which the server refuses once another window took the focus).
bool focusWindowOfClass(const QByteArray &windowClass)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    bool found = false;
    if (xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; !found && i < xcb_query_tree_children_length(tree); ++i) {
            xcb_icccm_get_wm_class_reply_t cls;
            if (!xcb_icccm_get_wm_class_reply(c, xcb_icccm_get_wm_class(c, children[i]), &cls, nullptr))
                continue;
            if (QByteArray(cls.class_name).compare(windowClass, Qt::CaseInsensitive) == 0
                || QByteArray(cls.instance_name).compare(windowClass, Qt::CaseInsensitive) == 0) {
                xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, children[i], XCB_CURRENT_TIME);
                found = true;
            }
            xcb_icccm_get_wm_class_reply_wipe(&cls);
        }
        free(tree);
    }
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // the request has reached the server
    xcb_disconnect(c);
    return found;
}
} // namespace

// The insertion controller on a real X server and accessibility bus, putting
// text into another process's Qt fields (run by the insertion_desktop entry).
class LinuxInsertionTest : public QObject {
    Q_OBJECT

    struct Desktop {
        SystemClock clock;
        QtScheduler scheduler;
        LinuxFrontmostApplication frontmost;
        LinuxAccessibility accessibility;
        XTestKeySender keys;
        QtPasteboard pasteboard;
        // The user's keys, as a test tells their kinds.
        MemoryInputEventMonitor userInput;
        DictationPasteController controller{{accessibility, frontmost, keys, pasteboard, clock, scheduler,
                                             QCoreApplication::applicationPid(), nullptr, nullptr, nullptr,
                                             &userInput}};
        QStringList methods;

        bool ready() { return frontmost.isAvailable() && keys.isAvailable() && accessibility.waitForProbe(10000); }

        // Waits until the helper's focused field is the remembered target.
        bool rememberField(qint64 pid) { return testsupport::rememberFieldOf(controller, pid, 10000); }
        QString insert(const QString &text, std::optional<PasteTarget> target)
        {
            const qsizetype before = methods.size();
            controller.enqueue({text, std::move(target), false,
                                [this](const QString &m, const std::optional<QString> &) { methods << m; }, nullptr});
            if (!QTest::qWaitFor([&] { return methods.size() > before; }, 10000))
                return QStringLiteral("(no answer)");
            return methods.last();
        }
    };

private Q_SLOTS:
    void insertsByAccessibility()
    {
        VANTORIX_SKIP_UNLESS(kInsertionNeeds);
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        Desktop d;
        QVERIFY(d.ready());
        QVERIFY(d.accessibility.isTrusted());
        QTRY_COMPARE_WITH_TIMEOUT(d.frontmost.frontmost().value_or(RunningApplication{}).pid, helper.pid(), 5000);
        QVERIFY(d.rememberField(helper.pid()));
        // A character outside the basic plane: Qt counts UTF-16 units.
        const QString text = QString::fromUtf8("héllo 😀 world");
        QCOMPARE(d.insert(text, d.controller.lastTarget()), QStringLiteral("ax_selected_text"));
        QCOMPARE(helper.value("line"), text);
        QCOMPARE(d.insert(QStringLiteral(" again"), d.controller.lastTarget()), QStringLiteral("ax_selected_text"));
        QCOMPARE(helper.value("line"), text + QStringLiteral(" again"));
        // A selection is replaced, not added to.
        QCOMPARE(helper.command("select line"), QByteArray("ok"));
        QCOMPARE(d.insert(QStringLiteral("Replaced"), d.controller.lastTarget()), QStringLiteral("ax_selected_text"));
        QCOMPARE(helper.value("line"), QStringLiteral("Replaced"));
        const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(clip->data(QString::fromLatin1(Pasteboard::typedTextMarker)), QByteArray("1"));
    }

    // The focused element and its state in one reading: the remembered field
    // by its text and selection alone, another text field in full; a focus
    // that moved to a password field is seen, and its text is not.
    void readsTheFocusedFieldInOneReading()
    {
        VANTORIX_SKIP_UNLESS(kInsertionNeeds);
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        Desktop d;
        QVERIFY(d.ready());
        QTRY_COMPARE_WITH_TIMEOUT(d.frontmost.frontmost().value_or(RunningApplication{}).pid, helper.pid(), 5000);
        auto read = [&](const ElementRef &known) {
            return QCoro::waitFor(d.accessibility.readFocused(helper.pid(), known, 1000));
        };
        FocusedReading first;
        QVERIFY(QTest::qWaitFor(
            [&] {
                first = read({});
                return first.focused.has_value();
            },
            5000));
        QVERIFY(first.exposed);
        QVERIFY(first.full);
        QVERIFY(first.state.exists && first.state.selectionWritable && !first.state.secure);
        QVERIFY(first.state.window);
        QCOMPARE(first.state.label, QStringLiteral("Message"));
        const ElementRef line = first.focused->element;

        QCOMPARE(helper.command("set line " + QUrl::toPercentEncoding(QStringLiteral("héllo 😀"))), QByteArray("ok"));
        const FocusedReading known = read(line);
        QVERIFY(known.focused && sameElement(known.focused->element, line));
        QVERIFY(!known.full);
        QCOMPARE(known.state.value, QStringLiteral("héllo 😀"));
        QCOMPARE(known.state.selection, (TextRange{8, 0}));
        QCOMPARE(helper.command("select line"), QByteArray("ok"));
        QCOMPARE(read(line).state.selection, (TextRange{0, 8}));

        QCOMPARE(helper.command("focus password"), QByteArray("ok"));
        QCOMPARE(helper.command("set password secret"), QByteArray("ok"));
        const FocusedReading moved = read(line);
        QVERIFY(moved.focused && !sameElement(moved.focused->element, line));
        // Never remembered, so not described either.
        QVERIFY(!moved.full);
        QVERIFY(moved.state.secure);
        QVERIFY(!moved.state.value);

        QCOMPARE(helper.command("focus line"), QByteArray("ok"));
        const FocusedReading back = read(moved.focused->element);
        QVERIFY(back.focused && sameElement(back.focused->element, line));
        QCOMPARE(back.state.value, QStringLiteral("héllo 😀"));
    }

    void browserFieldTakesThePasteKey()
    {
        VANTORIX_SKIP_UNLESS(kInsertionNeeds);
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start(QStringLiteral("google-chrome")));
        Desktop d;
        QVERIFY(d.ready());
        QTRY_COMPARE_WITH_TIMEOUT(d.frontmost.frontmost().value_or(RunningApplication{}).pid, helper.pid(), 5000);
        QVERIFY(d.rememberField(helper.pid()));
        QVERIFY(d.controller.lastTarget()->prefersKeyboardInsertion);
        QCOMPARE(d.insert(QStringLiteral("pasted text"), d.controller.lastTarget()), QStringLiteral("cmd_v_focused"));
        QCOMPARE(helper.value("line"), QStringLiteral("pasted text"));
    }

    void passwordFieldEndsOnTheClipboardConcealed()
    {
        VANTORIX_SKIP_UNLESS(kInsertionNeeds);
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        Desktop d;
        QVERIFY(d.ready());
        QCOMPARE(helper.command("focus password"), QByteArray("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(d.frontmost.frontmost().value_or(RunningApplication{}).pid, helper.pid(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                d.controller.rememberFocusedField(200);
                return d.controller.isTextInputFocused();
            }(),
            10000);
        QVERIFY(!d.controller.lastTarget());
        QCOMPARE(d.insert(QStringLiteral("s3cret"), std::nullopt), QStringLiteral("clipboard_only"));
        QCOMPARE(helper.value("password"), QString());
        const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(clip->text(), QStringLiteral("s3cret"));
        QCOMPARE(clip->data(QString::fromLatin1(Pasteboard::concealedHint)), QByteArray("secret"));
    }

    // Each character is typed by its key in the layout in use, with Shift or
    // AltGr where its level needs them; one the layout has no key for by a
    // key code borrowed for the moment, which the keyboard map gets back
    // afterwards. A text with a control character no key gives is refused
    // whole.
    void typesByTheLayoutsKeys_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("typeable");
        const QString all = QString::fromUtf8("@my_notes.md|~€");
        QTest::newRow("us") << "us"
                            << "@my_notes.md|~" << true;
        QTest::newRow("us, characters without a key") << "us" << QString::fromUtf8("x€ Café Zoë, Привет, ÉTÉ") << true;
        QTest::newRow("us, a control character") << "us" << QStringLiteral("a\u0001b") << false;
        QTest::newRow("de, AltGr for the at sign") << "de"
                                                   << "@my_notes.md" << true;
        for (const char *layout : {"de", "fr", "es", "it"})
            QTest::newRow(layout) << QString::fromLatin1(layout) << all << true;
    }
    void typesByTheLayoutsKeys()
    {
        QFETCH(QString, layout);
        QFETCH(QString, text);
        QFETCH(bool, typeable);
        VANTORIX_SKIP_UNLESS(kLayoutNeeds);
        QCOMPARE(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layout}), 0);
        const auto restore = qScopeGuard([] {
            QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us")});
        });
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        Desktop d;
        QVERIFY(d.keys.isAvailable());
        QTRY_COMPARE_WITH_TIMEOUT(d.frontmost.frontmost().value_or(RunningApplication{}).pid, helper.pid(), 5000);
        QCOMPARE(d.keys.type(text), typeable);
        if (typeable) {
            QTRY_COMPARE_WITH_TIMEOUT(helper.value("line"), text, 5000);
            // The borrowed key codes go back to the map, which then has no key
            // for the characters again.
            QTRY_COMPARE_WITH_TIMEOUT(d.keys.borrowedCount(), 0, XTestKeySender::kGiveBackMs + 5000);
            QProcess xmodmap;
            xmodmap.start(QStringLiteral("xmodmap"), {QStringLiteral("-pke")});
            QVERIFY(xmodmap.waitForFinished(5000));
            const QByteArray map = xmodmap.readAllStandardOutput();
            QVERIFY(!map.isEmpty());
            if (layout == QLatin1String("us"))
                QVERIFY2(!map.contains("EuroSign") && !map.contains("Cyrillic"), map.constData());
        } else {
            QTest::qWait(500); // a key sent would have landed by now
            QCOMPARE(helper.value("line"), QString());
        }
    }

    // The layout is kept between texts and read again once the server says it
    // changed: after a switch to German (Z and Y swapped) the same sender
    // still types what it is given.
    void followsALayoutChangeBetweenTexts()
    {
        VANTORIX_SKIP_UNLESS(kLayoutNeeds);
        const auto restore = qScopeGuard([] {
            QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us")});
        });
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        Desktop d;
        QVERIFY(d.keys.isAvailable());
        QTRY_COMPARE_WITH_TIMEOUT(d.frontmost.frontmost().value_or(RunningApplication{}).pid, helper.pid(), 5000);
        QVERIFY(d.keys.type(QStringLiteral("zy@")));
        QTRY_COMPARE_WITH_TIMEOUT(helper.value("line"), QStringLiteral("zy@"), 5000);
        QCOMPARE(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("de")}), 0);
        QCOMPARE(d.keys.typeWhile(QStringLiteral("zy@"), [] { return true; }), qsizetype(3));
        QTRY_COMPARE_WITH_TIMEOUT(helper.value("line"), QStringLiteral("zy@zy@"), 5000);
    }

    // A remembered field in a window of the frontmost application that is
    // not its active one: that window comes to the front for the paste key.
    void raisesTheRememberedFieldsWindow()
    {
        VANTORIX_SKIP_UNLESS(kInsertionNeeds);
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start(QStringLiteral("google-chrome")));
        Desktop d;
        QVERIFY(d.ready());
        QTRY_COMPARE_WITH_TIMEOUT(d.frontmost.frontmost().value_or(RunningApplication{}).pid, helper.pid(), 5000);
        QVERIFY(d.rememberField(helper.pid()));
        const PasteTarget target = *d.controller.lastTarget();
        QVERIFY(target.prefersKeyboardInsertion);
        QVERIFY(target.application.window != 0);
        QCOMPARE(helper.command("second"), QByteArray("ok"));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto front = d.frontmost.frontmost();
                return front && front->pid == helper.pid() && front->window != target.application.window;
            }(),
            5000);
        const QString text = QStringLiteral("into the first window");
        QCOMPARE(d.insert(text, target), QStringLiteral("cmd_v_focused"));
        QCOMPARE(helper.value("line"), text);
        QCOMPARE(helper.value("second"), QString());
        QCOMPARE(d.frontmost.frontmost().value_or(RunningApplication{}).window, target.application.window);
    }

    // Applications that are not on the accessibility bus, once the user typed
    // there, get the text typed into their active window, a character no key
    // of the layout makes by a borrowed key code. The clipboard holds the text either way.
    void typesIntoATkWindow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("method");
        QTest::newRow("typed") << QStringLiteral("Typed into Tk, 100% (ok)") << QStringLiteral("typed_keys");
        QTest::newRow("characters without a key in the layout")
            << QString::fromUtf8("costs 5 \u20ac, caf\u00e9 \u041f\u0440\u0438\u0432\u0435\u0442")
            << QStringLiteral("typed_keys");
    }
    void typesIntoATkWindow()
    {
        QFETCH(QString, text);
        QFETCH(QString, method);
        VANTORIX_SKIP_UNLESS(kInsertionNeeds);
        if (!tkAvailable())
            QSKIP("needs Python's Tk module (python3-tk)");
        testsupport::FieldHelperProcess tk;
        QVERIFY(tk.startProgram(
            QStringLiteral("/usr/bin/python3"),
            {qEnvironmentVariable("VANTORIX_SOURCE_DIR") + QStringLiteral("/tests/Vantorix/insertion/tk_field.py")}));
        Desktop d;
        QVERIFY(d.ready());
        QTRY_COMPARE_WITH_TIMEOUT(d.frontmost.frontmost().value_or(RunningApplication{}).pid, tk.pid(), 5000);
        // Not on the bus, read twice (the second time from the desktop's
        // record of it).
        for (int i = 0; i < 2; ++i) {
            const FocusedReading reading = QCoro::waitFor(d.accessibility.readFocused(tk.pid(), {}, 1000));
            QVERIFY(!reading.exposed);
            QVERIFY(!reading.focused);
        }
        // The user typed a space there: the window takes typed text.
        QCoro::waitFor(d.controller.rememberFocusedField(1000));
        QVERIFY(d.userInput.isWatching());
        InputEvent space;
        space.typed = InputEvent::Typed::Space;
        d.userInput.deliver(space);
        QCOMPARE(d.insert(text, std::nullopt), method);
        QTRY_COMPARE_WITH_TIMEOUT(tk.value("value"), text, 5000);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }

    // Typed keys go out in bursts, the window and the keyboard checked before
    // each: a guard that turns false after the first burst leaves exactly that
    // burst typed, and a key the user holds stops the typing before any key.
    void typesInBurstsWhileAllowed_data()
    {
        QTest::addColumn<int>("allowedChecks");
        QTest::addColumn<bool>("userHoldsAKey");
        QTest::addColumn<int>("typedCharacters");
        QTest::addColumn<int>("checks"); // how often the guard is asked
        // 39 characters: three bursts.
        const int all = int(QStringLiteral("one two three four five six seven eight").size());
        QTest::newRow("allowed throughout") << 100 << false << all << 3;
        QTest::newRow("another window after the first burst") << 1 << false << XTestKeySender::kBurstCharacters << 2;
        QTest::newRow("not allowed at all") << 0 << false << 0 << 1;
        QTest::newRow("a key held by the user") << 100 << true << 0 << 1;
    }
    void typesInBurstsWhileAllowed()
    {
        QFETCH(int, allowedChecks);
        QFETCH(bool, userHoldsAKey);
        QFETCH(int, typedCharacters);
        QFETCH(int, checks);
        VANTORIX_SKIP_UNLESS(kHeldKeyNeeds);
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        Desktop d;
        QVERIFY(d.ready());
        QTRY_COMPARE_WITH_TIMEOUT(d.frontmost.frontmost().value_or(RunningApplication{}).pid, helper.pid(), 5000);
        // F12 types nothing into the helper's field.
        const auto release = qScopeGuard([&] {
            if (userHoldsAKey)
                QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("F12")});
        });
        if (userHoldsAKey)
            QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("F12")}),
                     0);
        const QString text = QStringLiteral("one two three four five six seven eight");
        int asked = 0;
        const qsizetype typed = d.keys.typeWhile(text, [&] { return asked++ < allowedChecks; });
        QCOMPARE(typed, qsizetype(typedCharacters));
        if (typedCharacters > 0)
            QTRY_COMPARE_WITH_TIMEOUT(helper.value("line"), text.left(typedCharacters), 5000);
        QTest::qWait(300); // a key sent past the stop would have landed by now
        QCOMPARE(helper.value("line"), text.left(typedCharacters));
        // One check per burst (and the one that stopped it), not one per character.
        QCOMPARE(asked, checks);
    }

    // A terminal as it comes (xterm binds no paste key of its own): the
    // typed text reaches the program in it byte for byte.
    void typesIntoATerminal()
    {
        VANTORIX_SKIP_UNLESS(kTerminalNeeds);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("typed"));
        const QString text = QStringLiteral("echo 'from the terminal' | grep -c \"term\" && ls ~/*.txt");
        QProcess xterm;
        xterm.start(QStringLiteral("xterm"),
                    {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("stty -icanon -echo; head -c %1 > '%2'").arg(text.size()).arg(out)});
        QVERIFY(xterm.waitForStarted(5000));
        const auto stop = qScopeGuard([&] {
            if (xterm.state() != QProcess::NotRunning) {
                xterm.kill();
                xterm.waitForFinished(2000);
            }
        });
        Desktop d;
        QVERIFY(d.ready());
        // A bare X server gives a new window no focus: a click would.
        QTRY_VERIFY_WITH_TIMEOUT(focusWindowOfClass("xterm")
                                     && d.frontmost.frontmost().value_or(RunningApplication{}).pid == xterm.processId(),
                                 10000);
        QCOMPARE(d.insert(text, std::nullopt), QStringLiteral("typed_keys"));
        QTRY_VERIFY_WITH_TIMEOUT(xterm.state() == QProcess::NotRunning, 10000);
        QFile typed(out);
        QVERIFY(typed.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(typed.readAll()), text);
    }

    // The simple paste's keys go to whatever has the input focus: a window
    // that took it after the paste began gets no key, and the text stays on
    // the clipboard; one that keeps it gets the text.
    void simplePasteKeysOnlyIntoTheStartingWindow_data()
    {
        QTest::addColumn<bool>("focusMoves");
        QTest::newRow("focus stays") << false;
        QTest::newRow("focus moves to another window") << true;
    }
    void simplePasteKeysOnlyIntoTheStartingWindow()
    {
        QFETCH(bool, focusMoves);
        VANTORIX_SKIP_UNLESS(kInsertionNeeds);
        testsupport::FieldHelperProcess other;
        QVERIFY(other.start(QStringLiteral("otherhelper")));
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        Desktop d;
        QVERIFY(d.ready());
        QTRY_COMPARE_WITH_TIMEOUT(d.frontmost.frontmost().value_or(RunningApplication{}).pid, helper.pid(), 5000);
        QVERIFY(d.rememberField(helper.pid()));
        UserDefaults defaults;
        AppSettings settings(defaults);
        settings.setPasteToLastInput(false);
        DictationPasteEntry entry({d.controller, d.frontmost, d.accessibility, d.keys, d.pasteboard, d.clock,
                                   d.scheduler, settings, QCoreApplication::applicationPid()},
                                  nullptr);
        int ended = 0;
        QObject::connect(&entry, &DictationPasteEntry::insertionEnded, [&] { ++ended; });
        const QString text = QStringLiteral("echo pasted");
        entry.simplePaste(text, QStringLiteral("fieldhelper"));
        if (focusMoves)
            QVERIFY(focusWindowOfClass("otherhelper"));
        QTRY_COMPARE_WITH_TIMEOUT(ended, 1, 5000);
        if (focusMoves) {
            QTest::qWait(1000); // a key sent late would have landed by now
            QCOMPARE(helper.value("line"), QString());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(helper.value("line"), text, 5000);
        }
        QCOMPARE(other.value("line"), QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }
};

VANTORIX_TEST(LinuxInsertionTest)
#include "tst_LinuxInsertion.moc"
