#pragma once
// Spoken triggers that the transcript routing recognises before dictation:
// the send-to phrases for other AI applications and the phrases that start
// command mode.

#include <QString>
#include <QStringList>
#include <optional>

namespace AIAppVoiceTrigger {

enum class Target { chatGPT, claude, claudeCode };

// The words at the very start of the text, case-insensitively, with spaces or
// hyphens between them, not followed by a letter, digit or apostrophe. The
// position after the last word, or none.
std::optional<qsizetype> matchWords(const QStringList &words, const QString &text);

// Drops leading punctuation, dashes and white space and upper-cases the first
// remaining character.
QString cleanPrompt(const QString &text);

} // namespace AIAppVoiceTrigger

namespace CommandModePhrases {
// "command mode", "start listening", … as the whole text, its last words or
// its first words (case and surrounding " .,!?" ignored).
bool isStartPhrase(const QString &text);
}
