#pragma once
// A function that the service ran while answering a chat, or that the
// application starts itself (a contact call). Identified by id; no equality.

#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <optional>

struct FunctionCall {
    QUuid id = QUuid::createUuid();
    QString name;
    // Read from JSON: QString, qint64, double or bool values. Features may put
    // any JSON-like value here; only those four kinds are written back.
    QVariantMap arguments;
    std::optional<QString> result;
    QString status;

    // "name", "arguments" (an object) and "status" required, "result" optional.
    // Argument members that are not a string, number or boolean are dropped.
    static FunctionCall fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    // The label the toasts and the contact-call action show.
    QString displayName() const;
};
