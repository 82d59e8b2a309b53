#pragma once
// What the editor's two searchable pickers list for a search text: the
// actions of the catalogue and the installed applications, in their order.

#include "foundation/VoiceCommand.h"

#include "platform/SystemControl.h"

#include <QList>
#include <QString>

namespace shortcutpickers {

// The entries whose name, description or id holds the trimmed text, ignoring
// case; all of them for a blank text.
QList<ActionCatalogEntry> filterActions(const QList<ActionCatalogEntry> &catalog, const QString &query);
// The applications whose name, else whose desktop-file id, holds the trimmed
// text, ignoring case; all of them for a blank text.
QList<DesktopEntryApplication> filterApps(const QList<DesktopEntryApplication> &apps, const QString &query);
// The empty list's text: the search as typed, quoted, or "No apps found".
QString noActionsText(const QString &query);
QString noAppsText(const QString &query);

} // namespace shortcutpickers
