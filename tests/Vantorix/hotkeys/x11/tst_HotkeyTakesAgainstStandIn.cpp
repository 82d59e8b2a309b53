// Whole takes of the running program started by keys pressed through XTest under Xvfb.

#include "support/StandInDictation.h"

#include "../HotkeyRig.h"

#include "hotkeys/HotkeyManager.h"
#include "hotkeys/ShortcutKeyEditorModel.h"
#include "hotkeys/VoiceHotkeyStore.h"
#include "app/HotkeyWiring.h"

#include "platform/KeyTable.h"
#include "platform/SyntheticKeyLedger.h"
#include "platform/desktop/linux/XTestKeySender.h"
#include "platform/hotkeys/linux/LinuxHotkeyGrabber.h"

#include "support/TestRunner.h"

#include <QSignalSpy>

// Xlib's macros last: they clash with names in Qt's headers.
#include "XTestKeyboard.h"

// Whole takes of the running program's wiring, started by keys.
class HotkeyTakesAgainstStandIn : public standin::RigTest {
    Q_OBJECT

    HotkeyManager &manager() { return *rig->shell->hotkeys->manager; }

private Q_SLOTS:
    void init()
    {
        rig->app().watchKeysOnX11(true);
        UserDefaults &d = rig->app().defaults();
        for (VoiceHotkeyTarget t : kAllVoiceHotkeyTargets)
            settings::remove(d, VoiceHotkeyShortcut::storageKey(t));
        d.remove("translateShortcutEnabled");
    }

    void holdingTheFnKeyDictates()
    {
        xtest::Keyboard keys;
        if (!keys.isValid())
            QSKIP("no X display with XTest (run under xvfb-run)");
        rig->beginTake(1.5);
        rig->state().scriptTranscription("held key dictation");
        keys.press(XK_Control_R);
        QTRY_VERIFY(rig->vm().isRecording());
        QCOMPARE(rig->vm().take().currentRecordingMode, RecordingMode::Transcription);
        QVERIFY(QTest::qWaitFor([this] { return rig->played.load(); }, 10000));
        keys.release(XK_Control_R);
        QTRY_VERIFY(manager().releaseSeenAt().has_value());
        const double releasedAt = *manager().releaseSeenAt();
        QCOMPARE(releasedAt, double(rig->clock().monotonicMs()) / 1000.0);
        rig->advance(200, 200); // the chord's resolution ends the take with the release time
        QVERIFY(!manager().isRecordingActive());
        if (rig->vm().hasTailFallback())
            rig->advance(1400);
        QTRY_COMPARE(rig->pasted(), QStringList{"held key dictation"});
        QCOMPARE(rig->socketTakes().size(), 1);
    }

    void shiftAddedMakesAChatTakeAndEscapeCancels()
    {
        xtest::Keyboard keys;
        if (!keys.isValid())
            QSKIP("no X display with XTest (run under xvfb-run)");
        rig->beginTake(3.0);
        rig->vm().preferences().setChatModeEnabled(true);
        keys.press(XK_Control_R);
        QTRY_VERIFY(rig->vm().isRecording());
        keys.press(XK_Shift_L);
        QTRY_COMPARE(rig->vm().take().currentRecordingMode, RecordingMode::ChatCompletion);
        QCOMPARE(manager().activeShortcutTarget(), VoiceHotkeyTarget::Chat);
        keys.tap(XK_Escape);
        QTRY_VERIFY(!rig->vm().isRecording());
        QVERIFY(!manager().isRecordingActive());
        keys.release(XK_Shift_L);
        keys.release(XK_Control_R);
        rig->advance(2000);
        QCOMPARE(rig->pasted(), QStringList());
    }

    void keyCombinationsAndAForeignGrab()
    {
        xtest::Keyboard keys;
        if (!keys.isValid())
            QSKIP("no X display with XTest (run under xvfb-run)");
        UserDefaults &d = rig->app().defaults();
        d.setBool("vantorix_verbose_logging", true);
        d.setBool("translateShortcutEnabled", true);
        d.setString("dictationHotkey", "Super+Shift+d");
        d.setString("chatHotkey", "Super+Shift+c");
        d.setString("translateHotkey", "Ctrl+Alt+t");
        xtest::Keyboard other;
        other.grab(XK_c, xtest::kSuperMask | xtest::kShiftMask);

        hotkeyrig::LogCapture log;
        rig->beginTake(1.5);
        d.setBool("vantorix_verbose_logging", false);
        QVERIFY(log.contains("[HotkeyManager] Failed to register chat hotkey: -9878"));
        QVERIFY(manager().isRegistered(VoiceHotkeyTarget::Dictation));
        QVERIFY(manager().isRegistered(VoiceHotkeyTarget::Translate));

        // Translate starts, with its language pair; Escape cancels it.
        keys.press(XK_Control_L);
        keys.press(XK_Alt_L);
        keys.press(XK_t);
        QTRY_VERIFY(rig->vm().isRecording());
        QCOMPARE(rig->vm().take().activeTranslation, (TakeTranslation{"auto", "en"}));
        keys.tap(XK_Escape);
        QTRY_VERIFY(!rig->vm().isRecording());
        keys.release(XK_t);
        keys.release(XK_Alt_L);
        keys.release(XK_Control_L);
        rig->advance(1000);

        // Dictation: held two seconds, one take, ended by the key's release.
        rig->beginTake(1.5);
        rig->state().scriptTranscription("combination dictation");
        keys.press(XK_Super_L);
        keys.press(XK_Shift_L);
        keys.press(XK_d);
        QTRY_VERIFY(rig->vm().isRecording());
        QTest::qWait(2000);
        QVERIFY(manager().isRecordingActive());
        QVERIFY(rig->vm().isRecording());
        keys.release(XK_d);
        QTRY_VERIFY(!manager().isRecordingActive());
        keys.release(XK_Shift_L);
        keys.release(XK_Super_L);
        if (rig->vm().hasTailFallback())
            rig->advance(1400);
        QTRY_COMPARE(rig->pasted(), QStringList{"combination dictation"});
        QCOMPARE(rig->socketTakes().size(), 1);
    }

    // A key the shortcut editor takes is stored as text and grabbed on the
    // display at once: the new keys start a take, the keys before no longer do.
    void theEditorsChoiceReachesTheGrab()
    {
        xtest::Keyboard keys;
        if (!keys.isValid())
            QSKIP("no X display with XTest (run under xvfb-run)");
        UserDefaults &d = rig->app().defaults();
        d.setString("dictationHotkey", "Super+Shift+d");
        rig->beginTake(1.5);
        QVERIFY(manager().isRegistered(VoiceHotkeyTarget::Dictation));

        // What the editor's window hands its model for Ctrl+Alt+J.
        ShortcutKeyEditorModel editor(VoiceHotkeyTarget::Dictation, *rig->shell->hotkeys->store);
        QSignalSpy done(&editor, &ShortcutKeyEditorModel::done);
        editor.handleEditorKey(keytable::forQtKey(Qt::Key_J)->keysym, keyflags::control | keyflags::option);
        QCOMPARE(done.size(), 1);
        QCOMPARE(d.object("dictationHotkey"), QVariant(QStringLiteral("Ctrl+Alt+j")));
        QVERIFY(manager().isRegistered(VoiceHotkeyTarget::Dictation));

        keys.press(XK_Super_L);
        keys.press(XK_Shift_L);
        keys.tap(XK_d);
        keys.release(XK_Shift_L);
        keys.release(XK_Super_L);
        QTest::qWait(300); // only shows that nothing starts
        QVERIFY(!manager().isRecordingActive());

        keys.press(XK_Control_L);
        keys.press(XK_Alt_L);
        keys.press(XK_j);
        QTRY_VERIFY(rig->vm().isRecording());
        QCOMPARE(manager().activeShortcut(), (VoiceHotkeyShortcut{keymods::control | keymods::alt, 'j', false}));
        keys.tap(XK_Escape);
        QTRY_VERIFY(!rig->vm().isRecording());
        keys.release(XK_j);
        keys.release(XK_Alt_L);
        keys.release(XK_Control_L);
        rig->advance(1000);
    }

    // Keys the program posts itself (its paste) reach the grab too, and never
    // start a take; the same keys pressed by someone else do.
    void keysTheProgramPostsStartNoTake()
    {
        xtest::Keyboard keys;
        if (!keys.isValid())
            QSKIP("no X display with XTest (run under xvfb-run)");
        UserDefaults &d = rig->app().defaults();
        d.setString("dictationHotkey", "Ctrl+v");
        rig->beginTake(1.5);
        QVERIFY(manager().isRegistered(VoiceHotkeyTarget::Dictation));

        synthetickeys::clear();
        XTestKeySender sender;
        QVERIFY(sender.isAvailable());
        QVERIFY(sender.press(KeySender::Key::Paste));
        // Every posted key event came back through the grab and was recognised.
        QTRY_COMPARE(synthetickeys::pendingCount(), 0);
        QTest::qWait(300);
        QVERIFY(!rig->vm().isRecording());
        QVERIFY(!manager().isRecordingActive());

        keys.press(XK_Control_L);
        keys.press(XK_v);
        QTRY_VERIFY(rig->vm().isRecording());
        keys.tap(XK_Escape);
        QTRY_VERIFY(!rig->vm().isRecording());
        keys.release(XK_v);
        keys.release(XK_Control_L);
        rig->advance(1000);
    }
};
VANTORIX_TEST(HotkeyTakesAgainstStandIn)

#include "tst_HotkeyTakesAgainstStandIn.moc"
