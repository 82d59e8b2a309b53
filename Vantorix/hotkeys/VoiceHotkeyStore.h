#pragma once
// The three current voice shortcuts and whether the translate shortcut is in
// use, observable by the views that show them and by the hot-key manager. At
// its making it rewrites shortcuts stored in the older form, then reads each
// once; afterwards it reads a value again only when the settings report a
// change of its key (whoever wrote it). The application keeps one for the
// run (created by the hot-key wiring).

#include "hotkeys/VoiceHotkeyShortcut.h"

#include <QObject>

class UserDefaults;

class VoiceHotkeyStore : public QObject {
    Q_OBJECT
public:
    explicit VoiceHotkeyStore(UserDefaults &defaults, QObject *parent = nullptr);
    ~VoiceHotkeyStore() override;

    VoiceHotkeyShortcut dictation() const { return m_dictation; }
    VoiceHotkeyShortcut chat() const { return m_chat; }
    VoiceHotkeyShortcut translate() const { return m_translate; }
    VoiceHotkeyShortcut shortcut(VoiceHotkeyTarget target) const;
    bool translateEnabled() const { return m_translateEnabled; }

    UserDefaults &defaults() const { return m_defaults; }

Q_SIGNALS:
    void dictationChanged();
    void chatChanged();
    void translateChanged();
    // A shortcut or the translate switch changed (after its own signal).
    void shortcutsChanged();

private:
    void settingChanged(const QString &key);

    UserDefaults &m_defaults;
    VoiceHotkeyShortcut m_dictation;
    VoiceHotkeyShortcut m_chat;
    VoiceHotkeyShortcut m_translate;
    bool m_translateEnabled = false;
    int m_observer = -1;
};
