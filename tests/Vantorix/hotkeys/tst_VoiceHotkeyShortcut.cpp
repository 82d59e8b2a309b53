#include "support/TestRunner.h"

#include "hotkeys/HotkeySettings.h"
#include "hotkeys/VoiceHotkeyShortcut.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/hotkeys/HotkeyGrabber.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(VoiceHotkeyTarget)

class VoiceHotkeyShortcutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultsFromEmptySettings_data()
    {
        QTest::addColumn<VoiceHotkeyTarget>("target");
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QStringList>("caps");
        QTest::newRow("dictation") << VoiceHotkeyTarget::Dictation << 0x1000000u << "Right Ctrl"
                                   << QStringList{"Right Ctrl"};
        QTest::newRow("chat") << VoiceHotkeyTarget::Chat << 0x1000200u << "Right Ctrl+Shift"
                              << QStringList{"Right Ctrl", "Shift"};
        QTest::newRow("translate") << VoiceHotkeyTarget::Translate << 0x1000800u << "Right Ctrl+Alt"
                                   << QStringList{"Right Ctrl", "Alt"};
    }
    void defaultsFromEmptySettings()
    {
        QFETCH(VoiceHotkeyTarget, target);
        QFETCH(quint32, modifiers);
        QFETCH(QString, display);
        QFETCH(QStringList, caps);
        UserDefaults defaults;
        const auto s = VoiceHotkeyShortcut::load(target, defaults);
        QCOMPARE(s, (VoiceHotkeyShortcut{modifiers, 0, true}));
        QCOMPARE(s.displayString(), display);
        QCOMPARE(s.keycapLabels(), caps);
        QVERIFY(defaults.keys().isEmpty()); // reading writes nothing back
    }

    void texts_data()
    {
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<quint32>("keyCode");
        QTest::addColumn<bool>("modifierOnly");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QStringList>("caps");
        QTest::newRow("no modifiers") << 0u << 0u << true << "Set Shortcut" << QStringList{};
        QTest::newRow("command shift D") << 0x300u << 2u << false << "Shift+Super+D"
                                         << QStringList{"Shift", "Super", "D"};
        QTest::newRow("section key") << 0x300u << 10u << false << "Shift+Super+\u00a7"
                                     << QStringList{"Shift", "Super", "\u00a7"};
        QTest::newRow("unknown key") << 0x300u << 200u << false << "Shift+Super+?"
                                     << QStringList{"Shift", "Super", "?"};
        QTest::newRow("all five, fixed order") << 0x1001B00u << 0u << true << "Right Ctrl+Ctrl+Alt+Shift+Super"
                                               << QStringList{"Right Ctrl", "Ctrl", "Alt", "Shift", "Super"};
        QTest::newRow("fields are independent") << 0x100u << 0u << false << "Super+A" << QStringList{"Super", "A"};
        QTest::newRow("key alone") << 0u << 122u << false << "F1" << QStringList{"F1"};
    }
    void texts()
    {
        QFETCH(quint32, modifiers);
        QFETCH(quint32, keyCode);
        QFETCH(bool, modifierOnly);
        QFETCH(QString, display);
        QFETCH(QStringList, caps);
        const VoiceHotkeyShortcut s{modifiers, keyCode, modifierOnly};
        QCOMPARE(s.displayString(), display);
        QCOMPARE(s.keycapLabels(), caps);
    }

    void keyNameTableHas78Names()
    {
        int named = 0;
        for (quint32 code = 0; code < 256; ++code)
            named += VoiceHotkeyShortcut::keyName(code).has_value();
        QCOMPARE(named, 78);
        QCOMPARE(VoiceHotkeyShortcut::keyName(53), QStringLiteral("Esc"));
        QCOMPARE(VoiceHotkeyShortcut::keyName(42), QStringLiteral("\\"));
    }

    void flagConversion_data()
    {
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<quint32>("mask");
        QTest::addColumn<quint32>("keyMask");
        QTest::newRow("fn") << keyflags::function << 0x1000000u << 0u;
        QTest::newRow("caps lock is dropped") << (keyflags::function | keyflags::capsLock) << 0x1000000u << 0u;
        QTest::newRow("numeric pad and help are dropped")
            << (keyflags::shift | keyflags::numericPad | keyflags::help) << 0x200u << 0x200u;
        QTest::newRow("all four") << (keyflags::command | keyflags::shift | keyflags::option | keyflags::control)
                                  << 0x1B00u << 0x1B00u;
    }
    void flagConversion()
    {
        QFETCH(quint64, flags);
        QFETCH(quint32, mask);
        QFETCH(quint32, keyMask);
        QCOMPARE(VoiceHotkeyShortcut::carbonModifiers(flags), mask);
        QCOMPARE(VoiceHotkeyShortcut::carbonKeyModifiers(flags), keyMask);
    }

    void eachFieldReadByItself()
    {
        UserDefaults defaults;
        defaults.setString("chatHotkeyModifiers", "lots"); // not a number
        defaults.setInteger("chatHotkeyKeyCode", 2);
        defaults.setBool("chatHotkeyIsModifierOnly", false);
        defaults.setInteger("dictationHotkeyModifiers", -5); // outside the 32-bit range
        defaults.setInteger("dictationHotkeyKeyCode", 5000000000LL);
        QCOMPARE(VoiceHotkeyShortcut::load(VoiceHotkeyTarget::Chat, defaults),
                 (VoiceHotkeyShortcut{0x1000200, 2, false}));
        QCOMPARE(VoiceHotkeyShortcut::load(VoiceHotkeyTarget::Dictation, defaults),
                 (VoiceHotkeyShortcut{0x1000000, 0, true}));
    }

    void saveWritesThreeKeysThenPostsOnce()
    {
        UserDefaults defaults;
        NotificationCenter center;
        QStringList seen;
        center.observe(hotkeysettings::kVoiceHotkeysChanged, this, [&] {
            // every key is written before the notification
            seen << QString::number(VoiceHotkeyShortcut::load(VoiceHotkeyTarget::Translate, defaults).keyCode);
        });
        VoiceHotkeyShortcut{0x900, 17, false}.save(VoiceHotkeyTarget::Translate, defaults, center);
        QCOMPARE(seen, QStringList{"17"});
        QCOMPARE(defaults.object("translateHotkeyModifiers").toLongLong(), 0x900);
        QCOMPARE(defaults.object("translateHotkeyIsModifierOnly").typeId(), int(QMetaType::Bool));
    }
};
VANTORIX_TEST(VoiceHotkeyShortcutTest)

#include "tst_VoiceHotkeyShortcut.moc"
