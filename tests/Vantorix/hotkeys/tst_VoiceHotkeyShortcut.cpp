#include "support/TestRunner.h"

#include "hotkeys/HotkeySettings.h"
#include "hotkeys/VoiceHotkeyShortcut.h"
#include "hotkeys/VoiceHotkeyStore.h"

#include "insertion/AppSettings.h"
#include "platform/KeyTable.h"
#include "platform/UserDefaults.h"
#include "platform/hotkeys/HotkeyGrabber.h"

#include <QSignalSpy>
#include <QTemporaryDir>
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
        QTest::addColumn<quint32>("keysym");
        QTest::addColumn<bool>("modifierOnly");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QStringList>("caps");
        QTest::newRow("no modifiers") << 0u << 0u << true << "Set Shortcut" << QStringList{};
        QTest::newRow("super shift D") << 0x300u << quint32('d') << false << "Shift+Super+D"
                                       << QStringList{"Shift", "Super", "D"};
        QTest::newRow("section key") << 0x300u << 0xa7u << false << "Shift+Super+\u00a7"
                                     << QStringList{"Shift", "Super", "\u00a7"};
        QTest::newRow("key of no row") << 0x300u << 0x1234u << false << "Shift+Super+?"
                                       << QStringList{"Shift", "Super", "?"};
        QTest::newRow("all five, fixed order") << 0x1001B00u << 0u << true << "Right Ctrl+Ctrl+Alt+Shift+Super"
                                               << QStringList{"Right Ctrl", "Ctrl", "Alt", "Shift", "Super"};
        QTest::newRow("key alone") << 0u << 0xffbeu << false << "F1" << QStringList{"F1"};
        QTest::newRow("escape") << 0x1000u << keytable::kEscape << false << "Ctrl+Esc" << QStringList{"Ctrl", "Esc"};
    }
    void texts()
    {
        QFETCH(quint32, modifiers);
        QFETCH(quint32, keysym);
        QFETCH(bool, modifierOnly);
        QFETCH(QString, display);
        QFETCH(QStringList, caps);
        const VoiceHotkeyShortcut s{modifiers, keysym, modifierOnly};
        QCOMPARE(s.displayString(), display);
        QCOMPARE(s.keycapLabels(), caps);
    }

    // Every key the older form could name has a row, and each row's stored
    // name reads back as its own keysym.
    void keyTableCoversTheOlderForm()
    {
        int named = 0;
        for (quint32 code = 0; code < 256; ++code) {
            const keytable::Row *row = keytable::forLegacyCode(code);
            if (!row)
                continue;
            ++named;
            QCOMPARE(keytable::forName(QString::fromLatin1(row->name)), row);
            QCOMPARE(keytable::forKeysym(row->keysym), row);
        }
        QCOMPARE(named, 79); // the 78 named keys and the keypad's Enter
        QCOMPARE(keytable::forLegacyCode(53)->keysym, keytable::kEscape);
        QCOMPARE(keytable::label(keytable::kEscape), QStringLiteral("Esc"));
        QCOMPARE(keytable::forQtKey(Qt::Key_Exclam)->keysym, quint32('1')); // Shift+1
    }

    void flagConversion_data()
    {
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<quint32>("mask");
        QTest::addColumn<quint32>("keyMask");
        QTest::newRow("fn") << keyflags::function << keymods::function << 0u;
        QTest::newRow("caps lock is dropped") << (keyflags::function | keyflags::capsLock) << keymods::function << 0u;
        QTest::newRow("numeric pad and help are dropped")
            << (keyflags::shift | keyflags::numericPad | keyflags::help) << keymods::shift << keymods::shift;
        QTest::newRow("all four") << (keyflags::command | keyflags::shift | keyflags::option | keyflags::control)
                                  << (keymods::super | keymods::shift | keymods::alt | keymods::control)
                                  << (keymods::super | keymods::shift | keymods::alt | keymods::control);
    }
    void flagConversion()
    {
        QFETCH(quint64, flags);
        QFETCH(quint32, mask);
        QFETCH(quint32, keyMask);
        QCOMPARE(VoiceHotkeyShortcut::modifiersOf(flags), mask);
        QCOMPARE(VoiceHotkeyShortcut::keyModifiersOf(flags), keyMask);
    }

    void storedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<quint32>("keysym");
        QTest::addColumn<bool>("modifierOnly");
        QTest::newRow("key shortcut") << "Super+Shift+v" << 0x300u << quint32('v') << false;
        QTest::newRow("capital letter") << "Ctrl+V" << 0x1000u << quint32('v') << false;
        QTest::newRow("named key") << "Ctrl+Alt+bracketleft" << 0x1800u << quint32('[') << false;
        QTest::newRow("modifiers alone") << "Right Ctrl+Shift" << 0x1000200u << 0u << true;
        QTest::newRow("nothing set") << "" << 0u << 0u << true;
        // Text this program cannot read keeps the target's default.
        QTest::newRow("unknown modifier") << "Hyper+v" << 0x1000200u << 0u << true;
        QTest::newRow("unknown key") << "Ctrl+XF86Launch1" << 0x1000200u << 0u << true;
        QTest::newRow("modifier after the key") << "v+Ctrl" << 0x1000200u << 0u << true;
        QTest::newRow("empty key") << "Ctrl+" << 0x1000200u << 0u << true;
    }
    void storedText()
    {
        QFETCH(QString, text);
        QFETCH(quint32, modifiers);
        QFETCH(quint32, keysym);
        QFETCH(bool, modifierOnly);
        UserDefaults defaults;
        defaults.setString("chatHotkey", text);
        const VoiceHotkeyShortcut expected{modifiers, keysym, modifierOnly};
        QCOMPARE(VoiceHotkeyShortcut::load(VoiceHotkeyTarget::Chat, defaults), expected);
    }

    void saveWritesOneKeyOfText()
    {
        UserDefaults defaults;
        VoiceHotkeyShortcut{keymods::alt | keymods::super, 't', false}.save(VoiceHotkeyTarget::Translate, defaults);
        QCOMPARE(defaults.keys(), QStringList{"translateHotkey"});
        QCOMPARE(defaults.object("translateHotkey"), QVariant(QStringLiteral("Alt+Super+t")));
        VoiceHotkeyShortcut::defaultShortcut(VoiceHotkeyTarget::Translate).save(VoiceHotkeyTarget::Translate, defaults);
        QCOMPARE(defaults.object("translateHotkey"), QVariant(QStringLiteral("Right Ctrl+Alt")));
    }

    // A shortcut stored in the older form (three keys per target) is read
    // once as that form was read, field by field, and rewritten as text.
    void olderFormIsRewritten_data()
    {
        QTest::addColumn<VoiceHotkeyTarget>("target");
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("text");
        const auto row = [](const char *name, VoiceHotkeyTarget t, QVariantMap stored, const char *text) {
            QTest::newRow(name) << t << stored << QString::fromUtf8(text);
        };
        const auto D = VoiceHotkeyTarget::Dictation;
        const auto C = VoiceHotkeyTarget::Chat;
        const auto T = VoiceHotkeyTarget::Translate;
        using M = QVariantMap;
        row("Right Ctrl alone", D,
            M{{"dictationHotkeyModifiers", 0x1000000},
              {"dictationHotkeyKeyCode", 0},
              {"dictationHotkeyIsModifierOnly", true}},
            "Right Ctrl");
        row("Right Ctrl and Shift alone", C,
            M{{"chatHotkeyModifiers", 0x1000200}, {"chatHotkeyKeyCode", 0}, {"chatHotkeyIsModifierOnly", true}},
            "Right Ctrl+Shift");
        row("Ctrl and Alt alone", T,
            M{{"translateHotkeyModifiers", 0x1800},
              {"translateHotkeyKeyCode", 0},
              {"translateHotkeyIsModifierOnly", true}},
            "Ctrl+Alt");
        row("Super+Shift+D", D,
            M{{"dictationHotkeyModifiers", 0x300},
              {"dictationHotkeyKeyCode", 2},
              {"dictationHotkeyIsModifierOnly", false}},
            "Shift+Super+d");
        row("Ctrl+Alt+T", T,
            M{{"translateHotkeyModifiers", 0x1800},
              {"translateHotkeyKeyCode", 17},
              {"translateHotkeyIsModifierOnly", false}},
            "Ctrl+Alt+t");
        row("Right Ctrl with a key", C,
            M{{"chatHotkeyModifiers", 0x1000000}, {"chatHotkeyKeyCode", 9}, {"chatHotkeyIsModifierOnly", false}},
            "Right Ctrl+v");
        row("Ctrl+Esc", D,
            M{{"dictationHotkeyModifiers", 0x1000},
              {"dictationHotkeyKeyCode", 53},
              {"dictationHotkeyIsModifierOnly", false}},
            "Ctrl+Escape");
        row("section key", D,
            M{{"dictationHotkeyModifiers", 0x300},
              {"dictationHotkeyKeyCode", 10},
              {"dictationHotkeyIsModifierOnly", false}},
            "Shift+Super+section");
        row("Help, grabbed as Insert", D,
            M{{"dictationHotkeyModifiers", 0x1000},
              {"dictationHotkeyKeyCode", 114},
              {"dictationHotkeyIsModifierOnly", false}},
            "Ctrl+Insert");
        row("unreadable modifiers take their default", C,
            M{{"chatHotkeyModifiers", "lots"}, {"chatHotkeyKeyCode", 2}, {"chatHotkeyIsModifierOnly", false}},
            "Right Ctrl+Shift+d");
        row("values outside 32 bits take their defaults", D,
            M{{"dictationHotkeyModifiers", -5}, {"dictationHotkeyKeyCode", 5000000000LL}}, "Right Ctrl");
        row("a key code alone stays modifier-only", C, M{{"chatHotkeyKeyCode", 8}}, "Right Ctrl+Shift");
    }
    void olderFormIsRewritten()
    {
        QFETCH(VoiceHotkeyTarget, target);
        QFETCH(QVariantMap, stored);
        QFETCH(QString, text);
        UserDefaults defaults;
        for (auto it = stored.begin(); it != stored.end(); ++it)
            defaults.set(it.key(), it.value());
        const VoiceHotkeyShortcut before = VoiceHotkeyShortcut::load(target, defaults); // as the older form reads

        QVERIFY(VoiceHotkeyShortcut::upgradeStoredForm(defaults));
        const QString key = VoiceHotkeyShortcut::storageKey(target).name;
        QCOMPARE(defaults.keys(), QStringList{key}); // the older keys are gone
        QCOMPARE(defaults.object(key), QVariant(text));
        QCOMPARE(VoiceHotkeyShortcut::load(target, defaults), before);

        const int writes = defaults.writes();
        QVERIFY(!VoiceHotkeyShortcut::upgradeStoredForm(defaults)); // once only
        QCOMPARE(defaults.writes(), writes);
    }

    // A key code of no key here is not thrown away: it stays as stored.
    void olderKeyOfNoRowIsKept()
    {
        UserDefaults defaults;
        defaults.setInteger("dictationHotkeyModifiers", 0x300);
        defaults.setInteger("dictationHotkeyKeyCode", 200);
        defaults.setBool("dictationHotkeyIsModifierOnly", false);
        QVERIFY(!VoiceHotkeyShortcut::upgradeStoredForm(defaults));
        QCOMPARE(defaults.keys().size(), 3);
        QCOMPARE(VoiceHotkeyShortcut::load(VoiceHotkeyTarget::Dictation, defaults),
                 VoiceHotkeyShortcut::defaultShortcut(VoiceHotkeyTarget::Dictation));
    }

    // A settings file the older program wrote: the store and the settings
    // object read it, it is rewritten once, and reopened it holds the same
    // keys in the new form only.
    void olderSettingsFileSurvivesTheUpgrade()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("standard.json");
        {
            UserDefaults older(file);
            older.setInteger("dictationHotkeyModifiers", 0x1000000);
            older.setInteger("dictationHotkeyKeyCode", 0);
            older.setBool("dictationHotkeyIsModifierOnly", true);
            older.setInteger("chatHotkeyModifiers", 0x300);
            older.setInteger("chatHotkeyKeyCode", 8);
            older.setBool("chatHotkeyIsModifierOnly", false);
            older.setInteger("translateHotkeyModifiers", 0x1800);
            older.setInteger("translateHotkeyKeyCode", 17);
            older.setBool("translateHotkeyIsModifierOnly", false);
            older.setInteger("clipboardHotkeyModifiers", 0x1100);
            older.setInteger("clipboardHotkeyKeyCode", 40);
            QVERIFY(older.synchronize());
        }
        {
            UserDefaults defaults(file);
            VoiceHotkeyStore store(defaults);
            AppSettings settings(defaults);
            QCOMPARE(store.dictation(), (VoiceHotkeyShortcut{keymods::function, 0, true}));
            QCOMPARE(store.chat(), (VoiceHotkeyShortcut{keymods::super | keymods::shift, 'c', false}));
            QCOMPARE(store.translate(), (VoiceHotkeyShortcut{keymods::control | keymods::alt, 't', false}));
            QCOMPARE(settings.hotkey(), (KeyChord{keymods::control | keymods::super, 'k'}));
            QVERIFY(defaults.synchronize());
        }
        UserDefaults reopened(file);
        QCOMPARE(reopened.keys().size(), 4);
        QCOMPARE(reopened.object("dictationHotkey"), QVariant(QStringLiteral("Right Ctrl")));
        QCOMPARE(reopened.object("chatHotkey"), QVariant(QStringLiteral("Shift+Super+c")));
        QCOMPARE(reopened.object("translateHotkey"), QVariant(QStringLiteral("Ctrl+Alt+t")));
        QCOMPARE(reopened.object("clipboardHotkey"), QVariant(QStringLiteral("Ctrl+Super+k")));
    }

    // The store reads a shortcut again only when its key changes, whoever writes it.
    void storeFollowsTheSettings()
    {
        UserDefaults defaults;
        VoiceHotkeyStore store(defaults);
        QSignalSpy chat(&store, &VoiceHotkeyStore::chatChanged);
        QSignalSpy any(&store, &VoiceHotkeyStore::shortcutsChanged);
        defaults.setString("chatHotkey", "Ctrl+Alt+c");
        QCOMPARE(chat.size(), 1);
        QCOMPARE(store.chat(), (VoiceHotkeyShortcut{keymods::control | keymods::alt, 'c', false}));
        defaults.setBool("translateShortcutEnabled", true);
        QVERIFY(store.translateEnabled());
        QCOMPARE(any.size(), 2);
        defaults.setString("somethingElse", "x");
        QCOMPARE(any.size(), 2);
    }
};
VANTORIX_TEST(VoiceHotkeyShortcutTest)

#include "tst_VoiceHotkeyShortcut.moc"
