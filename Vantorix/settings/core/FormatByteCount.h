#pragma once
// A byte count as a short text: "512 B", "531.2 KB", "5.7 MB", "143 MB".

#include <QString>
#include <QtGlobal>

inline QString formatByteCount(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    double value = double(bytes) / 1024.0;
    QString unit = QStringLiteral("KB");
    if (value >= 1024.0) {
        value /= 1024.0;
        unit = QStringLiteral("MB");
    }
    if (value < 100.0)
        return QString::number(value, 'f', 1) + QLatin1Char(' ') + unit;
    return QString::number(qRound64(value)) + QLatin1Char(' ') + unit;
}
