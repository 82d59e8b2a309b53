#pragma once
// The recorder of the clipboard history key: while recording, the next key
// pressed with at least one of command, shift, option or control becomes the
// history key (stored in the settings and registered again at once); a key
// without such a modifier records nothing. Every key is consumed while
// recording, so typing never reaches the focused control.

#include "platform/KeyChord.h"

#include <QObject>
#include <QString>
#include <optional>

class AppSettings;
class HotkeyHandler;

class HotkeyRecorder : public QObject {
    Q_OBJECT
public:
    HotkeyRecorder(AppSettings &settings, HotkeyHandler &handler, QObject *parent = nullptr);

    bool isRecording() const { return m_isRecording; }
    void setRecording(bool on);
    void toggleRecording() { setRecording(!m_isRecording); }

    // A key-down (its X keysym) while recording; true when it was consumed.
    bool handleRecordedKey(quint32 keysym, quint64 eventFlags);

    // "Press keys..." while recording, else the stored key as text.
    QString label() const;

    // "Ctrl+Shift+V": the modifiers' names then the key's; "Click to set" when empty.
    static QString shortcutText(const KeyChord &key);
    // The recorder's own key names: the key table's but Insert, Help, Home,
    // PgUp, Delete and PgDown.
    static std::optional<QString> keyName(quint32 keysym);

Q_SIGNALS:
    void changed();

private:
    AppSettings &m_settings;
    HotkeyHandler &m_handler;
    bool m_isRecording = false;
};
