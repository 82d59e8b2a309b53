#pragma once
// Which of the user's voice shortcuts a finished transcript triggers, and the
// rest of the utterance beside its trigger phrase.

#include "foundation/VoiceCommand.h"

#include <QList>
#include <QString>
#include <optional>

struct VoiceShortcutMatch {
    VoiceCommand command;
    // The transcript without the trigger phrase, trimmed; empty for an exact match.
    QString remainingText;
};

namespace voiceshortcuts {

// Every phrase of every shortcut is a candidate, the longest phrase (in
// user-perceived characters) first, ties in list order. Case is ignored; the
// shortcut's mode decides: "exact" the whole trimmed text, "starts_with" its
// start (no word boundary needed), "contains" anywhere (the first
// occurrence). Any other mode never matches.
std::optional<VoiceShortcutMatch> match(const QList<VoiceCommand> &commands, const QString &transcript);

// The text's length in user-perceived characters (grapheme clusters).
qsizetype perceivedLength(const QString &text);

} // namespace voiceshortcuts
