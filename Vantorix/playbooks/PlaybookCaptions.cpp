#include "playbooks/PlaybookCaptions.h"

#include <QRegularExpression>

namespace playbookcaptions {

std::optional<QDateTime> parseDate(const QString &text)
{
    // Full date, full time and a zone are required; Qt's reader alone also
    // takes a date or a time without a zone.
    static const QRegularExpression internetDateTime(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"));
    if (!internetDateTime.match(text).hasMatch())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

namespace {

// Whether the locale writes the day before the month.
bool dayBeforeMonth(const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype day = format.indexOf(QLatin1Char('d'));
    const qsizetype month = format.indexOf(QLatin1Char('M'));
    return day >= 0 && month >= 0 && day < month;
}

} // namespace

std::optional<QString> activityCaption(const VantorixPlaybook &playbook, const QDateTime &now, const QTimeZone &zone,
                                       const QLocale &locale)
{
    const std::optional<QDateTime> updated = parseDate(playbook.updated_at);
    if (!updated)
        return std::nullopt;
    QString verb = QStringLiteral("Edited");
    if (const std::optional<QDateTime> created = parseDate(playbook.created_at);
        created && std::abs(created->msecsTo(*updated)) < 1000)
        verb = QStringLiteral("Created");
    const QDate updateDay = updated->toTimeZone(zone).date();
    const QDate today = now.toTimeZone(zone).date();
    const qint64 days = updateDay.daysTo(today);
    if (days <= 0)
        return verb + QStringLiteral(" today");
    if (days == 1)
        return verb + QStringLiteral(" yesterday");
    if (days <= 6)
        return verb + QLatin1Char(' ') + locale.dayName(updateDay.dayOfWeek(), QLocale::ShortFormat);
    const bool dayFirst = dayBeforeMonth(locale);
    QString format = dayFirst ? QStringLiteral("d MMM") : QStringLiteral("MMM d");
    if (updateDay.year() != today.year())
        format = dayFirst ? QStringLiteral("d MMM yyyy") : QStringLiteral("MMM d, yyyy");
    return verb + QLatin1Char(' ') + locale.toString(updateDay, format);
}

QString examplesSummary(qint64 count, const QLocale &locale)
{
    if (count == 0)
        return QStringLiteral("No examples yet");
    return locale.toString(count) + (count == 1 ? QStringLiteral(" example") : QStringLiteral(" examples"));
}

QString rowCountText(const VantorixPlaybook &playbook, const QLocale &locale)
{
    if (playbook.example_count)
        return examplesSummary(*playbook.example_count, locale);
    if (playbook.examples)
        return examplesSummary(playbook.examples->size(), locale);
    return {};
}

QString openedSubtitle(qint64 exampleCount, const std::optional<QString> &caption, const QLocale &locale)
{
    QString subtitle = examplesSummary(exampleCount, locale);
    if (caption)
        subtitle += QStringLiteral(" \u00B7 ") + *caption;
    return subtitle;
}

QString triggerTooltip(const VantorixPlaybook &playbook)
{
    if (!playbook.trigger_phrases || playbook.trigger_phrases->isEmpty())
        return {};
    return QStringLiteral("Trigger phrases: ") + playbook.trigger_phrases->join(QStringLiteral(", "));
}

std::optional<QString> descriptionLine(const VantorixPlaybook &playbook)
{
    if (!playbook.description)
        return std::nullopt;
    const QString trimmed = playbook.description->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace playbookcaptions
