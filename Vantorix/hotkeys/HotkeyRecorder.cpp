#include "hotkeys/HotkeyRecorder.h"

#include "hotkeys/HotkeyHandler.h"
#include "hotkeys/VoiceHotkeyShortcut.h"

#include "insertion/AppSettings.h"

HotkeyRecorder::HotkeyRecorder(AppSettings &settings, HotkeyHandler &handler, QObject *parent)
    : QObject(parent), m_settings(settings), m_handler(handler)
{
    connect(&settings, &AppSettings::hotkeyKeyCodeChanged, this, &HotkeyRecorder::changed);
    connect(&settings, &AppSettings::hotkeyModifiersChanged, this, &HotkeyRecorder::changed);
}

void HotkeyRecorder::setRecording(bool on)
{
    if (m_isRecording == on)
        return;
    m_isRecording = on;
    Q_EMIT changed();
}

bool HotkeyRecorder::handleRecordedKey(quint32 keyCode, quint64 eventFlags)
{
    if (!m_isRecording)
        return false;
    const quint32 modifiers = VoiceHotkeyShortcut::carbonKeyModifiers(eventFlags);
    if (modifiers == 0)
        return true;
    m_settings.setHotkeyModifiers(modifiers);
    m_settings.setHotkeyKeyCode(keyCode);
    setRecording(false);
    m_handler.reregisterHotkey();
    return true;
}

QString HotkeyRecorder::label() const
{
    return m_isRecording ? QStringLiteral("Press keys...")
                         : shortcutText(m_settings.hotkeyModifiers(), m_settings.hotkeyKeyCode());
}

std::optional<QString> HotkeyRecorder::keyName(quint32 keyCode)
{
    switch (keyCode) {
    case 114:
    case 115:
    case 116:
    case 117:
    case 121:
        return std::nullopt;
    default:
        return VoiceHotkeyShortcut::keyName(keyCode);
    }
}

QString HotkeyRecorder::shortcutText(quint32 modifiers, quint32 keyCode)
{
    QStringList keys = VoiceHotkeyShortcut::modifierSymbols(modifiers & ~VoiceHotkeyShortcut::kFunction);
    if (const auto name = keyName(keyCode))
        keys << *name;
    return keys.isEmpty() ? QStringLiteral("Click to set") : keys.join(QLatin1Char('+'));
}

#include "moc_HotkeyRecorder.cpp"
