#include "shortcuts/ShortcutPickers.h"

namespace shortcutpickers {

QList<ActionCatalogEntry> filterActions(const QList<ActionCatalogEntry> &catalog, const QString &query)
{
    const QString text = query.trimmed();
    if (text.isEmpty())
        return catalog;
    QList<ActionCatalogEntry> found;
    for (const ActionCatalogEntry &entry : catalog)
        if (entry.name.contains(text, Qt::CaseInsensitive) || entry.description.contains(text, Qt::CaseInsensitive)
            || entry.id.contains(text, Qt::CaseInsensitive))
            found << entry;
    return found;
}

QList<DesktopEntryApplication> filterApps(const QList<DesktopEntryApplication> &apps, const QString &query)
{
    const QString text = query.trimmed();
    if (text.isEmpty())
        return apps;
    QList<DesktopEntryApplication> found;
    for (const DesktopEntryApplication &app : apps)
        if (app.name.contains(text, Qt::CaseInsensitive) || app.id.contains(text, Qt::CaseInsensitive))
            found << app;
    return found;
}

QString noActionsText(const QString &query)
{
    return QStringLiteral("No actions match \"") + query + QStringLiteral("\"");
}

QString noAppsText(const QString &query)
{
    return query.isEmpty() ? QStringLiteral("No apps found")
                           : QStringLiteral("No apps match \"") + query + QStringLiteral("\"");
}

} // namespace shortcutpickers
