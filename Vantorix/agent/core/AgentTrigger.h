#pragma once
// The spoken phrase that starts agent mode (agentsettings::kTriggerPhrase,
// its fallback when unset or blank).

#include <QString>

class UserDefaults;

namespace AgentTrigger {
QString triggerPhrase(const UserDefaults &defaults);
// False when "agentCommandEnabled" holds false: no phrase starts agent mode.
bool isEnabled(const UserDefaults &defaults);
// The text, trimmed and lower-cased, is the phrase or starts with it and a
// space or a comma.
bool hasTriggerPrefix(const QString &text, const UserDefaults &defaults);
// The question after the phrase, trimmed of white space and " ,.;:!?"; the
// text unchanged while the phrase is off.
QString removingTrigger(const QString &text, const UserDefaults &defaults);
}
