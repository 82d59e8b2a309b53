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
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace hotkeyrig;

#include "ViewsFixture.h"

using namespace viewsfixture;

class HotkeyViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editorRecordsAKeyWithModifiers()
    {
        Views v;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new QLineEdit(&window);
        auto *button = new ShortcutKeyButton(VoiceHotkeyTarget::Dictation, QStringLiteral("hold"), false, 13, true,
                                             v.store, &window);
        auto *editor = new ShortcutKeyEditor(VoiceHotkeyTarget::Dictation, std::nullopt, v.store, &window);
        layout->addWidget(field);
        layout->addWidget(button);
        layout->addWidget(editor);
        window.show();
        QVERIFY(editor->hasKeyMonitor());
        QSignalSpy done(editor, &ShortcutKeyEditor::done);

        // A plain key or Fn alone: swallowed, nothing saved, the editor stays.
        QTest::keyClick(field, Qt::Key_K);
        QTest::keyClick(field, Qt::Key_Shift, Qt::ShiftModifier);
        QCOMPARE(field->text(), QString());
        QCOMPARE(done.count(), 0);
        QCOMPARE(v.store.dictation(), VoiceHotkeyShortcut::defaultShortcut(VoiceHotkeyTarget::Dictation));

        QTest::keyClick(field, Qt::Key_D, Qt::MetaModifier | Qt::ShiftModifier);
        QCOMPARE(v.store.dictation(), (VoiceHotkeyShortcut{0x300, 'd', false}));
        QCOMPARE(v.defaults.object("dictationHotkey"), QVariant(QStringLiteral("Shift+Super+d")));
        QCOMPARE(done.count(), 1);
        QCOMPARE(button->keycaps()->labels(), (QStringList{"Shift", "Super", "D"}));
        QCOMPARE(button->accessibilityValue(), QStringLiteral("Shift+Super+D"));
        QVERIFY(editor->resetButton()->isVisibleTo(editor));
        QCOMPARE(editor->resetButton()->text(), QStringLiteral("Use Right Ctrl"));
        QVERIFY(renderNonBlank(window, QStringLiteral("shortcut_editor")));

        editor->hide();
        QVERIFY(!editor->hasKeyMonitor());
        QTest::keyClick(field, Qt::Key_K);
        QCOMPARE(field->text(), QStringLiteral("k")); // keys flow again
    }

    void escapeClosesWithoutSaving_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("escape") << int(Qt::NoModifier);
        QTest::newRow("command escape") << int(Qt::MetaModifier);
    }
    void escapeClosesWithoutSaving()
    {
        QFETCH(int, modifiers);
        Views v;
        ShortcutKeyEditor editor(VoiceHotkeyTarget::Chat, std::nullopt, v.store);
        editor.show();
        QSignalSpy done(&editor, &ShortcutKeyEditor::done);
        QTest::keyClick(&editor, Qt::Key_Escape, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(done.count(), 1);
        QVERIFY(v.defaults.keys().isEmpty()); // nothing saved
    }

    void resetGoesBackToTheDefault()
    {
        Views v;
        VoiceHotkeyShortcut{0x300, 'c', false}.save(VoiceHotkeyTarget::Chat, v.defaults);
        ShortcutKeyEditor editor(VoiceHotkeyTarget::Chat, std::nullopt, v.store);
        editor.show();
        QCOMPARE(editor.resetButton()->text(), QStringLiteral("Use Right Ctrl+Shift"));
        QVERIFY(editor.resetButton()->isVisible());
        QSignalSpy done(&editor, &ShortcutKeyEditor::done);
        editor.resetButton()->click();
        QCOMPARE(v.store.chat(), (VoiceHotkeyShortcut{0x1000200, 0, true}));
        QCOMPARE(done.count(), 1);
        QVERIFY(!editor.resetButton()->isVisible()); // already at the default
        QCOMPARE(ShortcutKeyEditorModel(VoiceHotkeyTarget::Translate, v.store).resetTitle(),
                 QStringLiteral("Use Right Ctrl+Alt"));
    }

    void buttonTexts()
    {
        Views v;
        ShortcutKeyButton button(VoiceHotkeyTarget::Translate, QStringLiteral("hold"), true, 13, false, v.store);
        QCOMPARE(button.toolTip(), QStringLiteral("Change the translate keys"));
        QCOMPARE(button.accessibleName(), QStringLiteral("Translate keys"));
        QCOMPARE(button.accessibleDescription(), QStringLiteral("Sets other keys"));
        QCOMPARE(button.accessibilityValue(), QStringLiteral("Off"));
        QVERIFY(!button.keycaps()->isVisibleTo(&button));
        QCOMPARE(button.backgroundColor().alpha(), 0);
        button.setEditing(true);
        QCOMPARE(button.backgroundColor(), accentBlueWash());
        QSignalSpy clicked(&button, &ShortcutKeyButton::clicked);
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);

        ShortcutKeycaps caps(VoiceHotkeyShortcut{0x1000200, 0, true}, 13);
        QCOMPARE(caps.accessibleName(), QStringLiteral("Right Ctrl+Shift"));
        QCOMPARE(Keycap::capSize(QStringLiteral("fn"), 13).height(), 21);
        QVERIFY(Keycap::capSize(QStringLiteral("\u2318"), 13).width() >= 22);
        QVERIFY(renderNonBlank(caps, QStringLiteral("shortcut_keycaps")));
    }

    // The keys button takes its press: passed on to the window, the press
    // would start a window drag, and a window manager that starts a move
    // takes the keyboard before the editor it opens can record a key.
    void keysButtonKeepsItsPress()
    {
        struct PressCatcher : QWidget {
            int presses = 0;
            void mousePressEvent(QMouseEvent *event) override
            {
                ++presses;
                event->accept();
            }
        } window;
        Views v;
        auto *button = new ShortcutKeyButton(VoiceHotkeyTarget::Dictation, QStringLiteral("hold"), false, 13, false,
                                             v.store, &window);
        window.show();
        QSignalSpy clicked(button, &ShortcutKeyButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(window.presses, 0);
        // Other buttons are not its own: they reach the window.
        QTest::mouseClick(button, Qt::RightButton);
        QCOMPARE(window.presses, 1);
        QCOMPARE(clicked.count(), 1);
    }

    void accentColours()
    {
        QCOMPARE(accentBlue(Appearance::Light), QColor::fromRgbF(0.14f, 0.45f, 0.95f));
        QCOMPARE(accentBlue(Appearance::Dark), QColor::fromRgbF(0.357f, 0.608f, 1.0f));
        QCOMPARE(qRound(accentBlueWash(Appearance::Light).alphaF() * 100), 12);
        QCOMPARE(qRound(accentBlueWash(Appearance::Dark).alphaF() * 100), 16);
    }

    void savedShortcutsReachEveryOpenView()
    {
        Views v;
        ShortcutKeyButton a(VoiceHotkeyTarget::Chat, std::nullopt, false, 13, false, v.store);
        ShortcutKeyButton b(VoiceHotkeyTarget::Chat, QStringLiteral("hold"), false, 10, false, v.store);
        QSignalSpy reloads(&v.store, &VoiceHotkeyStore::chatChanged);
        VoiceHotkeyShortcut{0x1800, 'k', false}.save(VoiceHotkeyTarget::Chat, v.defaults);
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(a.keycaps()->labels(), (QStringList{"Ctrl", "Alt", "K"}));
        QCOMPARE(b.keycaps()->labels(), (QStringList{"Ctrl", "Alt", "K"}));
    }
};
VANTORIX_TEST(HotkeyViewsTest)

#include "tst_HotkeyViews.moc"
