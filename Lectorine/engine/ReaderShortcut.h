#pragma once
// The reader's global shortcut, stored by its raw value. Which keys each one
// grabs is the reader center's business.

#include <QList>
#include <QString>

#include <optional>

enum class ReaderShortcut { CommandOptionR, OptionEscape, ControlOptionR, Off };

namespace readershortcut {

QList<ReaderShortcut> all();
QString rawValue(ReaderShortcut shortcut);
// Exactly one of the four raw values (letter case counts), else none.
std::optional<ReaderShortcut> fromRawValue(const QString &raw);
// The keys as this desktop names them ("Super+Alt+R"), or "None".
QString title(ReaderShortcut shortcut);

} // namespace readershortcut
