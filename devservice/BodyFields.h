#pragma once
// Checks of request bodies: each call tests one key and keeps the first problem
// as the error text the route answers with (400).

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace devservice {

class BodyFields {
public:
    explicit BodyFields(const QJsonObject &object) : m_object(object) {}

    bool has(const QString &key) const; // present and not null
    std::optional<QString> string(const QString &key, bool required);
    std::optional<bool> boolean(const QString &key, bool required);
    std::optional<qint64> integer(const QString &key, bool required);
    std::optional<QJsonArray> stringArray(const QString &key, bool required);
    std::optional<QJsonObject> stringMap(const QString &key, bool required);

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    bool absent(const QString &key, bool required);
    void fail(const QString &text);

    QJsonObject m_object;
    QString m_error;
};

// A JSON number that is a whole value within 53 bits.
std::optional<qint64> wholeNumber(const QJsonValue &value);

} // namespace devservice
