#pragma once
// The settings keys of text insertion, with their defaults: where a finished
// take is pasted, the spacing rule, Auto Enter (its switch, the applications
// and sites it is on for, their word limits) and its suggestion.
// AppSettings publishes most of them as properties.

#include "platform/SettingsKey.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace insertionsettings {

using settings::Key;

// Paste into the field that had the focus when the take started.
inline const Key<bool> kPasteToLastInput{QStringLiteral("dictationPasteToLastInput"), true};
inline const Key<bool> kSpaceAfterSentenceEnd{QStringLiteral("dictationSpaceAfterSentenceEnd"), true};
// Never show the accessibility permission alert again.
inline const Key<bool> kSuppressAccessibilityAlert{QStringLiteral("clipboardSuppressAccessibilityAlert"), false};

// ---- Auto Enter -----------------------------------------------------------------
inline const Key<bool> kAutoSubmitEnabled{QStringLiteral("clipboardAutoSubmitEnabled"), false};
inline const Key<QStringList> kAutoSubmitAppNames{QStringLiteral("clipboardAutoSubmitAppNames"), QStringList()};
// Normalised hosts.
inline const Key<QStringList> kAutoSubmitSites{QStringLiteral("clipboardAutoSubmitSites"), QStringList()};
// The word limits as a JSON object of "site:<host>" / "app:<folded name>" to a limit.
inline const Key<QByteArray> kAutoSubmitWordLimits{QStringLiteral("clipboardAutoSubmitWordLimits"), QByteArray()};
// App keys never offered Auto Enter (read only).
inline const Key<QStringList> kAutoSendSuggestionDismissedApps{
    QStringLiteral("dictationAutoSendSuggestionDismissedApps"), QStringList()};

} // namespace insertionsettings
