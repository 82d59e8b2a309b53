#pragma once
// What the inline shortcut editor decides: a key pressed with command,
// shift, option or control becomes the target's key shortcut; Escape closes
// without saving; any other key is swallowed; "Use fn …" goes back to the
// target's default modifier-only shortcut.

#include "hotkeys/VoiceHotkeyTarget.h"

#include <QObject>

class VoiceHotkeyStore;

class ShortcutKeyEditorModel : public QObject {
    Q_OBJECT
public:
    ShortcutKeyEditorModel(VoiceHotkeyTarget target, VoiceHotkeyStore &store, QObject *parent = nullptr);

    VoiceHotkeyTarget target() const { return m_target; }
    VoiceHotkeyStore &store() const { return m_store; }

    // Every key-down (its X keysym) while the editor is shown; the key is always consumed.
    void handleEditorKey(quint32 keysym, quint64 eventFlags);
    void resetToDefault();

    // The reset button shows while the current shortcut is not the default.
    bool showsReset() const;
    QString resetTitle() const; // "Use Right Ctrl", "Use Right Ctrl+Shift", …
    QString switchTitle() const; // "Translate keys" or "Chat keys"

Q_SIGNALS:
    void done();

private:
    VoiceHotkeyTarget m_target;
    VoiceHotkeyStore &m_store;
};
