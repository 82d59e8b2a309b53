#pragma once
// A clipboard text offered to the dictionary page as a new word or as a text
// shortcut: a spoken trigger phrase that expands to the copied text. The
// clipboard usage tracker makes them; the page shows, accepts, edits or
// dismisses them by their identifier.

#include <QDateTime>
#include <QString>
#include <optional>

struct ShortcutSuggestion {
    enum class Kind { Shortcut, Word };

    QString id;
    Kind kind = Kind::Shortcut;
    bool isSecret = false;
    QString triggerPhrase;
    QString replacementText;
    int copyCount = 0;
    int pasteCount = 0;
    QDateTime lastUsedAt;

    int totalUses() const { return copyCount + pasteCount; }
    // A copy with a new replacement text; a word also takes it as its trigger.
    ShortcutSuggestion withReplacementText(const QString &text) const;
    bool operator==(const ShortcutSuggestion &) const = default;
};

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
