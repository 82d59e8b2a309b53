#include "desktop/ShortcutSuggestion.h"

ShortcutSuggestion ShortcutSuggestion::withReplacementText(const QString &text) const
{
    ShortcutSuggestion copy = *this;
    copy.replacementText = text;
    if (kind == Kind::Word)
        copy.triggerPhrase = text;
    return copy;
}
