#include "support/TakeStateDriver.h"
#include "support/TestRunner.h"

#include "DesktopRig.h"
#include "ViewModelHarness.h"

#include "insertion/DictationPasteEntry.h"
#include "insertion/views/FocusedOwnTextInput.h"

#include "insertion/AppSettings.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {
struct EntryRig {
    DesktopRig desk;
    harness::Harness h;
    AppSettings settings{h.defaults};
    FocusedOwnTextInput own; // this program's widgets, as the program has it
    DictationPasteEntry entry{{desk.controller, desk.desktop.applications(), desk.accessibility, desk.keys,
                               desk.pasteboard, desk.platform.clock(), desk.platform.clock(), settings,
                               DesktopRig::kOwnPid, own},
                              h.vm.get()};
    int began = 0, ended = 0, succeeded = 0, help = 0, confirmed = 0;

    EntryRig()
    {
        desk.conditions.keysAllowed = [this] { return !entry.captureRunning(); };
        QObject::connect(&entry, &DictationPasteEntry::insertionBegan, [this] { ++began; });
        QObject::connect(&entry, &DictationPasteEntry::insertionEnded, [this] { ++ended; });
        QObject::connect(&entry, &DictationPasteEntry::pasteSucceeded, [this] { ++succeeded; });
        QObject::connect(&entry, &DictationPasteEntry::accessibilityHelpRequested, [this] { ++help; });
        QObject::connect(&entry, &DictationPasteEntry::accessibilityConfirmed, [this] { ++confirmed; });
    }
    void capture(bool on) { TakeStateDriver::take(*h.vm).isStartingRecording = on; }

    void advance(qint64 ms) { desk.advance(ms); }
    // The view model shows a toast on its next turn.
    QString toast()
    {
        QCoreApplication::processEvents();
        h.clock.advance(0);
        return h.vm->toastMessage();
    }
};
} // namespace

class DictationPasteEntryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Results that arrive during a capture wait for it; at idle the plain
    // pastes go 700 ms apart into what has focus then, the remembered ones
    // at once through the controller's queue.
    void stackedPastes_data()
    {
        QTest::addColumn<bool>("toLastInput");
        QTest::addColumn<qint64>("spacing");
        QTest::newRow("simple paste") << false << 700LL;
        QTest::newRow("paste to last input") << true << 0LL;
    }
    void stackedPastes()
    {
        QFETCH(bool, toLastInput);
        QFETCH(qint64, spacing);
        EntryRig rig;
        rig.settings.setPasteToLastInput(toLastInput);
        const int field = rig.desk.focusedField();
        rig.desk.remember();
        rig.capture(true);
        rig.entry.paste(QStringLiteral("first."));
        rig.entry.paste(QStringLiteral("second."));
        QCOMPARE(rig.h.vm->take().queuedPasteResults.size(), 2);
        QCOMPARE(bool(rig.h.vm->take().queuedPasteResults[0].destination), toLastInput);
        QCOMPARE(rig.desk.value(field), QString());

        rig.capture(false);
        rig.entry.drainDeferredPastes();
        QVERIFY(rig.h.vm->take().queuedPasteResults.isEmpty());
        rig.advance(250); // a plain paste's key comes 200 ms after its start
        QCOMPARE(rig.desk.value(field), spacing ? QStringLiteral("first.") : QStringLiteral("first.second."));
        if (spacing > 0) {
            rig.advance(spacing - 250 - 1);
            QCOMPARE(rig.desk.value(field), QStringLiteral("first."));
        }
        rig.advance(2000);
        QCOMPARE(rig.desk.value(field), QStringLiteral("first.second."));
        QCOMPARE(rig.began, 2);
        QCOMPARE(rig.ended, 2);
        QCOMPARE(rig.succeeded, 2);
    }

    void stackedPasteRequeuedWhenCaptureStarts()
    {
        EntryRig rig;
        rig.settings.setPasteToLastInput(false);
        const int field = rig.desk.focusedField();
        rig.capture(true);
        rig.entry.paste(QStringLiteral("one"));
        rig.entry.paste(QStringLiteral("two"));
        rig.capture(false);
        rig.entry.drainDeferredPastes();
        rig.advance(300);
        rig.capture(true); // a new take starts before the second's turn
        rig.advance(2000);
        QCOMPARE(rig.desk.value(field), QStringLiteral("one"));
        QCOMPARE(rig.h.vm->take().queuedPasteResults.size(), 1);
        QCOMPARE(rig.h.vm->take().queuedPasteResults[0].text, QStringLiteral("two"));
        rig.capture(false);
        rig.entry.drainDeferredPastes();
        rig.advance(2000);
        QCOMPARE(rig.desk.value(field), QStringLiteral("one two")); // a word after a word gets its space
    }

    void untrustedLeavesTextOnClipboardAndKeepsQueue()
    {
        EntryRig rig;
        rig.desk.focusedField();
        rig.h.vm->queuePaste({QStringLiteral("waiting"), std::nullopt});
        rig.desk.desktop.trusted = false;
        rig.entry.paste(QStringLiteral("hello"));
        QCoreApplication::processEvents();
        QCOMPARE(rig.desk.desktop.clipboard().text, QStringLiteral("hello"));
        QVERIFY(rig.desk.desktop.clipboard().marker);
        QCOMPARE(rig.help, 1);
        QCOMPARE(rig.confirmed, 0);
        QCOMPARE(rig.h.vm->take().queuedPasteResults.size(), 1);
        QVERIFY(rig.desk.desktop.keys.isEmpty());
    }

    // A paste with accessibility on tells the prompt asking for it to close,
    // once per paste, also when the paste is deferred behind earlier ones.
    void trustedPasteConfirmsAccessibility()
    {
        EntryRig rig;
        rig.desk.focusedField();
        rig.entry.paste(QStringLiteral("hello"));
        QCoreApplication::processEvents();
        QCOMPARE(rig.confirmed, 1);
        QCOMPARE(rig.help, 0);
        rig.h.vm->queuePaste({QStringLiteral("waiting"), std::nullopt});
        rig.entry.paste(QStringLiteral("again"));
        QCoreApplication::processEvents();
        QCOMPARE(rig.confirmed, 2);
    }

    void outcomeToasts_data()
    {
        // 0 applies, 1 ignores everything, 2 no field; a terminal in front
        // (off the bus): 3 with keys refused, 4 with a character no key gives,
        // 9 the typing stopped as another window came to the front; xterm,
        // whose keys paste no clipboard: 10 with keys refused, 11 the typing
        // stopped;
        // a terminal's screen on the bus, of a class not known as a terminal's:
        // 5 the paste shown there, 6 never shown.
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("succeeded");
        QTest::newRow("inserted") << 0 << QString() << 1;
        QTest::newRow("unconfirmed") << 1 << "Couldn't paste into Notes. Your text is on the clipboard; press Ctrl+V."
                                     << 0;
        QTest::newRow("clipboard only") << 2 << "Text copied. Focus a text field and press Ctrl+V to paste." << 0;
        QTest::newRow("clipboard only, a terminal in front")
            << 3 << "Text copied. Focus a text field and press Ctrl+Shift+V to paste." << 0;
        // No paste key is pressed blind there (the shell reads Ctrl+V as a
        // key of its own): the text stays on the clipboard.
        QTest::newRow("a character no key gives, a terminal in front")
            << 4 << "Text copied. Focus a text field and press Ctrl+Shift+V to paste." << 0;
        QTest::newRow("pasted into a terminal's screen, read back") << 5 << QString() << 1;
        QTest::newRow("pasted into a terminal's screen, not seen there")
            << 6 << "Pasted — if nothing appeared, press Ctrl+Shift+V" << 0;
        // A window off the bus: 7 asks for the text after Ctrl+V; 8 does
        // not, and its text has a character no key gives.
        QTest::newRow("pasted off the bus, the text asked for") << 7 << QString() << 1;
        QTest::newRow("pasted off the bus, nothing asked, no keys for the text")
            << 8 << "Couldn't paste into Tk field. Your text is on the clipboard; press Ctrl+V." << 0;
        // The notice names the key of the window typed into, which is no
        // longer in front.
        QTest::newRow("typing stopped in a terminal")
            << 9 << "Typing stopped before the end. Your text is on the clipboard; press Ctrl+Shift+V." << 0;
        QTest::newRow("clipboard only, xterm in front")
            << 10 << "Text copied. Focus a text field and press Ctrl+V to paste." << 0;
        QTest::newRow("typing stopped in xterm")
            << 11 << "Typing stopped before the end. Your text is on the clipboard." << 0;
        // A browser off the bus nobody typed into: 12 its page asks for the
        // text after Ctrl+V, and nothing tells where it went.
        QTest::newRow("pasted into a browser's page, the text asked for")
            << 12 << "Pasted into Firefox with Ctrl+V, but it couldn't be checked. Your text is also on the clipboard."
            << 0;
    }
    void outcomeToasts()
    {
        QFETCH(int, behaviour);
        QFETCH(QString, toast);
        QFETCH(int, succeeded);
        EntryRig rig;
        if (behaviour == 0 || behaviour == 1) {
            SimulatedDesktop::Field f;
            if (behaviour == 1)
                f.writes = f.pastes = SimulatedDesktop::Behaviour::Ignore;
            rig.desk.focusedField(f);
        } else if (behaviour >= 9 && behaviour <= 11) {
            constexpr qint64 kTerminal = 200;
            const bool xterm = behaviour >= 10;
            rig.desk.launch(kTerminal, xterm ? QStringLiteral("XTerm") : QStringLiteral("LXTerminal"),
                            xterm ? QStringLiteral("xterm") : QStringLiteral("lxterminal"));
            SimulatedDesktop::Field f;
            f.pid = kTerminal;
            rig.desk.focusedField(f);
            rig.desk.desktop.inaccessible.insert(kTerminal);
            if (behaviour == 10) {
                rig.desk.conditions.keysAllowed = [] { return false; };
            } else {
                // A few keys into the text, another window comes to the front.
                rig.desk.conditions.keysAllowed = [&rig, asked = 0]() mutable {
                    if (++asked == 8)
                        rig.desk.desktop.applications().setFrontmost(DesktopRig::kNotes);
                    return true;
                };
            }
        } else if (behaviour >= 7) {
            constexpr qint64 kTk = 200;
            const bool browser = behaviour == 12;
            rig.desk.launch(kTk, browser ? QStringLiteral("Firefox") : QStringLiteral("Tk field"),
                            browser ? QStringLiteral("firefox") : QStringLiteral("wish"));
            SimulatedDesktop::Field f;
            f.pid = kTk;
            if (browser) {
                // A blank area of the page: it asks, and takes nothing.
                f.pastes = SimulatedDesktop::Behaviour::Ignore;
                f.asksOnPaste = QStringList{QStringLiteral("UTF8_STRING")};
            }
            if (behaviour == 8) {
                f.pastes = SimulatedDesktop::Behaviour::Ignore;
                rig.desk.desktop.untypeable = QStringLiteral("h");
            }
            const int field = rig.desk.focusedField(f);
            rig.desk.desktop.inaccessible.insert(kTk);
            rig.desk.pasteRequests.watching = true;
            rig.entry.paste(QStringLiteral("hello there"));
            rig.advance(5000);
            QCOMPARE(rig.desk.value(field), behaviour == 7 ? QStringLiteral("hello there") : QString());
            QCOMPARE(rig.toast(), toast);
            QCOMPARE(rig.succeeded, succeeded);
            if (browser)
                QCOMPARE(rig.desk.desktop.clipboardText(), std::optional<QString>(QStringLiteral("hello there")));
            return;
        } else if (behaviour >= 5) {
            constexpr qint64 kTerminal = 200;
            rig.desk.launch(kTerminal, QStringLiteral("Vteapp"), QStringLiteral("vteapp"));
            SimulatedDesktop::Field f;
            f.pid = kTerminal;
            f.role = QStringLiteral("terminal");
            f.textRole = false;
            f.selectionWritable = false;
            if (behaviour == 6)
                f.pastes = SimulatedDesktop::Behaviour::Ignore;
            rig.desk.focusedField(f);
        } else if (behaviour >= 3) {
            constexpr qint64 kTerminal = 200;
            rig.desk.launch(kTerminal, QStringLiteral("LXTerminal"), QStringLiteral("lxterminal"));
            SimulatedDesktop::Field f;
            f.pid = kTerminal;
            rig.desk.focusedField(f);
            rig.desk.desktop.inaccessible.insert(kTerminal);
            if (behaviour == 3)
                rig.desk.conditions.keysAllowed = [] { return false; };
            else
                rig.desk.desktop.untypeable = QStringLiteral("h");
        }
        rig.entry.paste(QStringLiteral("hello there"));
        rig.advance(5000);
        QCOMPARE(rig.toast(), toast);
        QCOMPARE(rig.succeeded, succeeded);
        QCOMPARE(rig.began, 1);
        QCOMPARE(rig.ended, 1);
    }

    // Keys reach whatever has the focus: a window that took it after a
    // simple paste began gets neither the paste key nor Return.
    void simplePasteStopsWhenFocusMoves_data()
    {
        QTest::addColumn<qint64>("moveAt");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("toast");
        QTest::newRow("before the paste key")
            << 100LL << QStringList() << "Text copied. Focus a text field and press Ctrl+V to paste.";
        QTest::newRow("before Return") << 300LL << QStringList{"ctrl+v@100"} << QString();
        QTest::newRow("stays") << -1LL << QStringList{"ctrl+v@100", "return@100"} << QString();
    }
    void simplePasteStopsWhenFocusMoves()
    {
        QFETCH(qint64, moveAt);
        QFETCH(QStringList, keys);
        QFETCH(QString, toast);
        EntryRig rig;
        rig.settings.setPasteToLastInput(false);
        rig.settings.setAutoSubmitEnabled(true);
        rig.settings.setAutoSubmitAppNames({QStringLiteral("Notes")});
        rig.desk.focusedField();
        rig.desk.launch(300, QStringLiteral("XTerm"), QStringLiteral("xterm"));
        SimulatedDesktop::Field shell;
        shell.pid = 300;
        const int other = rig.desk.desktop.addField(shell);
        rig.entry.paste(QStringLiteral("rm -rf build"));
        if (moveAt >= 0) {
            rig.advance(moveAt);
            rig.desk.desktop.focusField(other);
        }
        rig.advance(1000);
        QCOMPARE(rig.desk.desktop.keys, keys);
        QCOMPARE(rig.desk.desktop.field(other).value, QString());
        QCOMPARE(rig.toast(), toast);
        QCOMPARE(rig.desk.desktop.clipboard().text, QStringLiteral("rm -rf build"));
        QCOMPARE(rig.ended, 1);
    }

    void simplePasteWaitsWhileTakeRecords()
    {
        EntryRig rig;
        rig.settings.setPasteToLastInput(false);
        rig.h.vm->preferences().setStackOverlappingRecordings(false); // not deferred: pasted at once
        const int field = rig.desk.focusedField();
        rig.entry.paste(QStringLiteral("hi"));
        rig.capture(true);
        rig.advance(1000);
        QVERIFY(rig.desk.desktop.keys.isEmpty());
        QCOMPARE(rig.desk.value(field), QString());
        QCOMPARE(rig.desk.desktop.clipboard().text, QStringLiteral("hi"));
    }

    // In the editor, file names become "@" references typed key by key and
    // the rest is pasted; if the focus leaves the editor (or a take starts)
    // during the run, no further key is sent and what was not typed yet stays
    // on the clipboard. So does a character the keyboard layout cannot type.
    void cursorTagging_data()
    {
        QTest::addColumn<qint64>("interruptAt");
        QTest::addColumn<bool>("byTake");
        QTest::addColumn<QString>("untypeable");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("clipboard");
        const QStringList all = {"ctrl+v@400", "type:@@400", "type:a@400", "type:.@400",
                                 "type:m@400", "type:d@400", "tab@400",    "ctrl+v@400"};
        QTest::newRow("whole run") << -1LL << false << "" << all << " now";
        QTest::newRow("focus moved before the first paste") << 100LL << false << "" << QStringList() << "open a.md now";
        QTest::newRow("focus moved after the at sign") << 500LL << false << "" << all.mid(0, 2) << "a.md now";
        QTest::newRow("focus moved inside the name") << 1070LL << false << "" << all.mid(0, 4) << "a.md now";
        QTest::newRow("take started before Tab") << 1500LL << true << "" << all.mid(0, 6) << "a.md now";
        QTest::newRow("no key for the at sign") << -1LL << false << "@" << all.mid(0, 1) << "a.md now";
        QTest::newRow("no key for a character of the name") << -1LL << false << "." << all.mid(0, 3) << ".md now";
    }
    void cursorTagging()
    {
        QFETCH(qint64, interruptAt);
        QFETCH(bool, byTake);
        QFETCH(QString, untypeable);
        QFETCH(QStringList, keys);
        QFETCH(QString, clipboard);
        EntryRig rig;
        rig.desk.desktop.untypeable = untypeable;
        rig.settings.setPasteToLastInput(false);
        rig.h.vm->preferences().setStackOverlappingRecordings(false);
        rig.desk.focusedField();
        rig.desk.launch(400, QStringLiteral("Cursor"), QStringLiteral("cursor"));
        SimulatedDesktop::Field editor;
        editor.pid = 400;
        const int field = rig.desk.desktop.addField(editor);
        rig.desk.desktop.focusField(field);
        rig.entry.paste(QStringLiteral("open a.md now"));
        if (interruptAt >= 0) {
            rig.advance(interruptAt);
            if (byTake)
                rig.capture(true);
            else
                rig.desk.desktop.focusField(1); // back to Notes
        }
        rig.advance(4000);
        QCOMPARE(rig.desk.desktop.keys, keys);
        QCOMPARE(rig.desk.desktop.clipboard().text, clipboard);
        QCOMPARE(rig.began, 1);
        QCOMPARE(rig.ended, 1);
        const bool whole = interruptAt < 0 && untypeable.isEmpty();
        QCOMPARE(rig.succeeded, whole ? 1 : 0);
        if (whole)
            QCOMPARE(rig.desk.value(field), QStringLiteral("open @a.md\t now")); // the simulated field keeps the Tab
        else
            QCOMPARE(rig.toast(), QStringLiteral("Text copied. Focus a text field and press Ctrl+V to paste."));
    }

    // A window of this program in front with an editable text input focused
    // (the onboarding's try editor) gets the text typed at its caret, whatever
    // field of another application was remembered; anything else of ours
    // (a read-only view, a button) is not a field, and the text goes its usual way.
    void ownTextInput_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed"); // what our widget holds after
        QTest::addColumn<QString>("elsewhere"); // what the other application's field holds after
        QTest::addColumn<bool>("concealed");
        QTest::newRow("try editor") << "editor"
                                    << ""
                                    << "Milk and bread"
                                    << "" << false;
        QTest::newRow("caret after words") << "line"
                                           << "Please buy "
                                           << "Please buy milk and bread"
                                           << "" << false;
        QTest::newRow("password field") << "password"
                                        << ""
                                        << "Milk and bread"
                                        << "" << true;
        QTest::newRow("read-only view") << "readonly"
                                        << ""
                                        << ""
                                        << "Milk and bread" << false;
        QTest::newRow("button") << "button"
                                << ""
                                << ""
                                << "Milk and bread" << false;
    }
    void ownTextInput()
    {
        QFETCH(QString, kind);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, elsewhere);
        QFETCH(bool, concealed);
        EntryRig rig;
        const int field = rig.desk.focusedField();
        QVERIFY(rig.desk.remember()); // a field of another application is remembered
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QWidget *focus = nullptr;
        auto contents = [&]() -> QString {
            if (auto *e = qobject_cast<QPlainTextEdit *>(focus))
                return e->toPlainText();
            if (auto *l = qobject_cast<QLineEdit *>(focus))
                return l->text();
            return {};
        };
        if (kind == QLatin1String("editor") || kind == QLatin1String("readonly")) {
            auto *editor = new QPlainTextEdit(before);
            editor->setReadOnly(kind == QLatin1String("readonly"));
            focus = editor;
        } else if (kind == QLatin1String("button")) {
            focus = new QPushButton(QStringLiteral("Continue"));
        } else {
            auto *line = new QLineEdit(before);
            if (kind == QLatin1String("password"))
                line->setEchoMode(QLineEdit::Password);
            focus = line;
        }
        focus->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(focus);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        focus->setFocus();
        if (auto *line = qobject_cast<QLineEdit *>(focus))
            line->end(false);
        QTRY_COMPARE(QApplication::focusWidget(), focus);
        QCOMPARE(rig.own.isFocused(), elsewhere.isEmpty());

        rig.entry.paste(QStringLiteral("Milk and bread"));
        QCoreApplication::processEvents();
        rig.advance(5000);
        QCOMPARE(contents(), typed.isEmpty() ? before : typed);
        QCOMPARE(rig.desk.value(field), elsewhere);
        QCOMPARE(rig.desk.desktop.clipboard().concealed, concealed);
        QCOMPARE(rig.succeeded, 1);
        QCOMPARE(rig.began, 1);
        QCOMPARE(rig.ended, 1);
        QCOMPARE(rig.toast(), QString());
        // The tracking never takes our own input for the remembered field.
        QCOMPARE(rig.desk.controller.lastTarget()->pid, DesktopRig::kNotes);
    }

    // Our input lost the focus between the routing and the typing: the text
    // stays on the clipboard and is typed nowhere.
    void ownTextInputLostTheFocus()
    {
        EntryRig rig;
        const int field = rig.desk.focusedField();
        QWidget window;
        auto *editor = new QPlainTextEdit(&window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        editor->setFocus();
        QTRY_VERIFY(rig.own.isFocused());
        rig.entry.paste(QStringLiteral("buy milk"));
        window.hide();
        QCoreApplication::processEvents();
        rig.advance(5000);
        QCOMPARE(editor->toPlainText(), QString());
        QCOMPARE(rig.desk.value(field), QString());
        QCOMPARE(rig.desk.desktop.clipboard().text, QStringLiteral("buy milk"));
        QCOMPARE(rig.toast(), QStringLiteral("Text copied. Focus a text field and press Ctrl+V to paste."));
        QCOMPARE(rig.succeeded, 0);
        QCOMPARE(rig.ended, 1);
    }

    // Outside the editor, or without a file name to tag, the text is pasted plainly.
    void cursorTaggingOnlyForFileNamesInTheEditor()
    {
        EntryRig rig;
        rig.settings.setPasteToLastInput(false);
        rig.desk.launch(400, QStringLiteral("Cursor"), QStringLiteral("cursor"));
        SimulatedDesktop::Field editor;
        editor.pid = 400;
        rig.desk.desktop.focusField(rig.desk.desktop.addField(editor));
        rig.entry.paste(QStringLiteral("built with react.js"));
        rig.advance(1000);
        QCOMPARE(rig.desk.desktop.keys, QStringList{"ctrl+v@400"});
    }
};

VANTORIX_TEST(DictationPasteEntryTest)
#include "tst_DictationPasteEntry.moc"
