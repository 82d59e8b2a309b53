#include "foundation/Color.h"

std::optional<QColor> colorFromHex(const QString &hex)
{
    QString s = hex.trimmed();
    if (s.startsWith(QLatin1Char('#')))
        s.remove(0, 1);
    if (s.size() != 6)
        return std::nullopt;
    for (const QChar ch : s) {
        const bool hexDigit = (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            || (ch >= QLatin1Char('a') && ch <= QLatin1Char('f')) || (ch >= QLatin1Char('A') && ch <= QLatin1Char('F'));
        if (!hexDigit)
            return std::nullopt;
    }
    const uint rgb = s.toUInt(nullptr, 16);
    return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}
