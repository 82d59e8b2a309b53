#pragma once
// The rules for naming a clipboard shortcut suggestion with a spoken trigger
// asked of the chat model: which suggestions may be asked about (and shown at
// all: a text the secrets classifier marks is never offered, so it reaches
// neither the chat model nor the dictionary that every take sends), how
// often, the prompt, and the strict clean-up of the model's answer.

#include <QDateTime>
#include <QSet>
#include <QString>
#include <optional>

namespace triggernaming {

inline constexpr qint64 kRetrySeconds = 3600;
inline constexpr int kPromptCharacters = 180;

// Single spaces, case and diacritics folded, lower case.
QString normalizedPhrase(const QString &text);
// White space collapsed, at most the first 180 characters.
QString promptItemText(const QString &replacement);
QString namingPrompt();
// The model's answer made a trigger of one to three words, or nothing when
// it fails a check: length 3 to 32, not the item itself, not taken, no
// digits or web-address words, and one word of 3 or more letters from the item.
std::optional<QString> cleanGeneratedTrigger(const QString &answer, const QString &item, const QSet<QString> &taken);
// At most one request an hour per suggestion.
bool isDue(const std::optional<QDateTime> &lastAttempt, const QDateTime &now);
// A suggestion whose text is secret, by its flag or by the classifier.
bool isSecret(bool markedSecret, const QString &replacement);
// Only shortcuts that are not secret and whose trigger the user did not type.
bool mayName(bool isShortcut, bool markedSecret, const QString &replacement, bool userTypedTrigger);

} // namespace triggernaming
