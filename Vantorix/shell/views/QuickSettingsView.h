#pragma once
// The popover's settings block: the model tiers, the dictation languages,
// translation and its target, the chat key, and the floating bar's design.

#include <QPointer>
#include <QWidget>
#include <functional>

class BarStyleChoice;
class ContentViewModel;
class ModelTierPicker;
class MenuLanguagesRow;
class MenuPickerRow;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class ShortcutKeyButton;
class ShortcutKeyEditor;
class VoiceHotkeyStore;
class QPushButton;
class UserDefaults;

class QuickSettingsView : public QWidget {
    Q_OBJECT
public:
    QuickSettingsView(ContentViewModel *viewModel, UserDefaults &defaults, QWidget *parent = nullptr);

    // Re-reads the view model and the stored design.
    void refresh();
    // The chat row's key chip over the voice shortcuts, and its editor (with
    // the chat on/off switch) below the row while `editing`.
    void setChatKeys(VoiceHotkeyStore &store, bool editing);
    ShortcutKeyButton *chatKeyChip() const { return m_chatChip; }
    ShortcutKeyEditor *chatKeyEditor() const { return m_chatEditor; }
    void setPlacement(const QString &placement);
    QString barPlacement() const;
    bool notchNoteShown() const;

    // The floating bar and the example card (not available: nothing happens).
    std::function<void()> refreshFloatingBar;
    std::function<void(double)> showBarDemo;
    std::function<void()> showExampleCard;
    std::function<bool()> screenHasNotch;
    std::function<QStringList()> userLanguages;

    ModelTierPicker *tierPicker() const { return m_tiers; }
    MenuLanguagesRow *languagesRow() const { return m_languages; }
    MenuPickerRow *translateToRow() const { return m_translateTo; }
    QCheckBox *translationSwitch() const { return m_translation; }
    QList<QPushButton *> designChoices() const;

Q_SIGNALS:
    // The chat key chip was clicked; its editor finished.
    void chatKeyClicked();
    void chatKeyEditorDone();

private:
    QPointer<ContentViewModel> m_vm;
    UserDefaults *m_defaults;
    ModelTierPicker *m_tiers;
    MenuLanguagesRow *m_languages;
    QCheckBox *m_translation;
    MenuPickerRow *m_translateTo;
    QLabel *m_chatKey;
    QHBoxLayout *m_chatRow = nullptr;
    QVBoxLayout *m_column = nullptr;
    ShortcutKeyButton *m_chatChip = nullptr;
    ShortcutKeyEditor *m_chatEditor = nullptr;
    BarStyleChoice *m_style = nullptr;
    QLabel *m_notchNote;
};
