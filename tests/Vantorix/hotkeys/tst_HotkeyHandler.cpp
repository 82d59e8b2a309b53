#include "support/TestRunner.h"

#include "HotkeyRig.h"

#include "hotkeys/HotkeyHandler.h"
#include "hotkeys/HotkeyRecorder.h"

#include "insertion/AppSettings.h"

#include <QTest>

using namespace hotkeyrig;

class HotkeyHandlerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void voiceAndClipboardKeysShareOneDispatcher()
    {
        Rig rig;
        rig.saveSpec("chat", "cmd+shift+8"); // the same keys as Ask AI: the second registration fails
        rig.saveSpec("dictation", "cmd+shift+2");
        AppSettings settings(rig.platform.defaults());
        HotkeyHandler handler(rig.grabber, settings);
        int history = 0, ai = 0;
        QObject::connect(&handler, &HotkeyHandler::hotkeyPressed, &handler, [&] { ++history; });
        QObject::connect(&handler, &HotkeyHandler::aiHotkeyPressed, &handler, [&] { ++ai; });
        handler.startListening();
        handler.startListening(); // once only
        QCOMPARE(rig.grabber.registrations().size(), 2);
        LogCapture log;
        rig.start();
        QVERIFY(log.contains("[HotkeyManager] Failed to register chat hotkey: -9878"));

        QCOMPARE(rig.grabber.pressHotKey(9, 0x300), 0); // Command-Shift-V
        QCOMPARE(rig.grabber.pressHotKey(8, 0x300), 0); // Command-Shift-C
        QCOMPARE(history + ai, 0); // never inside the dispatch
        QCoreApplication::processEvents();
        QCOMPARE(history, 1);
        QCOMPARE(ai, 1);
        QVERIFY(rig.calls.isEmpty());

        rig.run("cmd+shift hot+cmd+shift+2"); // the voice key goes past the clipboard's handler
        QCOMPARE(rig.calls.last(), QStringLiteral("start"));
        QCOMPARE(history, 1);

        // Ids nobody owns are passed on by both handlers.
        HotkeyGrabber::Ref ref = 0;
        QCOMPARE(rig.grabber.registerHotKey(17, 0x1000, {HotkeyHandler::kSignature, 3}, &ref), 0);
        QCOMPARE(rig.grabber.registerHotKey(16, 0x1000, {HotkeyManager::kSignature, 4}, &ref), 0);
        QCOMPARE(rig.grabber.pressHotKey(17, 0x1000), HotkeyGrabber::kEventNotHandled);
        QCOMPARE(rig.grabber.pressHotKey(16, 0x1000), HotkeyGrabber::kEventNotHandled);

        handler.stopListening();
        QVERIFY(!handler.isActive());
        QCOMPARE(rig.grabber.pressHotKey(9, 0x300), HotkeyGrabber::kEventNotHandled);
        handler.startListening();
        QCOMPARE(rig.grabber.pressHotKey(9, 0x300), 0);
    }

    void refusedHistoryKeyStaysStoredAndLogged()
    {
        Rig rig;
        AppSettings settings(rig.platform.defaults());
        settings.setHotkeyModifiers(0x1800);
        settings.setHotkeyKeyCode(40);
        rig.grabber.holdElsewhere(40, 0x1800);
        HotkeyHandler handler(rig.grabber, settings);
        LogCapture log;
        handler.startListening();
        QVERIFY(log.contains("HotkeyHandler: Failed to register hotkey: -9878"));
        QVERIFY(log.contains("HotkeyHandler: Successfully registered AI hotkey (Super+Shift+C)"));
        QVERIFY(!handler.hasHotKey());
        QVERIFY(handler.isActive());
        QCOMPARE(settings.hotkeyKeyCode(), 40u);
    }

    void recorderTakesOnlyKeysWithModifiers()
    {
        Rig rig;
        AppSettings settings(rig.platform.defaults());
        HotkeyHandler handler(rig.grabber, settings);
        handler.startListening();
        HotkeyRecorder recorder(settings, handler);
        QCOMPARE(recorder.label(), QStringLiteral("Shift+Super+V"));
        recorder.toggleRecording();
        QCOMPARE(recorder.label(), QStringLiteral("Press keys..."));
        QVERIFY(recorder.handleRecordedKey(40, 0)); // K alone: consumed, nothing stored
        QCOMPARE(recorder.label(), QStringLiteral("Press keys..."));
        QVERIFY(recorder.handleRecordedKey(40, keyflags::control | keyflags::option | keyflags::function));
        QVERIFY(!recorder.isRecording());
        QCOMPARE(settings.hotkeyModifiers(), 0x1800u);
        QCOMPARE(settings.hotkeyKeyCode(), 40u);
        QCOMPARE(rig.platform.defaults().integer("clipboardHotkeyModifiers"), 0x1800);
        QCOMPARE(recorder.label(), QStringLiteral("Ctrl+Alt+K"));
        QVERIFY(rig.grabber.isRegistered(40, 0x1800)); // works at once
        QVERIFY(!rig.grabber.isRegistered(9, 0x300));
        QVERIFY(!recorder.handleRecordedKey(2, keyflags::command)); // not recording: not consumed
    }

    void recorderTexts_data()
    {
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<QString>("text");
        QTest::newRow("history default") << 768u << 9u << "Shift+Super+V";
        QTest::newRow("no name for Help") << 0x100u << 114u << "Super";
        QTest::newRow("nothing to show") << 0u << 114u << "Click to set";
        QTest::newRow("escape is a key like any other") << 0x1000u << 53u << "Ctrl+Esc";
    }
    void recorderTexts()
    {
        QFETCH(quint32, modifiers);
        QFETCH(quint32, keyCode);
        QFETCH(QString, text);
        QCOMPARE(HotkeyRecorder::shortcutText(modifiers, keyCode), text);
        int named = 0;
        for (quint32 code = 0; code < 256; ++code)
            named += HotkeyRecorder::keyName(code).has_value();
        QCOMPARE(named, 73);
    }
};
VANTORIX_TEST(HotkeyHandlerTest)

#include "tst_HotkeyHandler.moc"
