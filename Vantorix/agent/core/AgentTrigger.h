#pragma once
// The spoken phrase that starts agent mode (agentsettings::kTriggerPhrase,
// its fallback when unset or blank).

#include <QString>

class UserDefaults;

namespace AgentTrigger {
QString triggerPhrase(const UserDefaults &defaults);
// The text, trimmed and lower-cased, is the phrase or starts with it and a
// space or a comma.
bool hasTriggerPrefix(const QString &text, const UserDefaults &defaults);
// The question after the phrase, trimmed of white space and " ,.;:!?".
QString removingTrigger(const QString &text, const UserDefaults &defaults);
}
