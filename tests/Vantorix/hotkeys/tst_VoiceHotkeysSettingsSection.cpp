#include "support/TestRunner.h"

#include "HotkeyRig.h"

#include "hotkeys/ShortcutKeyEditorModel.h"
#include "hotkeys/VoiceHotkeyStore.h"
#include "hotkeys/VoiceHotkeysSettingsModel.h"
#include "hotkeys/views/Keycap.h"
#include "hotkeys/views/ShortcutKeyButton.h"
#include "hotkeys/views/ShortcutKeyEditor.h"
#include "hotkeys/views/ShortcutKeycaps.h"
#include "hotkeys/views/VoiceHotkeysSettingsSection.h"
#include "home/core/AccentColors.h"
#include "settings/views/SettingsPickerRowWithLabels.h"
#include "settings/views/SettingsSection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace hotkeyrig;

#include "ViewsFixture.h"

using namespace viewsfixture;

class VoiceHotkeysSettingsSectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resetButtonOnlyOffTheDefaults()
    {
        Views v;
        VoiceHotkeysSettingsSection section(v.store, v.model);
        QCOMPARE(section.section()->title(), QStringLiteral("Voice Shortcuts"));
        QVERIFY(!section.resetButton());
        // the same modifiers as a key shortcut already differ
        VoiceHotkeyShortcut{0x1000000, quint32('a'), false}.save(VoiceHotkeyTarget::Dictation, v.defaults);
        QVERIFY(section.resetButton());
        QCOMPARE(section.resetButton()->text(), QStringLiteral("Reset to Right Ctrl keys"));
        QSignalSpy changes(&v.store, &VoiceHotkeyStore::shortcutsChanged);
        section.model().resetToFnKeys();
        QCOMPARE(changes.count(), 3);
        for (VoiceHotkeyTarget t : kAllVoiceHotkeyTargets)
            QCOMPARE(v.store.shortcut(t), VoiceHotkeyShortcut::defaultShortcut(t));
        QVERIFY(!section.resetButton());
    }

    void translatePickers_data()
    {
        QTest::addColumn<QString>("storedFrom");
        QTest::addColumn<QString>("fromName");
        QTest::addColumn<QString>("toName");
        QTest::newRow("nothing stored") << QString() << "Auto"
                                        << "English";
        QTest::newRow("auto stored") << "auto"
                                     << "Auto"
                                     << "English";
        QTest::newRow("german") << "de"
                                << "German"
                                << "English";
    }
    void translatePickers()
    {
        QFETCH(QString, storedFrom);
        QFETCH(QString, fromName);
        QFETCH(QString, toName);
        Views v;
        if (!storedFrom.isEmpty())
            v.defaults.setString("translateShortcutFrom", storedFrom);
        VoiceHotkeysSettingsSection section(v.store, v.model);
        QVERIFY(!section.fromPicker()); // translate is off
        section.model().toggleEditing(VoiceHotkeyTarget::Translate);
        QVERIFY(section.editor());
        QCOMPARE(section.editor()->switchLabel()->text(), QStringLiteral("Translate keys"));
        QSignalSpy changes(&v.store, &VoiceHotkeyStore::shortcutsChanged);
        section.editor()->enabledSwitch()->setChecked(true);
        QCOMPARE(changes.count(), 1);
        QVERIFY(v.defaults.boolValue("translateShortcutEnabled"));
        QVERIFY(section.fromPicker());
        QCOMPARE(section.fromPicker()->selectionName(), fromName);
        QCOMPARE(section.toPicker()->selectionName(), toName);
        QCOMPARE(section.fromPicker()->options().size(), 71);
        QCOMPARE(section.toPicker()->options().size(), 70);
        QCOMPARE(section.toPicker()->options().first(), (QPair<QString, QString>{"en", "English"}));
        QCOMPARE(section.toPicker()->options().last(), (QPair<QString, QString>{"hy", "Armenian"}));

        section.toPicker()->picker()->setCurrentIndex(2);
        Q_EMIT section.toPicker()->picker()->activated(2);
        QCOMPARE(v.defaults.string("translateShortcutTo").value_or(QString()), QStringLiteral("fr"));
        QCOMPARE(changes.count(), 1); // the language changes no key
    }

    void editorOpensClosesAndMoves()
    {
        Views v;
        v.model.chatMode = false;
        VoiceHotkeysSettingsSection section(v.store, v.model);
        section.show();
        QVERIFY(section.button(VoiceHotkeyTarget::Chat)->isOff());
        QVERIFY(!section.button(VoiceHotkeyTarget::Translate)->isEditing());

        QTest::mouseClick(section.button(VoiceHotkeyTarget::Dictation), Qt::LeftButton);
        QCOMPARE(section.model().editingKeys(), VoiceHotkeyTarget::Dictation);
        QVERIFY(section.editor());
        QVERIFY(!section.editor()->enabledSwitch());
        QVERIFY(section.button(VoiceHotkeyTarget::Dictation)->isEditing());
        QTest::mouseClick(section.button(VoiceHotkeyTarget::Chat), Qt::LeftButton);
        QCOMPARE(section.model().editingKeys(), VoiceHotkeyTarget::Chat);
        QVERIFY(section.editor()->hasKeyMonitor());

        // The chat switch is the view model's chat mode, both ways.
        section.editor()->enabledSwitch()->setChecked(true);
        QVERIFY(v.model.chatMode);
        QVERIFY(!section.button(VoiceHotkeyTarget::Chat)->isOff());
        QVERIFY(renderNonBlank(section, QStringLiteral("voice_hotkeys_section")));

        QTest::mouseClick(section.button(VoiceHotkeyTarget::Chat), Qt::LeftButton);
        QVERIFY(!section.model().editingKeys());
        QVERIFY(!section.editor());
        section.model().toggleEditing(VoiceHotkeyTarget::Dictation);
        section.hide();
        QVERIFY(!section.model().editingKeys());
    }
};
VANTORIX_TEST(VoiceHotkeysSettingsSectionTest)

#include "tst_VoiceHotkeysSettingsSection.moc"
