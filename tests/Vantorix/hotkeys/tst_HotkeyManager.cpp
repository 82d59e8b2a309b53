#include "support/TestRunner.h"

#include "HotkeyRig.h"

#include <QTest>

using namespace hotkeyrig;

class HotkeyManagerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keyScripts_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QString>("translation");

        const QString dictationStart = QStringLiteral("mode:transcription, start");
        // Chords of the default shortcuts.
        QTest::newRow("fn starts dictation")
            << ""
            << "fn" << dictationStart << "[HotkeyManager] Started dictation recording with Right Ctrl"
            << "";
        QTest::newRow("shift added switches to chat")
            << ""
            << "fn t=50 fn+shift" << dictationStart + ", mode:chatCompletion"
            << "[HotkeyManager] Switched recording to chat with Right Ctrl+Shift"
            << "";
        QTest::newRow("fn up, shift within 0.16 s: stop at the fn-up time")
            << ""
            << "fn t=50 fn+shift t=300 shift t=380 - t=600" << dictationStart + ", mode:chatCompletion, stop@0.300"
            << "[HotkeyManager] Hotkey released - stopping recording"
            << "";
        QTest::newRow("shift lifted during chat switches back at once")
            << ""
            << "fn t=50 fn+shift t=300 fn t=310 - t=600"
            << dictationStart + ", mode:chatCompletion, mode:transcription, stop@0.310"
            << ""
            << "";
        QTest::newRow("up and down within 0.16 s continues") << ""
                                                             << "fn t=100 - t=200 fn t=1000" << dictationStart << ""
                                                             << "";
        QTest::newRow("a later release ends with its own time")
            << ""
            << "fn t=100 - t=200 fn t=500 - t=1000" << dictationStart + ", stop@0.500"
            << ""
            << "";
        QTest::newRow("a release stamped long ago counts from now")
            << ""
            << "fn t=1000 -@500 t=1500" << dictationStart + ", stop@1.000"
            << ""
            << "";
        QTest::newRow("option switches to translate when it is on")
            << "translate"
            << "fn t=50 fn+opt t=400 - t=700" << dictationStart + ", mode:transcription, stop@0.400"
            << "[HotkeyManager] Switched recording to translate with Right Ctrl+Alt"
            << "auto>en";
        QTest::newRow("option does not switch while translate is off")
            << ""
            << "fn t=50 fn+opt t=400 - t=700" << dictationStart + ", stop@0.400"
            << ""
            << "";
        QTest::newRow("translate take: option lifted ends it 0.16 s later")
            << "translate"
            << "fn+opt t=100 fn t=259 t=260" << dictationStart + ", stop@0.100"
            << ""
            << "auto>en";
        QTest::newRow("fn and shift in one event start chat") << ""
                                                              << "fn+shift"
                                                              << "mode:chatCompletion, start"
                                                              << ""
                                                              << "";
        QTest::newRow("fn and shift with chat off start nothing") << "nochat"
                                                                  << "fn+shift t=1000"
                                                                  << ""
                                                                  << ""
                                                                  << "";
        QTest::newRow("caps lock does not change the chord") << ""
                                                             << "fn+caps t=1000" << dictationStart << ""
                                                             << "";
        QTest::newRow("active recording mode: no modifier take") << "activeRecording"
                                                                 << "fn -"
                                                                 << ""
                                                                 << ""
                                                                 << "";
        // Key shortcuts.
        QTest::newRow("key shortcut: press and release")
            << "dictation=cmd+shift+d"
            << "cmd+shift hot+cmd+shift+d t=1000 hot-cmd+shift+d" << dictationStart + ", stop"
            << "[HotkeyManager] Registered dictation hotkey: Shift+Super+D"
            << "";
        QTest::newRow("hot key during a modifier-only take starts nothing")
            << "chat=cmd+shift+c"
            << "fn hot+cmd+shift+c" << dictationStart << ""
            << "";
        QTest::newRow("chat key released during a dictation key take")
            << "dictation=cmd+shift+d chat=cmd+shift+c"
            << "cmd+shift hot+cmd+shift+d hot-cmd+shift+c t=1000" << dictationStart << ""
            << "";
        QTest::newRow("active recording mode: no hot-key take") << "activeRecording chat=cmd+shift+c"
                                                                << "hot+cmd+shift+c"
                                                                << ""
                                                                << ""
                                                                << "";
        QTest::newRow("translate key while translate is off is not even registered") << "translate=cmd+shift+t"
                                                                                     << "cmd+shift hot+cmd+shift+t"
                                                                                     << ""
                                                                                     << ""
                                                                                     << "";
        QTest::newRow("a shortcut saved during a key take ends it")
            << "dictation=cmd+shift+d"
            << "cmd+shift hot+cmd+shift+d save:chat=cmd+shift+c" << dictationStart + ", stop"
            << ""
            << "";
        QTest::newRow("a shortcut saved during a modifier-only take")
            << ""
            << "fn save:chat=cmd+shift+c t=1000" << dictationStart
            << "[HotkeyManager] Registered chat hotkey: Shift+Super+C"
            << "";
        // Escape.
        QTest::newRow("escape cancels") << ""
                                        << "fn esc" << dictationStart + ", cancel"
                                        << "[HotkeyManager] Escape pressed - canceling recording"
                                        << "";
        QTest::newRow("auto-repeated escape is ignored") << ""
                                                         << "fn esc*" << dictationStart << ""
                                                         << "";
        QTest::newRow("escape cancels a transcribing take") << "transcribing"
                                                            << "esc"
                                                            << "cancel"
                                                            << ""
                                                            << "";
        QTest::newRow("escape while idle does nothing") << ""
                                                        << "esc"
                                                        << ""
                                                        << ""
                                                        << "";
        QTest::newRow("escape as the shortcut's own key")
            << "dictation=cmd+shift+Escape"
            << "cmd+shift hot+cmd+shift+Escape esc" << dictationStart << ""
            << "";
        // Held-key watchdog.
        QTest::newRow("a lost release ends on the second reading")
            << ""
            << "fn t=100 state=- hw=- t=400" << dictationStart + ", stop"
            << "[HotkeyManager] Hotkey no longer held (poll; release event was missed) - stopping recording"
            << "";
        QTest::newRow("released then held resets the count")
            << ""
            << "fn t=100 state=- hw=- t=200 state=fn hw=fn t=400 state=- hw=- t=600" << dictationStart << ""
            << "";
        QTest::newRow("fn and shift read during dictation count as held")
            << ""
            << "fn t=100 state=fn+shift hw=fn+shift t=1000" << dictationStart << ""
            << "";
        QTest::newRow("session-only modifiers count as released") << ""
                                                                  << "fn t=100 hw=- t=400" << dictationStart + ", stop"
                                                                  << ""
                                                                  << "";
        QTest::newRow("synthetic modifiers alone keep the take") << ""
                                                                 << "~fn t=1000" << dictationStart << ""
                                                                 << "";
        QTest::newRow("key shortcut with its modifiers still held")
            << "dictation=cmd+shift+d"
            << "cmd+shift hot+cmd+shift+d t=1000" << dictationStart << ""
            << "";
        QTest::newRow("space change during a take is one more reading")
            << ""
            << "fn t=250 state=- hw=- t=400 space" << dictationStart + ", stop"
            << "[HotkeyManager] Hotkey no longer held (space change; release event was missed) - stopping recording"
            << "";
        QTest::newRow("space change while idle does nothing") << ""
                                                              << "space t=1000"
                                                              << ""
                                                              << ""
                                                              << "";
    }

    void keyScripts()
    {
        QFETCH(QString, setup);
        QFETCH(QString, script);
        QFETCH(QString, calls);
        QFETCH(QString, logLine);
        QFETCH(QString, translation);
        Rig rig;
        for (const QString &item : setup.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (item == QLatin1String("translate"))
                rig.platform.defaults().setBool("translateShortcutEnabled", true);
            else if (item == QLatin1String("nochat"))
                rig.model->chatMode = false;
            else if (item == QLatin1String("activeRecording"))
                rig.model->activeRecordingMode = true;
            else if (item == QLatin1String("transcribing"))
                rig.model->transcribing = true;
            else
                rig.saveSpec(item.section(QLatin1Char('='), 0, 0), item.section(QLatin1Char('='), 1));
        }
        LogCapture log;
        rig.start();
        rig.run(script);
        QCOMPARE(rig.calls.join(QStringLiteral(", ")), calls);
        if (!logLine.isEmpty())
            QVERIFY2(log.contains(logLine), qPrintable(log.lines.join(QLatin1Char('\n'))));
        const QString got = rig.model->translation ? rig.model->translation->from + ">" + rig.model->translation->to
                                                   : QString();
        QCOMPARE(got, translation);
    }

    void keyReleasedHintFollowsTheChord()
    {
        Rig rig;
        rig.start();
        rig.run("fn t=100 - t=150 fn t=500 - t=700");
        // started, seen released, held again, seen released, the take ended while recording
        QCOMPARE(rig.keyReleased, (QList<bool>{false, true, false, true, true}));
    }

    void missedReleaseEndsBetweenOneAndTwoPeriods()
    {
        Rig rig;
        rig.start();
        rig.run("fn t=250 state=- hw=- t=399");
        QCOMPARE(rig.calls.size(), 2); // one released reading at 0.4 s is not enough
        rig.run("t=599");
        QCOMPARE(rig.calls.size(), 2);
        rig.run("t=600");
        QCOMPARE(rig.calls.last(), QStringLiteral("stop"));
        QVERIFY(!rig.manager->hasHeldKeyTimer());
    }

    void shortTapSaysWhichKeyToHold_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("toasts");
        const QString hint = QStringLiteral("Too short to hear. Hold %1 while you speak, then let go. (4 s)");
        QTest::newRow("a 170 ms tap") << "fn t=170 - t=600" << QStringList{hint.arg("Right Ctrl")};
        QTest::newRow("a chat tap") << "fn+shift t=200 - t=600" << QStringList{hint.arg("Right Ctrl+Shift")};
        QTest::newRow("a key shortcut's tap")
            << "hot+cmd+shift+d t=150 hot-cmd+shift+d t=600" << QStringList{hint.arg("Shift+Super+D")};
        QTest::newRow("a take of 0.6 s") << "fn t=600 - t=1200" << QStringList{};
    }
    void shortTapSaysWhichKeyToHold()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, toasts);
        Rig rig;
        if (script.startsWith("hot"))
            rig.saveSpec("dictation", "cmd+shift+d");
        rig.start();
        rig.run(script);
        QVERIFY(rig.calls.last().startsWith(QStringLiteral("stop")));
        QCOMPARE(rig.model->toasts, toasts);
    }

    void takeLimit_data()
    {
        QTest::addColumn<QString>("chord");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("reason");
        QTest::newRow("dictation") << "fn"
                                   << "Recording stopped at the 30-minute limit. Now transcribing what you said. (4 s)"
                                   << "[HotkeyManager] dictation take reached the 1800s limit - stopping recording";
        QTest::newRow("chat") << "fn+shift"
                              << "Recording stopped at the 30-minute limit. Now sending what you said. (4 s)"
                              << "[HotkeyManager] chat take reached the 1800s limit - stopping recording";
    }
    void takeLimit()
    {
        QFETCH(QString, chord);
        QFETCH(QString, toast);
        QFETCH(QString, reason);
        Rig rig;
        LogCapture log;
        rig.start();
        rig.run(chord + " t=1799999");
        QCOMPARE(rig.calls.last(), QStringLiteral("start"));
        rig.run("t=1800000");
        QCOMPARE(rig.calls.last(), QStringLiteral("stop"));
        QVERIFY(log.contains(reason));
        QCOMPARE(rig.model->toasts, QStringList{toast});
        QVERIFY(rig.manager->shortcutHeldPastLimit().has_value());

        // Still held: no new take, whatever else is pressed.
        const qsizetype calls = rig.calls.size();
        rig.run("fn+shift fn t=1805000");
        QCOMPARE(rig.calls.size(), calls);
        rig.run("-");
        QVERIFY(log.contains("[HotkeyManager] Hotkey released after the time limit - ready for a new take"));
        rig.run("fn");
        QCOMPARE(rig.calls.last(), QStringLiteral("start"));
    }

    void limitWithTheKeysUpAllowsTheNextTakeAtOnce()
    {
        Rig rig;
        rig.start();
        rig.manager->maxRecordingDuration = 10;
        rig.run("fn t=9900 state=- hw=- t=10000");
        QCOMPARE(rig.calls.last(), QStringLiteral("stop"));
        QVERIFY(!rig.manager->shortcutHeldPastLimit());
        rig.run("fn");
        QCOMPARE(rig.calls.last(), QStringLiteral("start"));
    }

    void limitOfAHeldKeyShortcutEndsAtItsRelease()
    {
        Rig rig;
        rig.saveSpec("dictation", "cmd+shift+d");
        rig.start();
        rig.manager->maxRecordingDuration = 5;
        rig.run("cmd+shift hot+cmd+shift+d t=5000");
        QCOMPARE(rig.calls.last(), QStringLiteral("stop"));
        QVERIFY(rig.manager->shortcutHeldPastLimit());
        rig.run("hot+cmd+shift+d");
        QCOMPARE(rig.calls.last(), QStringLiteral("stop")); // the press starts nothing
        rig.run("hot-cmd+shift+d");
        QVERIFY(!rig.manager->shortcutHeldPastLimit());
        rig.run("hot+cmd+shift+d");
        QCOMPARE(rig.calls.last(), QStringLiteral("start"));
    }

    void limitDurationPhrase_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("45") << 45.0 << "45-second";
        QTest::newRow("90") << 90.0 << "90-second";
        QTest::newRow("60") << 60.0 << "1-minute";
        QTest::newRow("1800") << 1800.0 << "30-minute";
        QTest::newRow("59.5 rounds up") << 59.5 << "1-minute";
        QTest::newRow("119.4 rounds down") << 119.4 << "119-second";
    }
    void limitDurationPhrase()
    {
        QFETCH(double, seconds);
        QFETCH(QString, phrase);
        QCOMPARE(HotkeyManager::limitDurationPhrase(seconds), phrase);
    }

    void registrationsFollowTheSettings()
    {
        Rig rig;
        rig.saveSpec("dictation", "cmd+shift+d");
        rig.saveSpec("translate", "ctrl+opt+t");
        rig.grabber.holdElsewhere('d', 0x300); // another program holds the dictation keys
        LogCapture log;
        rig.start();
        QVERIFY(log.contains("[HotkeyManager] Failed to register dictation hotkey: -9878"));
        QVERIFY(!rig.manager->isRegistered(VoiceHotkeyTarget::Dictation));
        QVERIFY(!rig.grabber.isRegistered('t', 0x1800)); // translate is off

        // The switch's setting alone, whoever writes it, registers the key again.
        rig.platform.defaults().setBool("translateShortcutEnabled", true);
        QVERIFY(rig.grabber.isRegistered('t', 0x1800));
        QVERIFY(log.contains("[HotkeyManager] Registered translate hotkey: Ctrl+Alt+T"));

        // Suspended: no monitors and no keys until resumed.
        rig.notifications.post(hotkeysettings::kHotkeyManagerSuspend);
        QVERIFY(!rig.manager->isMonitoring());
        QVERIFY(rig.grabber.registrations().isEmpty());
        rig.run("fn+shift");
        QVERIFY(rig.calls.isEmpty());
        rig.notifications.post(hotkeysettings::kHotkeyManagerResume);
        QVERIFY(rig.grabber.isRegistered('t', 0x1800));
        rig.run("- fn+shift"); // the dictation shortcut is a key shortcut here: fn and shift start chat
        QCOMPARE(rig.calls, (QStringList{"mode:chatCompletion", "start"}));
    }

    // Keys held while the program starts pressed before anyone listened: on
    // the first turn of the event loop their state counts as a change, so the
    // held shortcut records and its release ends the take.
    void keysHeldWhenListeningBegins_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("calls");
        QTest::newRow("the dictation key") << "fn"
                                           << "mode:transcription, start, stop@0.100";
        QTest::newRow("the chat chord") << "fn+shift"
                                        << "mode:chatCompletion, start, stop@0.100";
        QTest::newRow("another modifier") << "ctrl"
                                          << "";
        QTest::newRow("nothing") << ""
                                 << "";
    }

    void keysHeldWhenListeningBegins()
    {
        QFETCH(QString, held);
        QFETCH(QString, calls);
        Rig rig;
        rig.grabber.setState(flagsOf(held));
        rig.start();
        QVERIFY(rig.calls.isEmpty()); // the view model is given after the manager is made
        QCoreApplication::processEvents();
        rig.run("t=100 state=- hw=- - t=400");
        QCOMPARE(rig.calls.join(QStringLiteral(", ")), calls);
        QVERIFY(!rig.manager->isRecordingActive());
    }

    void withoutAViewModelKeysDoNothing()
    {
        Rig rig;
        rig.model->available = false;
        rig.saveSpec("chat", "cmd+shift+c");
        rig.start();
        rig.run("fn - hot+cmd+shift+c esc t=1000");
        QVERIFY(rig.calls.isEmpty());
    }
};
VANTORIX_TEST(HotkeyManagerTest)

#include "tst_HotkeyManager.moc"
