#pragma once
// Small pieces the route families share.

#include "devservice/RestCall.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <algorithm>

namespace devservice::routes {

// Field names several route families use.
inline const QString kId = QStringLiteral("id");
inline const QString kPosition = QStringLiteral("position");

// Words a free account may dictate: the usage route reports it and the
// transcription routes hold a free account to it.
inline constexpr qint64 kFreeWordLimit = 2000;

// {"success": true, key: value} with the given status.
inline Reply ok(const QString &key, const QJsonValue &value, int status = 200)
{
    return Reply::json(QJsonObject{{QStringLiteral("success"), true}, {key, value}}, status);
}

// 400 with the given reason; by default the body was no JSON object.
inline Reply badBody(const QString &why = QStringLiteral("Request body must be a JSON object"))
{
    return Reply::error(400, why);
}

// The record whose "id" is id, or null.
inline QJsonObject *findById(QList<QJsonObject> &records, const QString &id)
{
    for (QJsonObject &r : records)
        if (r.value(kId).toString() == id)
            return &r;
    return nullptr;
}

// The records whose parentKey is parentId, in "position" order (stable for ties).
inline QList<QJsonObject *> childrenOf(QList<QJsonObject> &records, const QString &parentKey, const QString &parentId)
{
    QList<QJsonObject *> out;
    for (QJsonObject &r : records)
        if (r.value(parentKey).toString() == parentId)
            out << &r;
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject *a, const QJsonObject *b) {
        return a->value(kPosition).toInteger() < b->value(kPosition).toInteger();
    });
    return out;
}

} // namespace devservice::routes
