#include "shortcuts/ShortcutTitles.h"

namespace shortcuttitles {

QString quotedPhrase(const QString &phrase, const QString &matchMode)
{
    if (matchMode == QLatin1String("exact"))
        return QStringLiteral("\u201C") + phrase + QStringLiteral("\u201D");
    if (matchMode == QLatin1String("contains"))
        return QStringLiteral("\u201C\u2026 ") + phrase + QStringLiteral(" \u2026\u201D");
    return QStringLiteral("\u201C") + phrase + QStringLiteral(" \u2026\u201D");
}

std::optional<QString> displayHost(const QString &address)
{
    QString text = address.trimmed();
    if (const qsizetype scheme = text.indexOf(QStringLiteral("://")); scheme >= 0)
        text = text.mid(scheme + 3);
    qsizetype end = text.size();
    for (const QChar stop : {QChar('/'), QChar('?'), QChar('#')})
        if (const qsizetype at = text.indexOf(stop); at >= 0 && at < end)
            end = at;
    text = text.left(end);
    if (text.toLower().startsWith(QStringLiteral("www.")))
        text = text.mid(4);
    if (text.isEmpty() || text.contains(QLatin1Char('{')))
        return std::nullopt;
    return text;
}

QString lowercasingLeadingLetter(const QString &summary)
{
    const QStringList words = summary.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return summary;
    const QString first = words.first();
    for (qsizetype i = 1; i < first.size(); ++i)
        if (first.at(i).isUpper())
            return summary;
    return summary.left(1).toLower() + summary.mid(1);
}

QString actionDisplayName(const QString &actionType, const QList<ActionCatalogEntry> &catalog)
{
    for (const ActionCatalogEntry &entry : catalog)
        if (entry.id == actionType)
            return entry.name;
    QString words = actionType;
    words.replace(QLatin1Char('_'), QLatin1Char(' '));
    return words.left(1).toUpper() + words.mid(1);
}

QString stepSummary(const QString &actionType, const StringMap &config, const QList<ActionCatalogEntry> &catalog)
{
    if (actionType == QLatin1String("open_app")) {
        const QString name = config.value(QStringLiteral("app_name")).trimmed();
        return name.isEmpty() ? actionDisplayName(actionType, catalog) : QStringLiteral("Open ") + name;
    }
    if (actionType == QLatin1String("open_web_page")) {
        const std::optional<QString> host = displayHost(config.value(QStringLiteral("url")));
        return host ? QStringLiteral("Open ") + *host : actionDisplayName(actionType, catalog);
    }
    return actionDisplayName(actionType, catalog);
}

QString stepsSummary(const VoiceCommand &command, const QList<ActionCatalogEntry> &catalog)
{
    QStringList parts;
    for (const VoiceCommandAction &step : command.actions()) {
        const QString summary = stepSummary(step.actionType, step.actionConfig, catalog);
        parts << (parts.isEmpty() ? summary : lowercasingLeadingLetter(summary));
    }
    return parts.join(QStringLiteral(", then "));
}

ShortcutTitle styledTitle(const QStringList &quotedPhrases, const QString &summary, bool dimmed)
{
    ShortcutTitle title;
    for (qsizetype i = 0; i < quotedPhrases.size(); ++i) {
        if (i > 0)
            title.runs << ShortcutTitle::Run{QStringLiteral(" or "), 13, false, true};
        title.runs << ShortcutTitle::Run{quotedPhrases.at(i), 13.5, true, dimmed};
    }
    title.runs << ShortcutTitle::Run{QStringLiteral(" \u2192 ") + summary, 13, false, true};
    return title;
}

ShortcutTitle commandTitle(const VoiceCommand &command, const QList<ActionCatalogEntry> &catalog)
{
    QStringList phrases = command.triggerPhrases();
    if (phrases.isEmpty())
        phrases << command.triggerPhrase;
    QStringList quoted;
    for (const QString &phrase : phrases)
        quoted << quotedPhrase(phrase, command.matchMode);
    return styledTitle(quoted, stepsSummary(command, catalog), !command.isEnabled);
}

ShortcutTitle agentTitle(const QString &effectivePhrase, bool speaksResponses)
{
    return styledTitle({quotedPhrase(effectivePhrase, QStringLiteral("starts_with"))},
                       speaksResponses ? QStringLiteral("An AI agent answers out loud")
                                       : QStringLiteral("An AI agent answers on screen"),
                       false);
}

} // namespace shortcuttitles
