#pragma once
// Settings of text insertion that are not AppSettings properties.

#include <QString>
#include <QStringList>

namespace insertionkeys {

// App keys never offered Auto Enter (read only; default: none).
inline const QString kAutoSendSuggestionDismissedApps = QStringLiteral("dictationAutoSendSuggestionDismissedApps");
inline const QStringList kAutoSendSuggestionDismissedAppsDefault = {};

} // namespace insertionkeys
