#include "support/TestRunner.h"

#include "HotkeyRig.h"

#include "hotkeys/HotkeyHandler.h"
#include "hotkeys/HotkeyRecorder.h"

#include "insertion/AppSettings.h"
#include "platform/KeyTable.h"

#include <QTest>

using namespace hotkeyrig;

class HotkeyHandlerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void voiceAndClipboardKeysShareOneDispatcher()
    {
        Rig rig;
        rig.saveSpec("chat", "cmd+shift+c"); // the same keys as Ask AI: the second registration fails
        rig.saveSpec("dictation", "cmd+shift+d");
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

        QCOMPARE(rig.grabber.pressHotKey('v', 0x300), 0); // Super+Shift+V
        QCOMPARE(rig.grabber.pressHotKey('c', 0x300), 0); // Super+Shift+C
        QCOMPARE(history + ai, 0); // never inside the dispatch
        QCoreApplication::processEvents();
        QCOMPARE(history, 1);
        QCOMPARE(ai, 1);
        QVERIFY(rig.calls.isEmpty());

        rig.run("cmd+shift hot+cmd+shift+d"); // the voice key goes past the clipboard's handler
        QCOMPARE(rig.calls.last(), QStringLiteral("start"));
        QCOMPARE(history, 1);

        // Ids nobody owns are passed on by both handlers.
        HotkeyGrabber::Ref ref = 0;
        QCOMPARE(rig.grabber.registerHotKey('t', 0x1000, {HotkeyHandler::kSignature, 3}, &ref), 0);
        QCOMPARE(rig.grabber.registerHotKey('y', 0x1000, {HotkeyManager::kSignature, 4}, &ref), 0);
        QCOMPARE(rig.grabber.pressHotKey('t', 0x1000), HotkeyGrabber::kEventNotHandled);
        QCOMPARE(rig.grabber.pressHotKey('y', 0x1000), HotkeyGrabber::kEventNotHandled);

        handler.stopListening();
        QVERIFY(!handler.isActive());
        QCOMPARE(rig.grabber.pressHotKey('v', 0x300), HotkeyGrabber::kEventNotHandled);
        handler.startListening();
        QCOMPARE(rig.grabber.pressHotKey('v', 0x300), 0);
    }

    void refusedHistoryKeyStaysStoredAndLogged()
    {
        Rig rig;
        AppSettings settings(rig.platform.defaults());
        settings.setHotkey({keymods::control | keymods::alt, 'k'});
        rig.grabber.holdElsewhere('k', 0x1800);
        HotkeyHandler handler(rig.grabber, settings);
        LogCapture log;
        handler.startListening();
        QVERIFY(log.contains("HotkeyHandler: Failed to register hotkey: -9878"));
        QVERIFY(log.contains("HotkeyHandler: Successfully registered AI hotkey (Super+Shift+C)"));
        QVERIFY(!handler.hasHotKey());
        QVERIFY(handler.isActive());
        QCOMPARE(settings.hotkey(), (KeyChord{keymods::control | keymods::alt, 'k'}));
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
        QVERIFY(recorder.handleRecordedKey('k', 0)); // K alone: consumed, nothing stored
        QCOMPARE(recorder.label(), QStringLiteral("Press keys..."));
        QVERIFY(recorder.handleRecordedKey('k', keyflags::control | keyflags::option | keyflags::function));
        QVERIFY(!recorder.isRecording());
        QCOMPARE(settings.hotkey(), (KeyChord{keymods::control | keymods::alt, 'k'}));
        QCOMPARE(rig.platform.defaults().object("clipboardHotkey"), QVariant(QStringLiteral("Ctrl+Alt+k")));
        QCOMPARE(recorder.label(), QStringLiteral("Ctrl+Alt+K"));
        QVERIFY(rig.grabber.isRegistered('k', 0x1800)); // works at once
        QVERIFY(!rig.grabber.isRegistered('v', 0x300));
        QVERIFY(!recorder.handleRecordedKey('d', keyflags::command)); // not recording: not consumed
    }

    void recorderTexts_data()
    {
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<quint32>("keysym");
        QTest::addColumn<QString>("text");
        QTest::newRow("history default") << 768u << quint32('v') << "Shift+Super+V";
        QTest::newRow("no name for Insert") << 0x100u << 0xff63u << "Super";
        QTest::newRow("nothing to show") << 0u << 0xff6au << "Click to set";
        QTest::newRow("escape is a key like any other") << 0x1000u << keytable::kEscape << "Ctrl+Esc";
    }
    void recorderTexts()
    {
        QFETCH(quint32, modifiers);
        QFETCH(quint32, keysym);
        QFETCH(QString, text);
        QCOMPARE(HotkeyRecorder::shortcutText({modifiers, keysym}), text);
        int named = 0;
        for (quint32 code = 0; code < 256; ++code)
            if (const keytable::Row *row = keytable::forLegacyCode(code))
                named += HotkeyRecorder::keyName(row->keysym).has_value();
        QCOMPARE(named, 74); // the older form's keys but Insert, Home, PgUp, Delete, PgDown
    }
};
VANTORIX_TEST(HotkeyHandlerTest)

#include "tst_HotkeyHandler.moc"
