#pragma once
// The three current voice shortcuts, observable by the views that show them;
// reloaded whenever "VoiceHotkeysChanged" is posted. The application keeps
// one for the run (created by the shell).

#include "hotkeys/VoiceHotkeyShortcut.h"

#include <QObject>

class UserDefaults;
class NotificationCenter;

class VoiceHotkeyStore : public QObject {
    Q_OBJECT
public:
    VoiceHotkeyStore(UserDefaults &defaults, NotificationCenter &notifications, QObject *parent = nullptr);

    VoiceHotkeyShortcut dictation() const { return m_dictation; }
    VoiceHotkeyShortcut chat() const { return m_chat; }
    VoiceHotkeyShortcut translate() const { return m_translate; }
    VoiceHotkeyShortcut shortcut(VoiceHotkeyTarget target) const;

    // Loads the three again and assigns them in order, each announcing itself.
    void reload();

    UserDefaults &defaults() const { return m_defaults; }
    NotificationCenter &notifications() const { return m_notifications; }

Q_SIGNALS:
    void dictationChanged();
    void chatChanged();
    void translateChanged();

private:
    UserDefaults &m_defaults;
    NotificationCenter &m_notifications;
    VoiceHotkeyShortcut m_dictation;
    VoiceHotkeyShortcut m_chat;
    VoiceHotkeyShortcut m_translate;
};
