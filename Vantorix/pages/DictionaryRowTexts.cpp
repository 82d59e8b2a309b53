#include "pages/DictionaryRowTexts.h"

#include "Holdwell/store/core/ClipboardSecrets.h"

namespace dictionaryrow {

bool isShortcut(const DictionaryWord &entry)
{
    return entry.shortcut && !entry.shortcut->isEmpty();
}

QString kindLabel(const DictionaryWord &entry)
{
    if (isShortcut(entry))
        return QStringLiteral("Shortcut");
    if (entry.word.contains(QLatin1Char(' ')))
        return QStringLiteral("Phrase");
    return QStringLiteral("Word");
}

std::optional<QString> definitionLine(const DictionaryWord &entry)
{
    if (entry.definition.isEmpty() || entry.definition == entry.word)
        return std::nullopt;
    if (isShortcut(entry) && entry.definition == *entry.shortcut)
        return std::nullopt;
    return entry.definition;
}

bool isSecret(const QString &text)
{
    return ClipboardSecrets::label(text).has_value();
}

std::optional<QString> shownReplacement(const DictionaryWord &entry)
{
    if (!isShortcut(entry))
        return std::nullopt;
    return isSecret(*entry.shortcut) ? ClipboardSecrets::masked(*entry.shortcut) : *entry.shortcut;
}

QString replacementSymbol(bool secret)
{
    return secret ? QStringLiteral("lock.fill") : QStringLiteral("arrow.right");
}

QString copyCountText(const ShortcutSuggestion &suggestion, const QLocale &locale)
{
    return locale.toString(suggestion.copyCount)
        + (suggestion.copyCount == 1 ? QStringLiteral(" copy") : QStringLiteral(" copies"));
}

QString countsTooltip(const ShortcutSuggestion &suggestion, const QLocale &locale)
{
    return copyCountText(suggestion, locale) + QStringLiteral(", ") + locale.toString(suggestion.pasteCount)
        + (suggestion.pasteCount == 1 ? QStringLiteral(" paste") : QStringLiteral(" pastes"));
}

QString addHelp(const ShortcutSuggestion &suggestion)
{
    return suggestion.kind == ShortcutSuggestion::Kind::Word ? QStringLiteral("Add word to dictionary")
                                                             : QStringLiteral("Add shortcut");
}

bool replacementEditable(const ShortcutSuggestion &suggestion)
{
    return !suggestion.isSecret;
}

QString shownReplacement(const ShortcutSuggestion &suggestion)
{
    return suggestion.isSecret ? ClipboardSecrets::masked(suggestion.replacementText) : suggestion.replacementText;
}

} // namespace dictionaryrow
