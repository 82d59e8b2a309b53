#pragma once
// The settings keys of the pages here. The workflows editor keeps one web
// store per origin and account; its identifier is stored under a key made of
// both ("vantorix.workflowBrowser.https://… .dee@example.com").

#include <QString>

namespace pagessettings {

inline QString workflowBrowserKey(const QString &origin, const QString &account)
{
    return QStringLiteral("vantorix.workflowBrowser.") + origin + QLatin1Char('.') + account;
}

} // namespace pagessettings
