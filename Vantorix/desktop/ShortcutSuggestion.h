#pragma once
// A clipboard text offered to the dictionary page as a new word or as a text
// shortcut: a spoken trigger phrase that expands to the copied text. The
// clipboard usage tracker makes them; the page shows, accepts, edits or
// dismisses them by their identifier.

#include "Holdwell/store/core/ClipboardShortcutSuggestion.h"

#include <QString>
#include <optional>

using ShortcutSuggestion = ClipboardShortcutSuggestion;

// The user's own changes of a suggestion; none keeps the suggestion's value.
struct SuggestionEdit {
    std::optional<QString> trigger;
    std::optional<QString> replacement;
    bool operator==(const SuggestionEdit &) const = default;
};

// A phrase of the dictionary that no suggestion may offer again: an entry's
// word and, for a shortcut, the text it expands to.
struct DictionaryPhrase {
    QString word;
    std::optional<QString> shortcut;
    bool operator==(const DictionaryPhrase &) const = default;
};
