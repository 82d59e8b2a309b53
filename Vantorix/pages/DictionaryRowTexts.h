#pragma once
// What a row of the dictionary page shows: an entry's kind, its second line
// and its replacement (masked when it looks like a secret), and a
// suggestion's counts and what of it may be edited.

#include "desktop/DictionaryWord.h"
#include "desktop/ShortcutSuggestion.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace dictionaryrow {

// A replacement that is present and not empty.
bool isShortcut(const DictionaryWord &entry);
// "Shortcut", "Phrase" (a word with a space) or "Word".
QString kindLabel(const DictionaryWord &entry);
// The definition when it says more than the word and the replacement.
std::optional<QString> definitionLine(const DictionaryWord &entry);
// Whether the text reads as a secret (a password, a token, a key …).
bool isSecret(const QString &text);
// The entry's replacement as the row shows it: masked when secret; none without one.
std::optional<QString> shownReplacement(const DictionaryWord &entry);
// "lock.fill" before a secret replacement, "arrow.right" before any other.
QString replacementSymbol(bool secret);

// "1 copy", "3 copies".
QString copyCountText(const ShortcutSuggestion &suggestion, const QLocale &locale = QLocale());
// "1 copy, 3 pastes".
QString countsTooltip(const ShortcutSuggestion &suggestion, const QLocale &locale = QLocale());
// "Add word to dictionary" or "Add shortcut".
QString addHelp(const ShortcutSuggestion &suggestion);
// A secret suggestion's text is masked and cannot be edited; its trigger phrase can.
bool replacementEditable(const ShortcutSuggestion &suggestion);
QString shownReplacement(const ShortcutSuggestion &suggestion);

} // namespace dictionaryrow
