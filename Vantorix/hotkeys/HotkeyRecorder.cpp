#include "hotkeys/HotkeyRecorder.h"

#include "hotkeys/HotkeyHandler.h"
#include "hotkeys/VoiceHotkeyShortcut.h"

#include "insertion/AppSettings.h"

HotkeyRecorder::HotkeyRecorder(AppSettings &settings, HotkeyHandler &handler, QObject *parent)
    : QObject(parent), m_settings(settings), m_handler(handler)
{
    connect(&settings, &AppSettings::hotkeyChanged, this, &HotkeyRecorder::changed);
}

void HotkeyRecorder::setRecording(bool on)
{
    if (m_isRecording == on)
        return;
    m_isRecording = on;
    Q_EMIT changed();
}

bool HotkeyRecorder::handleRecordedKey(quint32 keysym, quint64 eventFlags)
{
    if (!m_isRecording)
        return false;
    const quint32 modifiers = VoiceHotkeyShortcut::keyModifiersOf(eventFlags);
    if (modifiers == 0)
        return true;
    m_settings.setHotkey(KeyChord{modifiers, keysym});
    setRecording(false);
    m_handler.reregisterHotkey();
    return true;
}

QString HotkeyRecorder::label() const
{
    return m_isRecording ? QStringLiteral("Press keys...") : shortcutText(m_settings.hotkey());
}

std::optional<QString> HotkeyRecorder::keyName(quint32 keysym)
{
    switch (keysym) {
    case 0xff63: // Insert
    case 0xff6a: // Help
    case 0xff50: // Home
    case 0xff55: // Prior
    case 0xffff: // Delete
    case 0xff56: // Next
        return std::nullopt;
    default:
        return VoiceHotkeyShortcut::keyName(keysym);
    }
}

QString HotkeyRecorder::shortcutText(const KeyChord &key)
{
    QStringList keys = VoiceHotkeyShortcut::modifierSymbols(key.modifiers & ~keymods::function);
    if (const auto name = keyName(key.keysym))
        keys << *name;
    return keys.isEmpty() ? QStringLiteral("Click to set") : keys.join(QLatin1Char('+'));
}

#include "moc_HotkeyRecorder.cpp"
