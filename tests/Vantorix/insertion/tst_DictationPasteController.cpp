#include "support/TestRunner.h"

#include "DesktopRig.h"

#include "insertion/InsertionVerification.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using Behaviour = SimulatedDesktop::Behaviour;
Q_DECLARE_METATYPE(Behaviour)

class DictationPasteControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The selected text is the element's own, else that of the nearest
    // ancestor holding one (a browser's selection sits in the text around
    // the focused element), never above the page's web document nor more
    // than 40 elements up; a selection of blanks is none.
    void selectedTextWalksUp_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<int>("depth"); // where the ancestor's selection sits, 0 none
        QTest::addColumn<int>("webDocumentAt"); // 0 none
        QTest::addColumn<QString>("found"); // empty: none
        QTest::newRow("its own") << "own words" << 2 << 0 << "own words";
        QTest::newRow("the parent's") << "" << 1 << 0 << " picked words";
        QTest::newRow("blank own, an ancestor's") << "   " << 5 << 0 << " picked words";
        QTest::newRow("the web document's own") << "" << 3 << 3 << " picked words";
        QTest::newRow("above the web document") << "" << 4 << 3 << "";
        QTest::newRow("the 40th element") << "" << 39 << 0 << " picked words";
        QTest::newRow("the 41st element") << "" << 40 << 0 << "";
        QTest::newRow("blanks only") << "  " << 0 << 0 << "";
    }
    void selectedTextWalksUp()
    {
        QFETCH(QString, own);
        QFETCH(int, depth);
        QFETCH(int, webDocumentAt);
        QFETCH(QString, found);
        DesktopRig rig;
        // Ancestors from the top down, then the focused field at the bottom.
        int parent = 0;
        for (int level = 45; level >= 1; --level) {
            SimulatedDesktop::Field f;
            f.pid = DesktopRig::kNotes;
            f.role = QStringLiteral("section");
            f.textRole = false;
            f.parent = parent;
            f.webDocument = level == webDocumentAt;
            if (level == depth) {
                f.value = QStringLiteral("text with picked words in it");
                f.selection = {9, 13};
            }
            parent = rig.desktop.addField(f);
        }
        SimulatedDesktop::Field field;
        field.value = own;
        field.selection = {0, own.size()};
        field.parent = parent;
        rig.focusedField(field);
        const std::optional<FocusedElement> focused = QCoro::waitFor(
            rig.accessibility.focusedElement(DesktopRig::kNotes, 0));
        QVERIFY(focused);
        const std::optional<QString> text = QCoro::waitFor(rig.controller.selectedText(focused->element));
        QCOMPARE(text.value_or(QString()), found);
        QCOMPARE(text.has_value(), !found.isEmpty());
    }

    // How a field treats writes and pastes decides the method reported.
    void methods_data()
    {
        QTest::addColumn<QString>("desktopId");
        QTest::addColumn<Behaviour>("writes");
        QTest::addColumn<int>("ignoredPastes");
        QTest::addColumn<Behaviour>("pastes");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("pastesSent");

        QTest::newRow("write applied") << "notes" << Behaviour::Apply << 0 << Behaviour::Apply << true << 20
                                       << "ax_selected_text" << 0;
        QTest::newRow("write applied later")
            << "notes" << Behaviour::Delay << 0 << Behaviour::Apply << true << 20 << "ax_selected_text" << 0;
        QTest::newRow("write ignored, paste lands")
            << "notes" << Behaviour::Ignore << 0 << Behaviour::Apply << true << 20 << "cmd_v_retry" << 1;
        QTest::newRow("write and paste ignored")
            << "notes" << Behaviour::Ignore << 0 << Behaviour::Ignore << true << 20 << "cmd_v_retry_unconfirmed" << 1;
        QTest::newRow("2000 characters ignored: no paste") << "notes" << Behaviour::Ignore << 0 << Behaviour::Apply
                                                           << true << 2000 << "ax_selected_text_unconfirmed" << 0;
        QTest::newRow("unreadable field") << "notes" << Behaviour::Apply << 0 << Behaviour::Apply << false << 20
                                          << "ax_selected_text_unverified" << 0;
        QTest::newRow("browser pastes") << "firefox" << Behaviour::Apply << 0 << Behaviour::Apply << true << 20
                                        << "cmd_v_focused" << 1;
        QTest::newRow("browser ignores the first paste")
            << "google-chrome" << Behaviour::Apply << 1 << Behaviour::Apply << true << 20 << "cmd_v_retry" << 2;
        QTest::newRow("browser ignores every paste")
            << "firefox" << Behaviour::Apply << 0 << Behaviour::Ignore << true << 20 << "cmd_v_retry_unconfirmed" << 2;
    }

    void methods()
    {
        QFETCH(QString, desktopId);
        QFETCH(Behaviour, writes);
        QFETCH(int, ignoredPastes);
        QFETCH(Behaviour, pastes);
        QFETCH(bool, readable);
        QFETCH(int, length);
        QFETCH(QString, method);
        QFETCH(int, pastesSent);

        DesktopRig rig;
        rig.launch(DesktopRig::kNotes, QStringLiteral("Notes"), desktopId);
        SimulatedDesktop::Field f;
        f.writes = writes;
        f.pastes = pastes;
        f.ignoredPastes = ignoredPastes;
        f.readable = readable;
        f.delayMs = 40;
        const int field = rig.focusedField(f);
        const QString text = QString(length - 1, QLatin1Char('x')) + QLatin1Char('.');
        QSignalSpy confirmed(&rig.controller, &DictationPasteController::manualPasteConfirmed);
        rig.insert(text, rig.remember());
        rig.advance();
        QCOMPARE(rig.results.size(), 1);
        QCOMPARE(rig.results[0].method, method);
        QCOMPARE(rig.results[0].appName, std::optional<QString>(QStringLiteral("Notes")));
        // Only a text seen in the field is reported as landed (for Auto Enter's watch).
        const bool landed = !method.contains(QLatin1String("_un"));
        QCOMPARE(confirmed.size(), landed ? 1 : 0);
        if (landed)
            QCOMPARE(confirmed[0][0].value<PasteTarget>().pid, DesktopRig::kNotes);
        QCOMPARE(rig.desktop.keys.filter(QStringLiteral("ctrl+v")).size(), pastesSent);
        if (!method.contains(QLatin1String("_un")) && readable)
            QCOMPARE(rig.value(field), text);
        // The text stays on the clipboard, marked as put there by us.
        QCOMPARE(rig.desktop.clipboard().text, text);
        QVERIFY(rig.desktop.clipboard().marker);
        QVERIFY(!rig.desktop.clipboard().concealed);
        QVERIFY(!rig.controller.isBusy());
    }

    // A write answered as failed that changed the field all the same (a
    // text the application took in its own way) is verified and never
    // pasted again: the take lands once. One that left the field as it was
    // is pasted.
    void refusedWriteIsPastedOnlyIntoAnUnchangedField_data()
    {
        QTest::addColumn<Behaviour>("writes");
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("pastesSent");
        QTest::newRow("the field changed") << Behaviour::Apply << "ax_selected_text" << 0;
        QTest::newRow("the field unchanged") << Behaviour::Ignore << "cmd_v_focused" << 1;
    }
    void refusedWriteIsPastedOnlyIntoAnUnchangedField()
    {
        QFETCH(Behaviour, writes);
        QFETCH(QString, method);
        QFETCH(int, pastesSent);
        DesktopRig rig;
        SimulatedDesktop::Field f;
        f.value = QStringLiteral("Start. ");
        f.selection = TextRange{7, 0};
        f.writes = writes;
        f.writesAnswerFailure = true;
        const int field = rig.focusedField(f);
        rig.insert(QStringLiteral("Meet them."), rig.remember());
        rig.advance();
        QCOMPARE(rig.results.size(), 1);
        QCOMPARE(rig.results[0].method, method);
        QCOMPARE(rig.desktop.keys.filter(QStringLiteral("ctrl+v")).size(), pastesSent);
        // Once, by whichever way it came.
        QCOMPARE(rig.value(field), QStringLiteral("Start. Meet them."));
        QCOMPARE(rig.desktop.clipboard().text, QStringLiteral("Meet them."));
    }

    // A field that trims what is pasted into it still gets the space that
    // parts the take from the text before the caret: typed as a key first.
    // The space that parts the take from the text before the caret reaches
    // the field as a plain space: in a field that trims what is pasted
    // (an address bar), and in rich text that keeps a space typed at its
    // end as a no-break space until a character is typed after it
    // (Chromium's). It is typed as a key first, with the take's first
    // character; the rest is pasted.
    void pastedTakeKeepsItsPlainSpace_data()
    {
        QTest::addColumn<bool>("trimsPastes");
        QTest::addColumn<QString>("take");
        QTest::addColumn<QString>("typed");
        QTest::newRow("the paste trimmed") << true << "Viele Grüße."
                                           << " V";
        QTest::newRow("a typed space kept unbroken") << false << "Viele Grüße."
                                                     << " V";
        QTest::newRow("a first character outside the basic plane") << false << "😀 smile."
                                                                   << " 😀";
    }
    void pastedTakeKeepsItsPlainSpace()
    {
        QFETCH(bool, trimsPastes);
        QFETCH(QString, take);
        QFETCH(QString, typed);
        DesktopRig rig;
        rig.conditions.spacing = true;
        rig.launch(DesktopRig::kNotes, QStringLiteral("Notes"), QStringLiteral("firefox"));
        SimulatedDesktop::Field f;
        f.value = QStringLiteral("Start.");
        f.selection = {6, 0};
        f.trimsPastes = trimsPastes;
        f.typedEndSpaceUnbroken = !trimsPastes;
        const int field = rig.focusedField(f);
        rig.insert(take, rig.remember());
        rig.advance();
        QCOMPARE(rig.results.size(), 1);
        QCOMPARE(rig.results[0].method, QStringLiteral("cmd_v_focused"));
        QCOMPARE(rig.value(field), QStringLiteral("Start. ") + take);
        const QStringList keys = rig.desktop.keys;
        const qsizetype space = keys.indexOf(QStringLiteral("type:%1@%2").arg(typed).arg(DesktopRig::kNotes));
        QVERIFY2(space >= 0 && space < keys.indexOf(QStringLiteral("ctrl+v@%1").arg(DesktopRig::kNotes)),
                 qPrintable(keys.join(QLatin1Char(' '))));
        // The clipboard holds the whole take, its space included.
        QCOMPARE(rig.desktop.clipboard().text, QLatin1Char(' ') + take);
    }

    void diagnosticsAndTargetSources()
    {
        DesktopRig rig;
        const int first = rig.focusedField();
        const std::optional<PasteTarget> remembered = rig.remember();
        QVERIFY(remembered);
        // The remembered field closes; another one is focused now.
        rig.desktop.removeField(first);
        const int second = rig.focusedField();
        rig.insert(QStringLiteral("hello"), remembered);
        rig.advance();
        QCOMPARE(rig.results.size(), 1);
        QCOMPARE(rig.results[0].method, QStringLiteral("ax_selected_text"));
        QCOMPARE(rig.value(second), QStringLiteral("hello"));
        const QVariantMap d = rig.controller.lastPasteDiagnostics();
        QCOMPARE(d.keys(),
                 (QStringList{"chromium_app", "focus_role", "keyboard_insertion", "paste_ms", "target_source"}));
        QCOMPARE(d["target_source"].toString(), QStringLiteral("focused_after_unusable"));
        QCOMPARE(d["focus_role"].toString(), QStringLiteral("text"));
        QCOMPARE(d["keyboard_insertion"].toBool(), false);

        // Nothing focused and nothing remembered: the clipboard only.
        rig.desktop.removeField(second);
        rig.insert(QStringLiteral("again"));
        rig.advance();
        QCOMPARE(rig.results.size(), 2);
        QCOMPARE(rig.results[1].method, QStringLiteral("clipboard_only"));
        QCOMPARE(rig.results[1].appName, std::nullopt);
        QCOMPARE(rig.controller.lastPasteDiagnostics()["target_source"].toString(), QStringLiteral("none"));
        QCOMPARE(rig.controller.lastPasteDiagnostics()["focus_role"].toString(), QStringLiteral("none"));
        QCOMPARE(rig.desktop.clipboard().text, QStringLiteral("again"));
    }

    // The focus announced last is a container, not a field: the text goes to
    // the field that still says it is focused (an office document's
    // paragraph), and to none when no field says so.
    void containerAnnouncedAfterItsField_data()
    {
        QTest::addColumn<bool>("fieldSaysFocused");
        QTest::newRow("the paragraph says it is focused") << true;
        QTest::newRow("no field says so") << false;
    }

    void containerAnnouncedAfterItsField()
    {
        QFETCH(bool, fieldSaysFocused);
        DesktopRig rig;
        SimulatedDesktop::Field paragraph;
        paragraph.pid = DesktopRig::kNotes;
        paragraph.role = QStringLiteral("paragraph");
        paragraph.value = QStringLiteral("Start");
        paragraph.selection = TextRange{5, 0};
        paragraph.saysFocused = fieldSaysFocused;
        const int field = rig.desktop.addField(paragraph);
        SimulatedDesktop::Field pane;
        pane.role = QStringLiteral("root pane");
        pane.textRole = false;
        pane.selectionWritable = false;
        rig.focusedField(pane);
        rig.insert(QStringLiteral("Hello."));
        rig.advance();
        QCOMPARE(rig.results.size(), 1);
        if (fieldSaysFocused) {
            QCOMPARE(rig.results[0].method, QStringLiteral("ax_selected_text"));
            QCOMPARE(rig.value(field), QStringLiteral("Start hello."));
            QCOMPARE(rig.controller.lastPasteDiagnostics()["focus_role"].toString(), QStringLiteral("paragraph"));
        } else {
            QCOMPARE(rig.results[0].method, QStringLiteral("clipboard_only"));
            QCOMPARE(rig.value(field), QStringLiteral("Start"));
            QCOMPARE(rig.desktop.clipboard().text, QStringLiteral("Hello."));
        }
    }

    // The remembered field is no longer the focus announced last, but it still
    // says it is focused, and its text changed since it was remembered: it
    // takes the text through accessibility, without its focus being moved.
    void rememberedFieldBehindAnAnnouncedContainer()
    {
        DesktopRig rig;
        const int field = rig.focusedField();
        const std::optional<PasteTarget> remembered = rig.remember();
        QVERIFY(remembered);
        rig.desktop.field(field).value = QStringLiteral("Start");
        rig.desktop.field(field).selection = TextRange{5, 0};
        rig.desktop.field(field).saysFocused = true;
        SimulatedDesktop::Field pane;
        pane.role = QStringLiteral("panel");
        pane.textRole = false;
        pane.selectionWritable = false;
        rig.focusedField(pane);
        rig.insert(QStringLiteral("Hello."), remembered);
        rig.advance();
        QCOMPARE(rig.results.size(), 1);
        QCOMPARE(rig.results[0].method, QStringLiteral("ax_selected_text"));
        QCOMPARE(rig.value(field), QStringLiteral("Start hello."));
        QVERIFY(rig.desktop.keys.isEmpty());
    }

    // Text dictated into a password field stays on the clipboard, concealed
    // from clipboard histories.
    void passwordFieldGetsNothing()
    {
        DesktopRig rig;
        SimulatedDesktop::Field f;
        f.secure = true;
        f.role = QStringLiteral("password text");
        const int field = rig.focusedField(f);
        QVERIFY(!rig.remember());
        rig.insert(QStringLiteral("hunter2"));
        rig.advance();
        QCOMPARE(rig.results[0].method, QStringLiteral("clipboard_only"));
        QCOMPARE(rig.value(field), QString());
        QVERIFY(rig.desktop.keys.isEmpty());
        QCOMPARE(rig.desktop.clipboard().text, QStringLiteral("hunter2"));
        QVERIFY(rig.desktop.clipboard().concealed);
        for (const auto &w : rig.desktop.clipboardWrites)
            QVERIFY(w.concealed);
    }

    void untrustedLeavesTheClipboard()
    {
        DesktopRig rig;
        rig.focusedField();
        rig.desktop.trusted = false;
        rig.insert(QStringLiteral("hi"));
        rig.advance();
        QCOMPARE(rig.results[0].method, QStringLiteral("clipboard_only"));
        QCOMPARE(rig.desktop.clipboard().text, QStringLiteral("hi"));
    }

    // Return only after a confirmed value, and never while a take records.
    void returnAfterConfirmedInsertion_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("writeApplied");
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("submissions");
        QTest::newRow("confirmed") << false << true << "ax_selected_text+return" << 1;
        QTest::newRow("recording") << true << true << "ax_selected_text" << 0;
        QTest::newRow("never arrived") << false << false << "cmd_v_retry_unconfirmed" << 0;
    }
    void returnAfterConfirmedInsertion()
    {
        QFETCH(bool, recording);
        QFETCH(bool, writeApplied);
        QFETCH(QString, method);
        QFETCH(int, submissions);
        DesktopRig rig;
        rig.recording = recording;
        SimulatedDesktop::Field f;
        f.writes = writeApplied ? Behaviour::Apply : Behaviour::Ignore;
        f.pastes = writeApplied ? Behaviour::Apply : Behaviour::Ignore;
        rig.focusedField(f);
        rig.insert(QStringLiteral("send this"), rig.remember(), true);
        rig.advance();
        QCOMPARE(rig.results[0].method, method);
        QCOMPARE(rig.desktop.submissions.size(), submissions);
        if (submissions)
            QCOMPARE(rig.desktop.submissions[0].value, QStringLiteral("send this"));
    }

    void queueInsertsInOrder()
    {
        DesktopRig rig;
        const int field = rig.focusedField();
        const auto target = rig.remember();
        rig.insert(QStringLiteral("one."), target);
        rig.insert(QStringLiteral("two."), target);
        // The second waits for the first's follow-up.
        QCOMPARE(rig.results.size(), 1);
        QVERIFY(rig.controller.isBusy());
        rig.advance(0);
        QCOMPARE(rig.results.size(), 2);
        QCOMPARE(rig.value(field), QStringLiteral("one.two."));
    }

    // An application that is not on the accessibility bus, and that the user
    // typed into, gets the text typed into its active window, under the same
    // guards as every key; the paste key only where a character has no key.
    // One that is on the bus and shows no focused field gets nothing.
    void applicationWithoutAccessibility_data()
    {
        QTest::addColumn<QString>("desktopId");
        QTest::addColumn<QString>("untypeable");
        QTest::addColumn<bool>("onTheBus");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("key");
        QTest::newRow("toolkit without accessibility") << "wish"
                                                       << "" << false << false << "typed_keys"
                                                       << "type:hello there";
        QTest::newRow("terminal") << "xterm"
                                  << "" << false << false << "typed_keys"
                                  << "type:hello there";
        QTest::newRow("a character without a key") << "wish"
                                                   << "h" << false << false << "cmd_v_focused_unverified"
                                                   << "ctrl+v";
        // A terminal's paste keys give the shell a key of its own (Ctrl+V
        // quotes the next key): the text stays on the clipboard.
        QTest::newRow("a character without a key, terminal") << "xterm"
                                                             << "h" << false << false << "clipboard_only"
                                                             << "";
        QTest::newRow("a take records") << "wish"
                                        << "" << false << true << "clipboard_only"
                                        << "";
        QTest::newRow("on the bus, nothing focused") << "wish"
                                                     << "" << true << false << "clipboard_only"
                                                     << "";
    }
    void applicationWithoutAccessibility()
    {
        QFETCH(QString, desktopId);
        QFETCH(QString, untypeable);
        QFETCH(bool, onTheBus);
        QFETCH(bool, recording);
        QFETCH(QString, method);
        QFETCH(QString, key);
        DesktopRig rig;
        constexpr qint64 kPlain = 200;
        rig.launch(kPlain, QStringLiteral("Plain"), desktopId);
        SimulatedDesktop::Field f;
        f.pid = kPlain;
        const int field = rig.focusedField(f);
        if (onTheBus) {
            rig.desktop.focusNothing(kPlain);
        } else {
            rig.desktop.inaccessible.insert(kPlain);
            rig.userTypesInFront();
        }
        rig.desktop.untypeable = untypeable;
        rig.recording = recording;
        rig.insert(QStringLiteral("hello there"));
        rig.advance();
        QCOMPARE(rig.results.size(), 1);
        QCOMPARE(rig.results[0].method, method);
        const bool sent = !key.isEmpty();
        // While a take records, the window typed into is named though
        // nothing reached it.
        QCOMPARE(rig.results[0].appName,
                 sent || recording ? std::optional<QString>(QStringLiteral("Plain")) : std::nullopt);
        QCOMPARE(rig.desktop.keys, sent ? QStringList{key + QStringLiteral("@200")} : QStringList{});
        QCOMPARE(rig.value(field), sent ? QStringLiteral("hello there") : QString());
        // Whatever happened, the text is on the clipboard too.
        QCOMPARE(rig.desktop.clipboard().text, QStringLiteral("hello there"));
        QVERIFY(!rig.controller.isBusy());
    }

    // The typing stops at the first key the guards refuse (a take began, the
    // window left the front): the part typed stays, the rest is not typed,
    // and the whole text is on the clipboard.
    void typingStopsWhenTheGuardsRefuse_data()
    {
        QTest::addColumn<bool>("takeBegins");
        QTest::newRow("a take begins") << true;
        QTest::newRow("another window comes to the front") << false;
    }
    void typingStopsWhenTheGuardsRefuse()
    {
        QFETCH(bool, takeBegins);
        DesktopRig rig;
        constexpr qint64 kPlain = 200;
        rig.launch(kPlain, QStringLiteral("Plain"), QStringLiteral("wish"));
        SimulatedDesktop::Field f;
        f.pid = kPlain;
        const int field = rig.focusedField(f);
        rig.desktop.inaccessible.insert(kPlain);
        rig.userTypesInFront();
        // The guards are asked before the insertion and before each key: the
        // eighth time finds things changed, a few keys into the text.
        int asked = 0;
        rig.conditions.keysAllowed = [&] {
            if (++asked == 8) {
                if (takeBegins)
                    rig.recording = true;
                else
                    rig.desktop.applications().setFrontmost(DesktopRig::kNotes);
            }
            return !rig.recording;
        };
        rig.insert(QStringLiteral("hello there"));
        rig.advance();
        QCOMPARE(rig.results.size(), 1);
        QCOMPARE(rig.results[0].method, QStringLiteral("typed_keys_partial"));
        const QString typed = rig.value(field);
        QVERIFY2(!typed.isEmpty() && typed.size() < 8 && QStringLiteral("hello there").startsWith(typed),
                 qPrintable(typed));
        QCOMPARE(rig.desktop.clipboard().text, QStringLiteral("hello there"));
    }

    // Nothing before the caret can be read in a window off the bus: the text
    // typed there last stands for it, while nothing happened there since
    // (another window in front meanwhile changes nothing there).
    void spacesAfterItsOwnTextOffTheBus_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing happened") << ""
                                          << "the quick brown fox"
                                          << "the quick brown fox jumped over";
        QTest::newRow("ended in a digit") << ""
                                          << "room 12"
                                          << "room 12 jumped over";
        QTest::newRow("ended in a space") << ""
                                          << "the fox "
                                          << "the fox jumped over";
        QTest::newRow("the dictation key pressed") << "modifier"
                                                   << "the fox"
                                                   << "the fox jumped over";
        QTest::newRow("our own keys") << "own"
                                      << "the fox"
                                      << "the fox jumped over";
        QTest::newRow("another program's key") << "synthetic"
                                               << "the fox"
                                               << "the foxjumped over";
        QTest::newRow("the user pressed a key that moves the caret") << "key"
                                                                     << "the fox"
                                                                     << "the foxjumped over";
        QTest::newRow("the user typed a letter") << "letter"
                                                 << "the fox"
                                                 << "the fox jumped over";
        QTest::newRow("the user typed a space") << "space"
                                                << "the fox"
                                                << "the foxjumped over";
        QTest::newRow("a click") << "click"
                                 << "the fox"
                                 << "the foxjumped over";
        QTest::newRow("another window was in front") << "front"
                                                     << "the fox"
                                                     << "the fox jumped over";
    }
    void spacesAfterItsOwnTextOffTheBus()
    {
        QFETCH(QString, between);
        QFETCH(QString, first);
        QFETCH(QString, expected);
        DesktopRig rig;
        constexpr qint64 kPlain = 200;
        rig.launch(kPlain, QStringLiteral("Plain"), QStringLiteral("wish"));
        SimulatedDesktop::Field f;
        f.pid = kPlain;
        const int field = rig.focusedField(f);
        rig.desktop.inaccessible.insert(kPlain);
        // The user's space there: the window takes typed text.
        rig.userTypesInFront();
        rig.insert(first);
        InputEvent event;
        // This program's keys come back through the monitor while it types.
        if (between == QLatin1String("own")) {
            QVERIFY(rig.controller.isBusy());
            event.synthetic = true;
            rig.userInput.deliver(event);
        }
        rig.advance();
        QVERIFY(rig.controller.windowTyping().has_value());
        QCOMPARE(rig.controller.windowTyping()->before, std::optional<QString>(QLatin1Char(' ') + first));
        QVERIFY(rig.userInput.isWatching());
        if (between == QLatin1String("modifier")) {
            event.modifierKey = true;
            rig.userInput.deliver(event);
        } else if (between == QLatin1String("letter") || between == QLatin1String("space")) {
            // The field of the simulated desktop does not show the user's
            // keys: only the spacing after them is looked at.
            event.typed = between == QLatin1String("letter") ? InputEvent::Typed::Word : InputEvent::Typed::Space;
            rig.userInput.deliver(event);
        } else if (between == QLatin1String("synthetic")) {
            event.synthetic = true;
            rig.userInput.deliver(event);
        } else if (between == QLatin1String("key")) {
            rig.userInput.deliver(event);
        } else if (between == QLatin1String("click")) {
            event.kind = InputEvent::Kind::MouseDown;
            rig.userInput.deliver(event);
        } else if (between == QLatin1String("front")) {
            rig.desktop.applications().setFrontmost(DesktopRig::kNotes);
            QCoro::waitFor(rig.controller.currentDestination());
            rig.desktop.applications().setFrontmost(kPlain);
        }
        rig.insert(QStringLiteral("jumped over"));
        rig.advance();
        QCOMPARE(rig.results.size(), 2);
        QCOMPARE(rig.results[1].method, QStringLiteral("typed_keys"));
        QCOMPARE(rig.value(field), expected);
        QCOMPARE(rig.desktop.clipboard().text, expected.mid(first.size()));
    }

    // Three takes in a row into the same window come out as one text with
    // single spaces; the memory is of this window alone.
    void threeTakesIntoOneWindowOffTheBus()
    {
        DesktopRig rig;
        constexpr qint64 kPlain = 200;
        constexpr qint64 kOther = 300;
        rig.launch(kPlain, QStringLiteral("Plain"), QStringLiteral("xterm"));
        rig.launch(kOther, QStringLiteral("Other"), QStringLiteral("wish"));
        SimulatedDesktop::Field other;
        other.pid = kOther;
        const int otherField = rig.focusedField(other);
        SimulatedDesktop::Field f;
        f.pid = kPlain;
        const int field = rig.focusedField(f);
        rig.desktop.inaccessible = {kPlain, kOther};
        for (const QString &take : {QStringLiteral("the quick brown fox jumped"), QStringLiteral("over the lazy dog"),
                                    QStringLiteral("and then it went home")}) {
            rig.insert(take);
            rig.advance();
        }
        QCOMPARE(rig.value(field),
                 QStringLiteral("the quick brown fox jumped over the lazy dog and then it went home"));
        rig.desktop.focusField(otherField);
        rig.userTypesInFront();
        rig.insert(QStringLiteral("elsewhere"));
        rig.advance();
        QCOMPARE(rig.value(otherField), QStringLiteral("elsewhere"));
    }

    // The destination read at release finds the application in front off the
    // accessibility bus: the insertion does not look for its element again,
    // but only while that application is still in front.
    void applicationOffTheBusAtRelease_data()
    {
        QTest::addColumn<bool>("otherInFront");
        QTest::addColumn<QString>("method");
        QTest::newRow("still in front") << false << "typed_keys";
        QTest::newRow("a field of another in front since") << true << "ax_selected_text";
    }
    void applicationOffTheBusAtRelease()
    {
        QFETCH(bool, otherInFront);
        QFETCH(QString, method);
        DesktopRig rig;
        constexpr qint64 kPlain = 200;
        const int notes = rig.focusedField();
        rig.launch(kPlain, QStringLiteral("Plain"), QStringLiteral("wish"));
        SimulatedDesktop::Field f;
        f.pid = kPlain;
        const int plain = rig.focusedField(f);
        rig.desktop.inaccessible.insert(kPlain);
        rig.userTypesInFront();
        const DictationPasteController::Destination d = QCoro::waitFor(rig.controller.currentDestination());
        QCOMPARE(d.frontWithoutAccessibility, kPlain);
        if (otherInFront)
            rig.desktop.focusField(notes);
        const int reads = rig.accessibility.focusedElementReads();
        DictationPasteController::PendingInsertion request{QStringLiteral("hello there"), std::nullopt, false,
                                                           [&rig](const QString &m, const std::optional<QString> &app) {
                                                               rig.results << DesktopRig::Result{m, app};
                                                           },
                                                           nullptr};
        request.frontWithoutAccessibility = d.frontWithoutAccessibility;
        rig.controller.enqueue(std::move(request));
        rig.advance();
        QCOMPARE(rig.results.size(), 1);
        QCOMPARE(rig.results[0].method, method);
        QCOMPARE(rig.value(otherInFront ? notes : plain), QStringLiteral("hello there"));
        QCOMPARE(rig.value(otherInFront ? plain : notes), QString());
        QCOMPARE(rig.desktop.keys, otherInFront ? QStringList{} : QStringList{QStringLiteral("type:hello there@200")});
        if (!otherInFront)
            QCOMPARE(rig.accessibility.focusedElementReads(), reads);
    }

    // The space in front of a dictation: after a sentence end (a choice) and
    // between two words (always), never inside a word or after an opening.
    void spacingAtTheCaret_data()
    {
        QTest::addColumn<bool>("sentenceSpacing");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("inserted");
        QTest::newRow("after a full stop") << true << "Done."
                                           << ""
                                           << "Next one"
                                           << " Next one";
        QTest::newRow("full stop, spacing off") << false << "Done."
                                                << ""
                                                << "Next one"
                                                << "Next one";
        QTest::newRow("a comma gets none") << true << "Done."
                                           << ""
                                           << ","
                                           << ",";
        QTest::newRow("caret at the start") << true << ""
                                            << ""
                                            << "Next"
                                            << "Next";
        QTest::newRow("after a word") << false << "my first dictation"
                                      << ""
                                      << "The meeting is at noon."
                                      << " the meeting is at noon.";
        QTest::newRow("after a word, lowered") << true << "I spoke to"
                                               << ""
                                               << "Then we left."
                                               << " then we left.";
        QTest::newRow("after a digit") << false << "room 3"
                                       << ""
                                       << "and four"
                                       << " and four";
        QTest::newRow("after an opening bracket") << false << "see ("
                                                  << ""
                                                  << "Page two"
                                                  << "page two";
        QTest::newRow("after a line break") << false << "Dear Anna,\n"
                                            << ""
                                            << "Thanks"
                                            << "Thanks";
        QTest::newRow("after a space") << false << "hello "
                                       << ""
                                       << "world"
                                       << "world";
        QTest::newRow("inside a word") << false << "dicta"
                                       << "tion"
                                       << "x"
                                       << "x";
        QTest::newRow("a comma after a word") << false << "well"
                                              << ""
                                              << ", then"
                                              << ", then";
        QTest::newRow("a name keeps its capital") << false << "Meet "
                                                  << ""
                                                  << "Anna tomorrow"
                                                  << "Anna tomorrow";
        QTest::newRow("a name after a word") << false << "Meet"
                                             << ""
                                             << "Anna tomorrow"
                                             << " Anna tomorrow";
    }
    void spacingAtTheCaret()
    {
        QFETCH(bool, sentenceSpacing);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, text);
        QFETCH(QString, inserted);
        DesktopRig rig;
        rig.conditions.spacing = sentenceSpacing;
        SimulatedDesktop::Field f;
        f.value = before + after;
        f.selection = {before.size(), 0};
        const int field = rig.focusedField(f);
        rig.insert(text, rig.remember());
        rig.advance();
        QCOMPARE(rig.value(field), before + inserted + after);
        QCOMPARE(rig.desktop.clipboard().text, inserted);
    }

    // Where the desktop announces focus changes, the focus is read on each
    // announcement (several at once make one reading) and never at rest; an
    // application whose focus cannot be read is asked again each second, five
    // times, and the tick comes back when announcements stop.
    void trackingFollowsAnnouncedFocusChanges()
    {
        DesktopRig rig;
        MemoryFocusEvents events;
        DictationPasteController controller{{rig.accessibility, rig.desktop.applications(), rig.keys, rig.pasteboard,
                                             rig.platform.clock(), rig.platform.clock(), DesktopRig::kOwnPid,
                                             &rig.conditions, &rig.names, &events}};
        const int first = rig.focusedField();
        controller.startTracking();
        rig.advance(100);
        QVERIFY(sameElement(controller.lastTarget()->element, MemoryAccessibility::fieldElement(first)));
        int reads = rig.accessibility.focusedElementReads();
        rig.advance(10000);
        QCOMPARE(rig.accessibility.focusedElementReads(), reads);

        const int second = rig.focusedField();
        events.announce();
        events.announce();
        events.announce();
        rig.advance(40);
        QVERIFY(sameElement(controller.lastTarget()->element, MemoryAccessibility::fieldElement(second)));
        QCOMPARE(rig.accessibility.focusedElementReads(), reads + 1);

        rig.desktop.inaccessible.insert(DesktopRig::kNotes);
        events.announce();
        rig.advance(40);
        reads = rig.accessibility.focusedElementReads();
        rig.advance(10000);
        QCOMPARE(rig.accessibility.focusedElementReads(), reads + 5);

        rig.desktop.inaccessible.remove(DesktopRig::kNotes);
        events.announce();
        rig.advance(1000);
        reads = rig.accessibility.focusedElementReads();
        events.setAvailable(false);
        rig.advance(1000);
        QCOMPARE(rig.accessibility.focusedElementReads(), reads + 10);
    }

    void trackingRemembersTextFieldsOnly()
    {
        DesktopRig rig;
        rig.controller.startTracking();
        const int text = rig.focusedField();
        rig.advance(100);
        QVERIFY(rig.controller.lastTarget());
        QVERIFY(rig.controller.isTextInputFocused());
        // A push button keeps the field last typed in.
        SimulatedDesktop::Field button;
        button.role = QStringLiteral("push button");
        button.textRole = false;
        button.selectionWritable = false;
        rig.focusedField(button);
        rig.advance(100);
        QVERIFY(sameElement(rig.controller.lastTarget()->element, MemoryAccessibility::fieldElement(text)));
        QVERIFY(!rig.controller.isTextInputFocused());
        // A disabled field is no text input; a password field clears the target.
        SimulatedDesktop::Field disabled;
        disabled.enabled = false;
        rig.focusedField(disabled);
        rig.advance(100);
        QVERIFY(sameElement(rig.controller.lastTarget()->element, MemoryAccessibility::fieldElement(text)));
        SimulatedDesktop::Field password;
        password.secure = true;
        rig.focusedField(password);
        rig.advance(100);
        QVERIFY(!rig.controller.lastTarget());
        // This program in front: nothing is read.
        rig.focusedField();
        rig.desktop.applications().launch({DesktopRig::kOwnPid, "Vantorix", "vantorix", {}, 0});
        rig.desktop.applications().setFrontmost(DesktopRig::kOwnPid);
        rig.advance(100);
        QVERIFY(!rig.controller.lastTarget());
    }

    // A field in a background application is brought to the front before the
    // paste key; one that cannot be brought there gets no key at all.
    void keyboardInsertionFocusesTheTarget()
    {
        DesktopRig rig;
        rig.launch(200, QStringLiteral("Firefox"), QStringLiteral("firefox"));
        SimulatedDesktop::Field f;
        f.pid = 200;
        const int field = rig.focusedField(f);
        const auto target = rig.remember();
        rig.desktop.applications().setFrontmost(DesktopRig::kNotes);
        rig.insert(QStringLiteral("hello"), target);
        rig.advance();
        QCOMPARE(rig.results[0].method, QStringLiteral("cmd_v_focused"));
        QCOMPARE(rig.value(field), QStringLiteral("hello"));
        QCOMPARE(rig.desktop.keys, QStringList{"ctrl+v@200"});

        rig.desktop.applications().setFrontmost(DesktopRig::kNotes);
        rig.desktop.applications().setActivationRefused(true);
        rig.insert(QStringLiteral("again"), target);
        rig.advance();
        QCOMPARE(rig.results[1].method, QStringLiteral("clipboard_only"));
        QCOMPARE(rig.desktop.keys.size(), 1);
    }

    void receipts_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<qint64>("location");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        QTest::addColumn<qint64>("caretAfter");
        QTest::addColumn<bool>("keyboard");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("empty field") << "" << 0LL << 0LL << "hello"
                                     << "hello" << 5LL << false << true;
        QTest::newRow("typographic quotes")
            << "" << 0LL << 0LL << "it's \"ok\"" << QString::fromUtf8("it’s “ok”") << 9LL << false << true;
        QTest::newRow("same word over its selection, caret after") << "word" << 0LL << 4LL << "word"
                                                                   << "word" << 4LL << false << true;
        QTest::newRow("same word over its selection, still selected") << "word" << 0LL << 4LL << "word"
                                                                      << "word" << 0LL << false << false;
        QTest::newRow("sentence already there once") << "Hi there." << 9LL << 0LL << "Hi there."
                                                     << "Hi there." << 9LL << false << false;
        QTest::newRow("sentence there twice") << "Hi there." << 9LL << 0LL << "Hi there."
                                              << "Hi there. Hi there." << 19LL << false << true;
        QTest::newRow("browser turns no-break space into space")
            << "a" << 1LL << 0LL << QString::fromUtf8("b\u00a0c") << "ab c" << 4LL << true << true;
        QTest::newRow("browser line endings") << "a" << 1LL << 0LL << "b\nc"
                                              << "ab\r\nc" << 5LL << true << true;
        QTest::newRow("white space only, exact") << "ab" << 1LL << 0LL << "  "
                                                 << "a  b" << 3LL << false << true;
        QTest::newRow("white space only, changed") << "ab" << 1LL << 0LL << "  "
                                                   << "a b" << 2LL << false << false;
    }
    void receipts()
    {
        QFETCH(QString, before);
        QFETCH(qint64, location);
        QFETCH(qint64, length);
        QFETCH(QString, text);
        QFETCH(QString, after);
        QFETCH(qint64, caretAfter);
        QFETCH(bool, keyboard);
        QFETCH(bool, confirmed);
        PasteTarget target;
        target.prefersKeyboardInsertion = keyboard;
        ElementState was;
        was.exists = true;
        was.value = before;
        was.selection = TextRange{location, length};
        const auto receipt = verification::makeReceipt(text, was, target);
        QVERIFY(receipt);
        ElementState now = was;
        now.value = after;
        now.selection = TextRange{caretAfter, 0};
        QCOMPARE(verification::isConfirmed(now, *receipt, target), confirmed);
    }

    void codexPlaceholderAndCounting()
    {
        PasteTarget target;
        target.application.desktopId = QStringLiteral("com.openai.codex");
        ElementState was;
        was.exists = true;
        was.value = QStringLiteral("\nDo anything");
        was.selection = TextRange{0, 0};
        QCOMPARE(verification::makeReceipt(QStringLiteral("go"), was, target)->value, QStringLiteral("go"));
        QCOMPARE(verification::occurrences(QStringLiteral("aa"), QStringLiteral("aaaa")), 2);
        QCOMPARE(verification::occurrences(QString(), QStringLiteral("aaaa")), 0);
        QCOMPARE(verification::normalizedForComparison(QStringLiteral("  a\u00a0\u00a0b\r\n\u2028c ")),
                 QStringLiteral("a b c"));
    }
};

VANTORIX_TEST(DictationPasteControllerTest)
#include "tst_DictationPasteController.moc"
