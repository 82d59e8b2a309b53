#pragma once
// A word or text shortcut proposed from what the user keeps copying: the
// copied text, the spoken trigger phrase that would stand for it, and the
// counts behind it. Made by the usage tracker's suggestions; the dictionary
// page shows, edits, accepts or dismisses them by `id`.

#include <QDateTime>
#include <QString>
#include <optional>

struct ClipboardShortcutSuggestion {
    enum class Kind { Shortcut, Word };

    QString id; // the usage key of the text; what hideSuggestion() takes
    Kind kind = Kind::Shortcut;
    bool isSecret = false;
    QString triggerPhrase;
    QString replacementText;
    int copyCount = 0;
    int pasteCount = 0;
    QDateTime lastUsedAt;

    int totalUses() const { return copyCount + pasteCount; }
    ClipboardShortcutSuggestion withTriggerPhrase(const QString &phrase) const;
    // A word's trigger phrase follows its text.
    ClipboardShortcutSuggestion withReplacementText(const QString &text) const;
    bool operator==(const ClipboardShortcutSuggestion &) const = default;
};

// An entry of the user's dictionary: its phrase and its optional second text.
struct DictionaryEntryTexts {
    QString phrase;
    std::optional<QString> replacement;
};
