#include "Holdwell/store/core/ClipboardShortcutSuggestion.h"

ClipboardShortcutSuggestion ClipboardShortcutSuggestion::withTriggerPhrase(const QString &phrase) const
{
    ClipboardShortcutSuggestion copy = *this;
    copy.triggerPhrase = phrase;
    return copy;
}

ClipboardShortcutSuggestion ClipboardShortcutSuggestion::withReplacementText(const QString &text) const
{
    ClipboardShortcutSuggestion copy = *this;
    copy.replacementText = text;
    if (kind == Kind::Word)
        copy.triggerPhrase = text;
    return copy;
}
