#pragma once
// A shortcut drawn as a row of key caps, one per label, 3 points apart; one
// accessible element named by the shortcut's display string.

#include "hotkeys/VoiceHotkeyShortcut.h"

#include <QWidget>

class QHBoxLayout;

class ShortcutKeycaps : public QWidget {
    Q_OBJECT
public:
    ShortcutKeycaps(const VoiceHotkeyShortcut &shortcut, qreal size, QWidget *parent = nullptr);

    void setShortcut(const VoiceHotkeyShortcut &shortcut);
    VoiceHotkeyShortcut shortcut() const { return m_shortcut; }
    QStringList labels() const;

private:
    VoiceHotkeyShortcut m_shortcut;
    qreal m_size;
    QHBoxLayout *m_layout;
};
