#pragma once
// The "Voice Shortcuts" section of the settings page: Dictation, Chat and
// Translate with a line each and their key caps; clicking the caps opens the
// shortcut editor below the row; the translate languages while Translate is
// on; "Reset to fn keys" while any shortcut differs from the fn defaults.
// VoiceHotkeysSettingsModel decides; this widget lays out.

#include "hotkeys/VoiceHotkeyTarget.h"

#include <QWidget>

class QPushButton;
class SettingsPickerRowWithLabels;
class SettingsSection;
class ShortcutKeyButton;
class ShortcutKeyEditor;
class VoiceHotkeyStore;
class VoiceHotkeysSettingsModel;
class VoiceTakeModel;

class VoiceHotkeysSettingsSection : public QWidget {
    Q_OBJECT
public:
    VoiceHotkeysSettingsSection(VoiceHotkeyStore &store, VoiceTakeModel &viewModel, QWidget *parent = nullptr);

    VoiceHotkeysSettingsModel &model() const { return *m_model; }
    SettingsSection *section() const { return m_section; }
    ShortcutKeyButton *button(VoiceHotkeyTarget target) const;
    ShortcutKeyEditor *editor() const;
    SettingsPickerRowWithLabels *fromPicker() const;
    SettingsPickerRowWithLabels *toPicker() const;
    QPushButton *resetButton() const;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void rebuild();
    QWidget *row(VoiceHotkeyTarget target, QWidget *parent);

    VoiceHotkeysSettingsModel *m_model;
    VoiceHotkeyStore &m_store;
    VoiceTakeModel &m_viewModel;
    SettingsSection *m_section;
};
