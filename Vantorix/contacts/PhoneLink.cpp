#include "contacts/PhoneLink.h"

#include "contacts/ContactRecords.h"

namespace phonelink {

std::optional<QUrl> telUrl(const QString &number)
{
    const QString digits = contactrecords::digitsOf(number);
    if (digits.isEmpty())
        return std::nullopt;
    const bool international = number.trimmed().startsWith(QLatin1Char('+'));
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    url.setPath(international ? QLatin1Char('+') + digits : digits);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString forLog(const QString &number)
{
    const QString digits = contactrecords::digitsOf(number);
    if (digits.isEmpty())
        return QStringLiteral("no number");
    return QStringLiteral("number ending %1").arg(digits.right(2));
}

} // namespace phonelink
