#pragma once
// The one-line titles of the voice shortcuts list: the phrases quoted so the
// marks show where in an utterance each must stand, an arrow, and what the
// steps do in plain words.

#include "shortcuts/ShortcutTitle.h"

#include "foundation/VoiceCommand.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace shortcuttitles {

// "“phrase”" (exact), "“… phrase …”" (contains), "“phrase …”" (any other mode).
QString quotedPhrase(const QString &phrase, const QString &matchMode);
// The host of a web address without "www.", or none (empty, a template host).
std::optional<QString> displayHost(const QString &address);
// The summary with a lower-case first letter, unless its first word holds a
// capital after its first letter ("iCloud", "URL").
QString lowercasingLeadingLetter(const QString &summary);
// The catalogue's name for the action type, else the type in words ("Open app").
QString actionDisplayName(const QString &actionType, const QList<ActionCatalogEntry> &catalog);
QString stepSummary(const QString &actionType, const StringMap &config, const QList<ActionCatalogEntry> &catalog);
// The steps' summaries joined with ", then ".
QString stepsSummary(const VoiceCommand &command, const QList<ActionCatalogEntry> &catalog);
ShortcutTitle styledTitle(const QStringList &quotedPhrases, const QString &summary, bool dimmed);
ShortcutTitle commandTitle(const VoiceCommand &command, const QList<ActionCatalogEntry> &catalog);
// The voice agent's row: its phrase said at the start, and how it answers.
ShortcutTitle agentTitle(const QString &effectivePhrase, bool speaksResponses);

} // namespace shortcuttitles
