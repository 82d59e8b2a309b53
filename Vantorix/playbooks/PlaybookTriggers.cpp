#include "playbooks/PlaybookTriggers.h"

namespace playbooktriggers {

QStringList split(const QString &text)
{
    QStringList phrases;
    for (const QString &piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            phrases.append(trimmed);
    }
    return phrases;
}

QString join(const QStringList &phrases)
{
    return phrases.join(QStringLiteral(", "));
}

} // namespace playbooktriggers
