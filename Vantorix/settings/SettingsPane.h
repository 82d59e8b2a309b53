#pragma once
// The nine panes of the settings page, in the order of its pane list, with
// their stored names ("vantorix.settingsPane"), titles and list symbols.

#include <QList>
#include <QString>
#include <optional>

class UserDefaults;

enum class SettingsPane { Shortcuts, Language, Paste, ReadAloud, Meetings, Permissions, General, Account, Developer };

namespace settingspane {

const QList<SettingsPane> &all();
QString rawValue(SettingsPane pane);
// Exactly the nine stored names, case-sensitive; anything else is none.
std::optional<SettingsPane> fromRawValue(const QString &text);
QString title(SettingsPane pane);
QString baseSymbol(SettingsPane pane);
// The filled symbol, except the language pane's plain globe.
QString listSymbol(SettingsPane pane);

// The stored pane; none stored, or a name that is no pane, reads as the shortcuts pane.
SettingsPane stored(const UserDefaults &defaults);
void store(UserDefaults &defaults, SettingsPane pane);

} // namespace settingspane
