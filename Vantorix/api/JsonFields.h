#pragma once
// Small helpers for writing records: an absent optional value is left out,
// never written as null.

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "foundation/StrictJson.h"

namespace jsonfields {

template<class T>
void putOpt(QJsonObject &o, const QString &key, const std::optional<T> &v)
{
    json::putOptional(o, key, v);
}
inline void putOpt(QJsonObject &o, const QString &key, const std::optional<QStringList> &v)
{
    if (v)
        o.insert(key, QJsonArray::fromStringList(*v));
}

template<class T>
QJsonArray toArray(const QList<T> &items)
{
    QJsonArray a;
    for (const T &item : items)
        a.append(item.toJson());
    return a;
}
template<class T>
void putOptRecords(QJsonObject &o, const QString &key, const std::optional<QList<T>> &v)
{
    if (v)
        o.insert(key, toArray(*v));
}
template<class T>
void putOptRecord(QJsonObject &o, const QString &key, const std::optional<T> &v)
{
    if (v)
        o.insert(key, v->toJson());
}

// Hash of an optional value; an absent value hashes apart from any present one.
template<class T>
size_t optHash(const std::optional<T> &v)
{
    return v ? qHash(*v, size_t(0x9e3779b9)) : size_t(0);
}

} // namespace jsonfields
