#pragma once
// What a voice shortcut starts: a dictated take, a chat take or a translated take.

#include <QString>

enum class VoiceHotkeyTarget { Dictation, Chat, Translate };

inline constexpr VoiceHotkeyTarget kAllVoiceHotkeyTargets[] = {VoiceHotkeyTarget::Dictation, VoiceHotkeyTarget::Chat,
                                                               VoiceHotkeyTarget::Translate};

// The target's word in log lines and texts: "dictation", "chat", "translate".
inline QString voiceHotkeyTargetWord(VoiceHotkeyTarget target)
{
    switch (target) {
    case VoiceHotkeyTarget::Dictation:
        return QStringLiteral("dictation");
    case VoiceHotkeyTarget::Chat:
        return QStringLiteral("chat");
    case VoiceHotkeyTarget::Translate:
        return QStringLiteral("translate");
    }
    return {};
}
