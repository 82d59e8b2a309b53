#include "clipboard/ClipboardRowText.h"

#include "platform/KeyNames.h"

#include <algorithm>

namespace clipboardrowtext {

Badge badge(int position)
{
    Badge b;
    if (position >= 1 && position <= 10) {
        b.quickPaste = true;
        b.modifier = keynames::control();
        b.digit = QString::number(position % 10);
    } else {
        b.digit = QString::number(position);
    }
    return b;
}

QString label(const ClipboardItem &item)
{
    const QString shown = item.displayText();
    switch (item.contentType) {
    case ClipboardContentType::Image:
        return QStringLiteral("Image");
    case ClipboardContentType::FileURL: {
        // The display text is the folder character, a space and the name.
        const qsizetype space = shown.indexOf(QLatin1Char(' '));
        return space < 0 ? shown : shown.mid(space + 1);
    }
    case ClipboardContentType::Text:
    case ClipboardContentType::RichText:
        break;
    }
    return shown;
}

QString relativeAge(const QDateTime &when, const QDateTime &now)
{
    const qint64 seconds = std::max<qint64>(0, when.secsTo(now));
    const auto ago = [](qint64 n, const char *unit) {
        return QStringLiteral("%1 %2 ago").arg(n).arg(QLatin1String(unit));
    };
    if (seconds < 1)
        return QStringLiteral("now");
    if (seconds < 60)
        return ago(seconds, "sec.");
    if (seconds < 3600)
        return ago(seconds / 60, "min.");
    if (seconds < 86400)
        return ago(seconds / 3600, "hr.");
    const qint64 days = seconds / 86400;
    if (days < 7)
        return ago(days, days == 1 ? "day" : "days");
    if (days < 30)
        return ago(days / 7, "wk.");
    if (days < 365)
        return ago(days / 30, "mo.");
    return ago(days / 365, "yr.");
}

QString infoLine(const ClipboardItem &item, const QDateTime &now)
{
    const QString age = relativeAge(item.timestamp, now);
    const QString source = item.sourceApplication.value_or(QString()).trimmed();
    return source.isEmpty() ? age : source + QStringLiteral("  ") + age;
}

} // namespace clipboardrowtext
