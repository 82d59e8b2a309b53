#pragma once
// Optional values as test data columns and signal arguments. Declared here once:
// a type may be declared only once in a test executable.

#include <QColor>
#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(std::optional<QColor>)
Q_DECLARE_METATYPE(std::optional<qint64>)
