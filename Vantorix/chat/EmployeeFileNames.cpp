#include "chat/EmployeeFileNames.h"

#include <QByteArray>

namespace employeefiles {

namespace {

bool keptInFileName(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || c == '.';
}

} // namespace

QString fileStem(const QString &employeeId)
{
    const QByteArray utf8 = employeeId.toUtf8();
    const bool onlyDots = employeeId == QLatin1String(".") || employeeId == QLatin1String("..");
    QString stem;
    for (const char c : utf8) {
        if (keptInFileName(c) && !onlyDots)
            stem += QLatin1Char(c);
        else
            stem += QStringLiteral("%%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0')).toUpper();
    }
    return stem;
}

QString employeeIdFromStem(const QString &stem)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(stem.toUtf8()));
}

} // namespace employeefiles
