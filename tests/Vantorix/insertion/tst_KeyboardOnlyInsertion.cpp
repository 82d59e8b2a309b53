// The insertion controller and windows whose text cannot be read (toolkits
// off the accessibility bus, terminals, windows that show no focused
// element): which of them take the text in place of the remembered field, and
// how the user's own typing there spaces the text.

#include "support/TestRunner.h"

#include "DesktopRig.h"

#include <QCoroTask>
#include <QHash>
#include <QTest>

namespace {

// The text handed to the controller for the destination it found, as a
// take's insertion; its result lands in the rig's results.
void insertAt(DesktopRig &rig, const DictationPasteController::Destination &d, const QString &text)
{
    DictationPasteController::PendingInsertion request{text, d.target ? std::optional(*d.target) : std::nullopt, false,
                                                       [&rig](const QString &m, const std::optional<QString> &app) {
                                                           rig.results << DesktopRig::Result{m, app};
                                                       },
                                                       d.focusedState};
    request.frontWithoutAccessibility = d.frontWithoutAccessibility;
    rig.controller.enqueue(std::move(request));
    rig.advance();
}

} // namespace

class KeyboardOnlyInsertionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A window in front whose text cannot be read takes the text, in place
    // of the field remembered in another application, when it is a terminal
    // (by its class or its element's role), an editor known by its class
    // (whatever element it shows focused but a text field), or when the user
    // typed into it since it came to the front. One that shows no field (off
    // the bus or on it) and nobody typed into may hold an input of its own:
    // it gets the text only by its paste key (confirmed by its request, which
    // this desktop does not show), never a field in another application. A
    // control focused (a button) leaves the remembered field to take the
    // text, unless the user typed there: those keys were the control's own.
    // The window in front stays in front either way.
    void typedTextWindowReplacesTheRememberedField_data()
    {
        QTest::addColumn<QString>("desktopId");
        QTest::addColumn<bool>("onTheBus");
        // The element shown focused: none ("") or a text field ("text"), a
        // terminal's screen, a panel, a button.
        QTest::addColumn<QString>("focusedRole");
        QTest::addColumn<bool>("userTypes");
        // What the window in front counts as between takes.
        QTest::addColumn<bool>("textInput");
        // Where the text goes: "keys" into the window in front, "terminal"
        // pasted there, "field" the remembered field, "clipboard" nowhere.
        QTest::addColumn<QString>("outcome");
        QTest::newRow("terminal off the bus, nothing typed") << "xterm" << false << "text" << false << true << "keys";
        QTest::newRow("window off the bus, typed into") << "wish" << false << "text" << true << true << "keys";
        QTest::newRow("window off the bus, nothing typed")
            << "wish" << false << "text" << false << false << "clipboard";
        QTest::newRow("no focused element, typed into") << "wish" << true << "" << true << true << "keys";
        QTest::newRow("no focused element, nothing typed") << "wish" << true << "" << false << false << "clipboard";
        QTest::newRow("an editor by its class") << "emacs" << true << "" << false << true << "keys";
        QTest::newRow("an editor by its class, a panel focused")
            << "emacs" << true << "panel" << true << true << "keys";
        QTest::newRow("an editor by its build's class, a panel focused")
            << "emacs-gtk" << true << "panel" << true << true << "keys";
        QTest::newRow("a panel focused, typed into") << "sheets" << true << "panel" << true << true << "keys";
        QTest::newRow("a panel focused, nothing typed") << "sheets" << true << "panel" << false << false << "clipboard";
        QTest::newRow("a button focused, nothing typed")
            << "sheets" << true << "push button" << false << false << "field";
        QTest::newRow("a button focused, typed into")
            << "sheets" << true << "push button" << true << false << "clipboard";
        QTest::newRow("a terminal's screen focused") << "vteapp" << true << "terminal" << false << true << "terminal";
    }
    void typedTextWindowReplacesTheRememberedField()
    {
        QFETCH(QString, desktopId);
        QFETCH(bool, onTheBus);
        QFETCH(QString, focusedRole);
        QFETCH(bool, userTypes);
        QFETCH(bool, textInput);
        QFETCH(QString, outcome);
        DesktopRig rig;
        constexpr qint64 kPlain = 200;
        const int notes = rig.focusedField();
        QVERIFY(rig.remember());
        rig.launch(kPlain, QStringLiteral("Plain"), desktopId);
        SimulatedDesktop::Field f;
        f.pid = kPlain;
        const bool element = focusedRole != QLatin1String("text") && !focusedRole.isEmpty();
        if (element) {
            f.role = focusedRole;
            f.textRole = false;
            f.selectionWritable = false;
        }
        const int plain = rig.focusedField(f);
        if (!onTheBus)
            rig.desktop.inaccessible.insert(kPlain);
        else if (!element)
            rig.desktop.focusNothing(kPlain);
        // The tracking sees the window come to the front; then the user
        // types "Start." there (the watch is told the kinds of the keys).
        rig.remember();
        if (userTypes) {
            QVERIFY(rig.userInput.isWatching());
            InputEvent key;
            key.typed = InputEvent::Typed::Word;
            for (int i = 0; i < 5; ++i)
                rig.userInput.deliver(key);
            key.typed = InputEvent::Typed::SentenceEnd;
            rig.userInput.deliver(key);
            rig.remember();
        }
        QCOMPARE(rig.controller.isTextInputFocused(), textInput);
        const DictationPasteController::Destination d = QCoro::waitFor(rig.controller.currentDestination());
        QCOMPARE(bool(d.target), outcome == QLatin1String("field"));
        insertAt(rig, d, QStringLiteral("meet them"));
        QCOMPARE(rig.results.size(), 1);
        // The window in front stays in front either way.
        QCOMPARE(rig.desktop.applications().frontmost()->pid, kPlain);
        if (outcome == QLatin1String("terminal")) {
            // A terminal's screen is read back: the take is pasted there.
            QCOMPARE(rig.results[0].method, QStringLiteral("terminal_paste"));
            QCOMPARE(rig.desktop.keys, QStringList{QStringLiteral("ctrl+shift+v@200")});
            QCOMPARE(rig.value(notes), QString());
            QCOMPARE(rig.value(plain), QStringLiteral("meet them"));
            QVERIFY(!rig.controller.lastTarget());
        } else if (outcome == QLatin1String("keys")) {
            QCOMPARE(rig.results[0].method, QStringLiteral("typed_keys"));
            QCOMPARE(rig.desktop.keys, QStringList{QStringLiteral("type:meet them@200")});
            QCOMPARE(rig.value(notes), QString());
            if (!onTheBus || element)
                QCOMPARE(rig.value(plain), QStringLiteral("meet them"));
        } else if (outcome == QLatin1String("field")) {
            QCOMPARE(rig.results[0].method, QStringLiteral("ax_selected_text"));
            QCOMPARE(rig.value(notes), QStringLiteral("meet them"));
            QCOMPARE(rig.value(plain), QString());
            QVERIFY(rig.desktop.keys.isEmpty());
            QCOMPARE(rig.controller.lastTarget()->pid, DesktopRig::kNotes);
        } else {
            QCOMPARE(rig.results[0].method, QStringLiteral("clipboard_only"));
            QCOMPARE(rig.value(notes), QString());
            QCOMPARE(rig.value(plain), QString());
            QVERIFY(rig.desktop.keys.isEmpty());
            QCOMPARE(rig.desktop.clipboard().text, QStringLiteral("meet them"));
        }
    }

    // A field of Notes is remembered; then a window whose text cannot be
    // read comes in front of it. Only one the user typed text into takes
    // keys; a click is no evidence of an input (a viewer's page, a
    // dialog's message). One that may hold an input gets its paste key
    // alone, and is pasted into only when it asks for the text; a control
    // focused gets no key. Where nothing landed, the text is on the
    // clipboard and the outcome says so. A browser's page asks for the text
    // wherever it listens for a paste, a blank area of it too: there the
    // request confirms nothing unless the user typed text into it.
    void keysOnlyIntoAWindowTypedInto_data()
    {
        // The window's class (a browser's among them).
        QTest::addColumn<QString>("app");
        QTest::addColumn<bool>("onTheBus");
        // The element shown focused (off the bus: "text", unread).
        QTest::addColumn<QString>("focusedRole");
        // What the user did there: "" nothing, "click", "type" ("Start.").
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("asksForTheText");
        // It asks for the text on its paste key, and nothing lands (a
        // page's blank area).
        QTest::addColumn<bool>("dropsTheText");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("keys");
        const QStringList pasteKey{"ctrl+v@200"};
        QTest::newRow("off the bus, untouched, nobody asks")
            << "plain" << false << "text"
            << "" << false << false << "cmd_v_focused_unconfirmed" << pasteKey;
        QTest::newRow("off the bus, untouched, asks") << "plain" << false << "text"
                                                      << "" << true << false << "cmd_v_requested" << pasteKey;
        QTest::newRow("off the bus, clicked, nobody asks")
            << "plain" << false << "text"
            << "click" << false << false << "cmd_v_focused_unconfirmed" << pasteKey;
        QTest::newRow("a viewer's page clicked, nobody asks")
            << "plain" << true << "scroll pane"
            << "click" << false << false << "cmd_v_focused_unconfirmed" << pasteKey;
        QTest::newRow("a dialog clicked, its button focused")
            << "plain" << true << "push button"
            << "click" << false << false << "clipboard_only" << QStringList();
        QTest::newRow("off the bus, typed into, nobody asks")
            << "plain" << false << "text"
            << "type" << false << false << "typed_keys" << QStringList{"ctrl+v@200", "type: Meet them.@200"};
        QTest::newRow("a browser's blank page area clicked, the page asks")
            << "firefox" << false << "text"
            << "click" << true << true << "cmd_v_requested_unconfirmed" << pasteKey;
        QTest::newRow("a browser untouched, the page asks")
            << "google-chrome" << false << "text"
            << "" << true << true << "cmd_v_requested_unconfirmed" << pasteKey;
        QTest::newRow("a browser's field typed into, it asks")
            << "firefox" << false << "text"
            << "type" << true << false << "cmd_v_requested" << pasteKey;
    }
    void keysOnlyIntoAWindowTypedInto()
    {
        QFETCH(QString, app);
        QFETCH(bool, onTheBus);
        QFETCH(QString, focusedRole);
        QFETCH(QString, user);
        QFETCH(bool, asksForTheText);
        QFETCH(bool, dropsTheText);
        QFETCH(QString, method);
        QFETCH(QStringList, keys);
        DesktopRig rig;
        rig.conditions.spacing = true;
        rig.pasteRequests.watching = true;
        const int notes = rig.focusedField();
        QVERIFY(rig.remember());
        constexpr qint64 kPlain = 200;
        rig.launch(kPlain, app, app);
        SimulatedDesktop::Field f;
        f.pid = kPlain;
        f.value = QStringLiteral("Start.");
        f.selection = TextRange{6, 0};
        if (focusedRole != QLatin1String("text")) {
            f.role = focusedRole;
            f.textRole = false;
            f.selectionWritable = false;
        }
        if (!asksForTheText || dropsTheText)
            f.pastes = SimulatedDesktop::Behaviour::Ignore;
        if (dropsTheText)
            f.asksOnPaste = QStringList{QStringLiteral("UTF8_STRING")};
        const int plain = rig.focusedField(f);
        if (!onTheBus)
            rig.desktop.inaccessible.insert(kPlain);
        rig.remember();
        QVERIFY(rig.userInput.isWatching());
        InputEvent event;
        if (user == QLatin1String("click")) {
            event.kind = InputEvent::Kind::MouseDown;
            rig.userInput.deliver(event);
        } else if (user == QLatin1String("type")) {
            event.typed = InputEvent::Typed::Word;
            for (int i = 0; i < 5; ++i)
                rig.userInput.deliver(event);
            event.typed = InputEvent::Typed::SentenceEnd;
            rig.userInput.deliver(event);
        }
        rig.remember();
        const DictationPasteController::Destination d = QCoro::waitFor(rig.controller.currentDestination());
        QVERIFY(!d.target);
        insertAt(rig, d, QStringLiteral("Meet them."));
        rig.advance(15000);
        QCOMPARE(rig.results.size(), 1);
        QCOMPARE(rig.results[0].method, method);
        QCOMPARE(rig.desktop.keys, keys);
        QCOMPARE(rig.value(notes), QString());
        const bool landed = method == QLatin1String("cmd_v_requested") || method == QLatin1String("typed_keys");
        if (focusedRole == QLatin1String("text"))
            QCOMPARE(rig.value(plain).count(QStringLiteral("Meet them.")), landed ? 1 : 0);
        if (!landed)
            QVERIFY(rig.desktop.clipboardText().value_or(QString()).endsWith(QStringLiteral("Meet them.")));
        if (!dropsTheText)
            return;
        // A paste nothing confirmed is no text typed there: the next take
        // gets the paste key alone again, never keys at a page.
        rig.remember();
        const DictationPasteController::Destination again = QCoro::waitFor(rig.controller.currentDestination());
        insertAt(rig, again, QStringLiteral("And then."));
        rig.advance(15000);
        QCOMPARE(rig.results.size(), 2);
        QCOMPARE(rig.results[1].method, method);
        QCOMPARE(rig.desktop.keys, keys + keys);
        QCOMPARE(rig.value(plain), QStringLiteral("Start."));
    }

    // A terminal the user typed "Start." into replaced the field remembered
    // before: with a window that is no text input in front afterwards (a
    // picture viewer whose button has the focus, nobody typed into it), the terminal comes
    // to the front and gets the text, spaced after what was typed there; a
    // readable field focused since takes the memory back.
    void keyboardWindowRememberedAsAField_data()
    {
        QTest::addColumn<bool>("fieldFocusedSince");
        QTest::newRow("a picture viewer in front") << false;
        QTest::newRow("a readable field focused since") << true;
    }
    void keyboardWindowRememberedAsAField()
    {
        QFETCH(bool, fieldFocusedSince);
        DesktopRig rig;
        rig.conditions.spacing = true;
        constexpr qint64 kTerminal = 200;
        constexpr qint64 kViewer = 300;
        const int notes = rig.focusedField();
        QVERIFY(rig.remember());
        rig.launch(kTerminal, QStringLiteral("XTerm"), QStringLiteral("xterm"));
        rig.launch(kViewer, QStringLiteral("Viewer"), QStringLiteral("viewer"));
        SimulatedDesktop::Field t;
        t.pid = kTerminal;
        const int terminal = rig.focusedField(t);
        SimulatedDesktop::Field button;
        button.pid = kViewer;
        button.role = QStringLiteral("push button");
        button.textRole = false;
        button.selectionWritable = false;
        const int viewerButton = rig.desktop.addField(button);
        rig.desktop.inaccessible = {kTerminal};
        rig.remember();
        InputEvent key;
        key.typed = InputEvent::Typed::Word;
        rig.userInput.deliver(key);
        key.typed = InputEvent::Typed::SentenceEnd;
        rig.userInput.deliver(key);
        QVERIFY(!rig.controller.lastTarget());
        QCOMPARE(rig.controller.lastKeyboardWindow().value_or(RunningApplication{}).pid, kTerminal);
        rig.desktop.focusField(viewerButton);
        rig.desktop.applications().setFrontmost(kViewer);
        rig.remember();
        if (fieldFocusedSince) {
            rig.desktop.focusField(notes);
            rig.remember();
            rig.desktop.focusField(viewerButton);
            rig.desktop.applications().setFrontmost(kViewer);
            rig.remember();
        }
        const DictationPasteController::Destination d = QCoro::waitFor(rig.controller.currentDestination());
        QCOMPARE(bool(d.target), fieldFocusedSince);
        insertAt(rig, d, QStringLiteral("Meet them"));
        QCOMPARE(rig.results.size(), 1);
        if (fieldFocusedSince) {
            QCOMPARE(rig.results[0].method, QStringLiteral("ax_selected_text"));
            QCOMPARE(rig.value(notes), QStringLiteral("Meet them"));
            QCOMPARE(rig.value(terminal), QString());
        } else {
            QCOMPARE(rig.results[0].method, QStringLiteral("typed_keys"));
            QCOMPARE(rig.desktop.applications().frontmost()->pid, kTerminal);
            QCOMPARE(rig.value(terminal), QStringLiteral(" Meet them"));
            QCOMPARE(rig.value(notes), QString());
        }
    }

    // A terminal whose screen is on the accessibility bus takes the take by
    // its paste key, confirmed when the screen shows it before the cursor
    // (white space aside: a terminal breaks long lines); a paste not seen
    // there is never typed after it (the program may take what it gets
    // without showing it), and a screen that cannot be read gets typed keys.
    // The text before the cursor spaces each take. Each case: a second take
    // follows.
    void terminalScreenTakesAReadBackPaste_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("atTheEnd");
        const QString take = QStringLiteral("Café crème, Привет.");
        QTest::newRow("shown at once") << "apply"
                                       << "terminal_paste" << QStringList{"ctrl+shift+v@200"} << "$ " + take
                                       << "$ " + take + " Again.";
        QTest::newRow("shown broken over two lines")
            << "wrap"
            << "terminal_paste" << QStringList{"ctrl+shift+v@200"} << "$ Café crè\nme, Привет."
            << "$ Café crè\nme, Привет. Again.";
        QTest::newRow("shown after a while")
            << "slow"
            << "terminal_paste" << QStringList{"ctrl+shift+v@200"} << "$ " + take << "$ " + take + " Again.";
        QTest::newRow("shown only after the read-back")
            << "late"
            << "terminal_paste_unverified" << QStringList{"ctrl+shift+v@200"} << "$ " + take << "$ " + take + " Again.";
        QTest::newRow("never shown") << "ignore"
                                     << "terminal_paste_unverified" << QStringList{"ctrl+shift+v@200"} << "$ "
                                     << "$ ";
        QTest::newRow("screen unreadable")
            << "unreadable"
            << "typed_keys" << QStringList{"type:" + take + "@200"} << "$ " + take << "$ " + take + " Again.";
    }
    void terminalScreenTakesAReadBackPaste()
    {
        QFETCH(QString, screen);
        QFETCH(QString, method);
        QFETCH(QStringList, keys);
        QFETCH(QString, shown);
        QFETCH(QString, atTheEnd);
        DesktopRig rig;
        rig.conditions.spacing = true;
        constexpr qint64 kTerminal = 200;
        rig.launch(kTerminal, QStringLiteral("Terminal"), QStringLiteral("vteapp"));
        SimulatedDesktop::Field f;
        f.pid = kTerminal;
        f.role = QStringLiteral("terminal");
        f.textRole = false;
        f.selectionWritable = false;
        f.value = QStringLiteral("$ ");
        f.selection = {2, 0};
        f.readable = screen != QLatin1String("unreadable");
        if (screen == QLatin1String("wrap"))
            f.rewrite = [](const QString &t) { return t.size() > 8 ? t.left(8) + QLatin1Char('\n') + t.mid(8) : t; };
        if (screen == QLatin1String("slow") || screen == QLatin1String("late")) {
            f.pastes = SimulatedDesktop::Behaviour::Delay;
            f.delayMs = screen == QLatin1String("slow") ? 300 : 3000;
        }
        if (screen == QLatin1String("ignore"))
            f.pastes = SimulatedDesktop::Behaviour::Ignore;
        const int terminal = rig.focusedField(f);
        rig.remember();
        QVERIFY(rig.controller.isTextInputFocused());

        const DictationPasteController::Destination first = QCoro::waitFor(rig.controller.currentDestination());
        insertAt(rig, first, QStringLiteral("Café crème, Привет."));
        QCOMPARE(rig.results.size(), 1);
        QCOMPARE(rig.results[0].method, method);
        QCOMPARE(rig.desktop.keys, keys);
        QCOMPARE(rig.value(terminal), shown);
        // The take stays on the clipboard whatever the outcome.
        QCOMPARE(rig.desktop.clipboardText(), std::optional<QString>(QStringLiteral("Café crème, Привет.")));
        rig.advance();

        rig.desktop.keys.clear();
        const DictationPasteController::Destination second = QCoro::waitFor(rig.controller.currentDestination());
        insertAt(rig, second, QStringLiteral("Again."));
        rig.advance();
        QCOMPARE(rig.results.size(), 2);
        QCOMPARE(rig.value(terminal), atTheEnd);
        // Never typed after a paste: the keys are the paste key alone, or typed keys alone.
        QCOMPARE(rig.desktop.keys.size(), 1);
    }

    // A window off the bus that is no terminal takes the take by its paste
    // key when it asks this program, the clipboard's owner, for the text;
    // when it does not (within the wait), the text is typed, and a paste it
    // takes late gets nothing, so the text lands once. Questions about the
    // formats on offer and another client's requests (a clipboard manager's,
    // at each change of the clipboard) show no paste; one that takes the
    // clipboard over leaves the paste unconfirmed, never typed. Terminals and editors
    // whose Ctrl+V is no paste keep their typed keys. The user typed
    // "Start." into the window first.
    void pasteConfirmedByTheWindowsRequest_data()
    {
        QTest::addColumn<QString>("desktopId");
        QTest::addColumn<QString>("asks");
        QTest::addColumn<bool>("longText");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("keys");
        // The keys the window in front (pid 200) gets: its paste key, then
        // the take typed when the paste was not confirmed; or the take typed.
        const QStringList pasted{"ctrl+v@200"};
        const QStringList pastedThenTyped{"ctrl+v@200", "type: Meet them.@200"};
        const QStringList typed{"type: Meet them.@200"};
        QTest::newRow("asks for the text") << "wish"
                                           << "text" << false << "cmd_v_requested" << pasted;
        QTest::newRow("asks for the formats, then the text") << "wish"
                                                             << "targets+text" << false << "cmd_v_requested" << pasted;
        QTest::newRow("asks for the formats only") << "wish"
                                                   << "targets" << false << "typed_keys" << pastedThenTyped;
        QTest::newRow("a clipboard manager asks") << "wish"
                                                  << "manager" << false << "typed_keys" << pastedThenTyped;
        // It pastes what the manager offers: nothing is typed after it.
        QTest::newRow("a clipboard manager takes the clipboard over")
            << "wish"
            << "takeover" << false << "cmd_v_focused_unverified" << pasted;
        QTest::newRow("nobody asks") << "wish"
                                     << "none" << false << "typed_keys" << pastedThenTyped;
        QTest::newRow("asks only after the wait") << "wish"
                                                  << "late" << false << "typed_keys" << pastedThenTyped;
        QTest::newRow("a long text, asked for") << "wish"
                                                << "text" << true << "cmd_v_requested" << pasted;
        QTest::newRow("a long text, nobody asks") << "wish"
                                                  << "none" << true << "cmd_v_focused_unconfirmed" << pasted;
        // Nothing typed: its late paste is not refused, and lands.
        QTest::newRow("a long text, asked for only after the wait")
            << "wish"
            << "late" << true << "cmd_v_focused_unconfirmed" << pasted;
        QTest::newRow("a terminal by its class") << "xterm"
                                                 << "text" << false << "typed_keys" << typed;
        QTest::newRow("an editor whose Ctrl+V is no paste") << "emacs"
                                                            << "text" << false << "typed_keys" << typed;
        QTest::newRow("a vi-like editor") << "gvim"
                                          << "text" << false << "typed_keys" << typed;
        // Started with a class of the user's choice: known by its program.
        QTest::newRow("a terminal under another class") << "notes-xterm"
                                                        << "text" << false << "typed_keys" << typed;
    }
    void pasteConfirmedByTheWindowsRequest()
    {
        QFETCH(QString, desktopId);
        QFETCH(QString, asks);
        QFETCH(bool, longText);
        QFETCH(QString, method);
        QFETCH(QStringList, keys);
        DesktopRig rig;
        rig.conditions.spacing = true;
        rig.pasteRequests.watching = true;
        constexpr qint64 kPlain = 200;
        constexpr qint64 kManager = 300;
        rig.desktop.applications().launch({kPlain, QStringLiteral("Plain"), desktopId,
                                           desktopId == QLatin1String("notes-xterm") ? QStringLiteral("/usr/bin/xterm")
                                                                                     : QStringLiteral("/usr/bin/wish"),
                                           0});
        rig.launch(kManager, QStringLiteral("Clipboard manager"), QStringLiteral("clipman"));
        rig.desktop.applications().setFrontmost(kPlain);
        SimulatedDesktop::Field f;
        f.pid = kPlain;
        f.value = QStringLiteral("Start.");
        f.selection = TextRange{6, 0};
        if (asks == QLatin1String("targets+text"))
            f.asksOnPaste = QStringList{QStringLiteral("TARGETS"), QStringLiteral("UTF8_STRING")};
        else if (asks == QLatin1String("targets"))
            f.asksOnPaste = QStringList{QStringLiteral("TARGETS")};
        else if (asks == QLatin1String("manager") || asks == QLatin1String("none"))
            f.pastes = SimulatedDesktop::Behaviour::Ignore;
        else if (asks == QLatin1String("late"))
            f.pasteKeyAfterMs = 1000;
        if (asks == QLatin1String("targets"))
            f.pastes = SimulatedDesktop::Behaviour::Ignore;
        if (asks == QLatin1String("manager") || asks == QLatin1String("takeover"))
            rig.desktop.clipboardManagers.insert(kManager);
        if (asks == QLatin1String("takeover")) {
            rig.desktop.clipboardManagersTakeOver = true;
            f.pasteKeyAfterMs = 5;
        }
        const int field = rig.focusedField(f);
        rig.desktop.inaccessible.insert(kPlain);
        rig.remember();
        InputEvent key;
        key.typed = InputEvent::Typed::Word;
        for (int i = 0; i < 5; ++i)
            rig.userInput.deliver(key);
        key.typed = InputEvent::Typed::SentenceEnd;
        rig.userInput.deliver(key);
        rig.remember();
        QVERIFY(rig.controller.isTextInputFocused());

        QString take = QStringLiteral("Meet them.");
        if (longText)
            take = QStringLiteral("Meet them today. ").repeated(70).trimmed();
        const DictationPasteController::Destination d = QCoro::waitFor(rig.controller.currentDestination());
        insertAt(rig, d, take);
        rig.advance(15000);
        QCOMPARE(rig.results.size(), 1);
        QCOMPARE(rig.results[0].method, method);
        if (longText)
            keys.replaceInStrings(QStringLiteral(" Meet them."), QLatin1Char(' ') + take);
        QCOMPARE(rig.desktop.keys, keys);
        // Landed once, spaced after what the user typed; or, when nothing
        // landed, the field is as it was and the text is on the clipboard.
        const QString spaced = QLatin1Char(' ') + take;
        const bool landed = !method.endsWith(QLatin1String("_unconfirmed")) || asks == QLatin1String("late");
        QCOMPARE(rig.value(field), landed ? QStringLiteral("Start.") + spaced : QStringLiteral("Start."));
        QCOMPARE(rig.desktop.clipboardText(), std::optional<QString>(spaced));
        // A paste key nobody answered: the window's text requests were
        // refused while the keys were typed.
        const bool typedAfterThePaste = keys.size() > 1;
        QCOMPARE(!rig.pasteRequests.refusals.isEmpty(),
                 typedAfterThePaste || method.endsWith(QLatin1String("_unconfirmed")));
        // The next take follows the first, spaced after it, whatever path it took.
        rig.desktop.keys.clear();
        if (method.endsWith(QLatin1String("_unconfirmed")))
            return;
        const DictationPasteController::Destination second = QCoro::waitFor(rig.controller.currentDestination());
        insertAt(rig, second, QStringLiteral("Again."));
        rig.advance(15000);
        QCOMPARE(rig.results.size(), 2);
        QCOMPARE(rig.value(field), QStringLiteral("Start.") + spaced + QStringLiteral(" Again."));
    }

    // The user's own typing in a window whose text cannot be read spaces the
    // first take after it, by the kinds of the keys alone: "w" a letter, " " a
    // space, "." a sentence's end, "," other punctuation, "n" a line break,
    // "<" BackSpace, "?" a key that moves the caret, "c" a click.
    void spacesAfterTheUsersTypingOffTheBus_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("method");
        // Nothing typed there: no evidence of an input, no key.
        QTest::newRow("nothing typed") << ""
                                       << ""
                                       << "clipboard_only";
        QTest::newRow("Start.") << "wwwww."
                                << " Meet them"
                                << "typed_keys";
        QTest::newRow("a word") << "ww"
                                << " meet them"
                                << "typed_keys";
        QTest::newRow("a word and a space") << "ww "
                                            << "meet them"
                                            << "typed_keys";
        QTest::newRow("a comma") << "ww,"
                                 << "meet them"
                                 << "typed_keys";
        QTest::newRow("erased back to the full stop") << "ww.w<"
                                                      << " Meet them"
                                                      << "typed_keys";
        QTest::newRow("erased all that was typed") << "w<"
                                                   << "Meet them"
                                                   << "typed_keys";
        QTest::newRow("a new line") << "ww.n"
                                    << "Meet them"
                                    << "typed_keys";
        QTest::newRow("a key that moves the caret") << "ww.?"
                                                    << "Meet them"
                                                    << "typed_keys";
        QTest::newRow("typed after moving the caret") << "?w"
                                                      << " meet them"
                                                      << "typed_keys";
        // What was typed is likely still before the caret: the take never
        // glues to it.
        // Alt+Tab's Tab, still in this window: no text changes.
        QTest::newRow("a window switch") << "ww.t"
                                         << " Meet them"
                                         << "typed_keys";
        QTest::newRow("a click into what was typed") << "ww.c"
                                                     << " Meet them"
                                                     << "typed_keys";
        QTest::newRow("a click, then a key that moves the caret") << "ww.c?"
                                                                  << "Meet them"
                                                                  << "typed_keys";
        QTest::newRow("a click, then erased") << "ww.c<"
                                              << " Meet them"
                                              << "typed_keys";
        // A click alone is no evidence of an input either.
        QTest::newRow("only a click") << "c"
                                      << ""
                                      << "clipboard_only";
    }
    void spacesAfterTheUsersTypingOffTheBus()
    {
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        QFETCH(QString, method);
        DesktopRig rig;
        rig.conditions.spacing = true;
        constexpr qint64 kPlain = 200;
        rig.launch(kPlain, QStringLiteral("Plain"), QStringLiteral("wish"));
        SimulatedDesktop::Field f;
        f.pid = kPlain;
        const int field = rig.focusedField(f);
        rig.desktop.inaccessible.insert(kPlain);
        rig.remember();
        QVERIFY(rig.userInput.isWatching());
        const QHash<QChar, InputEvent::Typed> kinds{
            {QLatin1Char('w'), InputEvent::Typed::Word},        {QLatin1Char(' '), InputEvent::Typed::Space},
            {QLatin1Char('.'), InputEvent::Typed::SentenceEnd}, {QLatin1Char(','), InputEvent::Typed::Punctuation},
            {QLatin1Char('n'), InputEvent::Typed::LineBreak},   {QLatin1Char('<'), InputEvent::Typed::Erase},
            {QLatin1Char('?'), InputEvent::Typed::Unknown},     {QLatin1Char('t'), InputEvent::Typed::Unchanged}};
        for (const QChar k : keys) {
            InputEvent event;
            if (k == QLatin1Char('c'))
                event.kind = InputEvent::Kind::MouseDown;
            else
                event.typed = kinds.value(k);
            rig.userInput.deliver(event);
        }
        rig.insert(QStringLiteral("Meet them"));
        rig.advance();
        QCOMPARE(rig.results.size(), 1);
        QCOMPARE(rig.results[0].method, method);
        QCOMPARE(rig.value(field), expected);
    }

    // A window that came to the front is followed from then on, while its
    // focus is still read (an application that is starting answers late):
    // "Start." typed meanwhile spaces the first take when the window turns
    // out to have no readable field, and is forgotten when it has one (the
    // take goes into that field at its caret); the field remembered before
    // never gets the take.
    void typedWhileTheWindowIsStillRead_data()
    {
        QTest::addColumn<QString>("desktopId");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("expected");
        QTest::newRow("an editor by its class, a panel focused") << "emacs-gtk"
                                                                 << "panel"
                                                                 << "typed_keys"
                                                                 << "Start. Meet them";
        QTest::newRow("no focused element, typed into") << "wish"
                                                        << ""
                                                        << "typed_keys"
                                                        << "Start. Meet them";
        QTest::newRow("a readable field") << "notes2"
                                          << "text"
                                          << "ax_selected_text"
                                          << "Start. Meet them";
    }
    void typedWhileTheWindowIsStillRead()
    {
        QFETCH(QString, desktopId);
        QFETCH(QString, focused);
        QFETCH(QString, method);
        QFETCH(QString, expected);
        DesktopRig rig;
        rig.conditions.spacing = true;
        const int notes = rig.focusedField();
        QVERIFY(rig.remember());
        constexpr qint64 kSlow = 200;
        constexpr qint64 kAnswersAfterMs = 3000;
        rig.launch(kSlow, QStringLiteral("Slow"), desktopId);
        SimulatedDesktop::Field f;
        f.pid = kSlow;
        // What the user types while the window is read.
        f.value = QStringLiteral("Start.");
        f.selection = TextRange{6, 0};
        if (focused == QLatin1String("panel")) {
            f.role = focused;
            f.textRole = false;
            f.selectionWritable = false;
        }
        const int slow = rig.focusedField(f);
        if (focused.isEmpty())
            rig.desktop.focusNothing(kSlow);
        rig.desktop.slowFocus.insert(kSlow, kAnswersAfterMs);
        // The window comes to the front; its reading is under way while the
        // user types "Start." (the field above shows what the keys typed).
        rig.remember();
        InputEvent key;
        key.typed = InputEvent::Typed::Word;
        for (int i = 0; i < 5; ++i)
            rig.userInput.deliver(key);
        key.typed = InputEvent::Typed::SentenceEnd;
        rig.userInput.deliver(key);
        rig.advance(kAnswersAfterMs);
        // Started now, it answers at once.
        rig.desktop.slowFocus.clear();
        const DictationPasteController::Destination d = QCoro::waitFor(rig.controller.currentDestination());
        insertAt(rig, d, QStringLiteral("Meet them"));
        QCOMPARE(rig.results.size(), 1);
        QCOMPARE(rig.results[0].method, method);
        QCOMPARE(rig.value(notes), QString());
        if (focused.isEmpty())
            QCOMPARE(rig.desktop.keys, QStringList{QStringLiteral("type: Meet them@200")});
        else
            QCOMPARE(rig.value(slow), expected);
        QCOMPARE(rig.desktop.applications().frontmost()->pid, kSlow);
    }
};

VANTORIX_TEST(KeyboardOnlyInsertionTest)
#include "tst_KeyboardOnlyInsertion.moc"
