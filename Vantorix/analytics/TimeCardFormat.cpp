#include "analytics/TimeCardFormat.h"

#include <QStringList>

namespace timecard {

QString formatTimeDuration(qint64 seconds)
{
    if (seconds < 1)
        return QStringLiteral("0m");
    if (seconds < 60)
        return QStringLiteral("<1m");
    if (seconds < 3600)
        return QStringLiteral("%1m").arg(seconds / 60);
    return QStringLiteral("%1h %2m").arg(seconds / 3600).arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'));
}

QString categoryTitle(const QString &key)
{
    static const QList<std::pair<QString, QString>> kTitles{
        {QStringLiteral("focus"), QStringLiteral("Focus")},
        {QStringLiteral("communication"), QStringLiteral("Communication")},
        {QStringLiteral("meetings"), QStringLiteral("Meetings")},
        {QStringLiteral("admin"), QStringLiteral("Admin")},
        {QStringLiteral("learning"), QStringLiteral("Learning")},
        {QStringLiteral("break"), QStringLiteral("Break")},
        {QStringLiteral("distraction"), QStringLiteral("Distraction")}};
    for (const auto &[k, title] : kTitles)
        if (k == key)
            return title;
    QString title = key;
    bool wordStart = true;
    for (QChar &c : title) {
        if (c.isSpace()) {
            wordStart = true;
            continue;
        }
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
    return title;
}

std::optional<QColor> categoryColor(const std::optional<QString> &key)
{
    if (!key)
        return std::nullopt;
    struct Entry {
        const char *key;
        double r, g, b;
    };
    static const Entry kColors[] = {{"focus", 0.27, 0.55, 0.95},     {"communication", 0.2, 0.7, 0.62},
                                    {"meetings", 0.58, 0.42, 0.9},   {"admin", 0.55, 0.58, 0.64},
                                    {"learning", 0.93, 0.66, 0.2},   {"break", 0.62, 0.75, 0.4},
                                    {"distraction", 0.9, 0.36, 0.36}};
    for (const Entry &e : kColors)
        if (*key == QLatin1String(e.key))
            return QColor::fromRgbF(float(e.r), float(e.g), float(e.b));
    return std::nullopt;
}

} // namespace timecard
