#pragma once
// Strict decoding of JSON answers and stored records.
//
// Required keys must be present, not null, and of the expected type; optional
// keys may be absent or null but, when present, must have the expected type.
// Keys that a record does not list are ignored. Any failure throws
// json::DecodingError naming the path of the offending key.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <stdexcept>

namespace json {

class DecodingError : public std::runtime_error {
public:
    explicit DecodingError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The top-level object of a document; throws when it is not valid JSON or not an object.
QJsonObject parseObject(const QByteArray &body);
QJsonArray parseArray(const QByteArray &body);

// The object as one line of JSON, as request bodies are sent.
QByteArray compact(const QJsonObject &object);

// Single-value conversions with the same strictness (path is used in errors).
QString toString(const QJsonValue &v, const QString &path);
bool toBool(const QJsonValue &v, const QString &path);
qint64 toInt(const QJsonValue &v, const QString &path); // integral numbers only
double toDouble(const QJsonValue &v, const QString &path);
QJsonObject toObject(const QJsonValue &v, const QString &path);
QJsonArray toArray(const QJsonValue &v, const QString &path);

class Reader {
public:
    explicit Reader(QJsonObject object, QString path = {});

    const QJsonObject &object() const { return m_object; }
    bool has(const QString &key) const; // present and not null

    QString string(const QString &key) const;
    std::optional<QString> optString(const QString &key) const;
    bool boolean(const QString &key) const;
    std::optional<bool> optBoolean(const QString &key) const;
    qint64 integer(const QString &key) const;
    std::optional<qint64> optInteger(const QString &key) const;
    double number(const QString &key) const;
    std::optional<double> optNumber(const QString &key) const;
    QJsonObject objectValue(const QString &key) const;
    std::optional<QJsonObject> optObject(const QString &key) const;
    QJsonArray array(const QString &key) const;
    std::optional<QJsonArray> optArray(const QString &key) const;
    QStringList stringList(const QString &key) const;
    std::optional<QStringList> optStringList(const QString &key) const;

    // A nested record: T::fromJson(const QJsonObject &) (which may throw).
    template<class T>
    T record(const QString &key) const
    {
        return T::fromJson(objectValue(key));
    }
    template<class T>
    std::optional<T> optRecord(const QString &key) const
    {
        auto o = optObject(key);
        if (!o)
            return std::nullopt;
        return T::fromJson(*o);
    }
    // An array of records; with a limit, only the first limit records are
    // read (none: all), and the rest is never decoded.
    template<class T>
    QList<T> records(const QString &key, qsizetype limit = -1) const
    {
        return decodeList<T>(array(key), childPath(key), limit);
    }
    template<class T>
    std::optional<QList<T>> optRecords(const QString &key, qsizetype limit = -1) const
    {
        auto a = optArray(key);
        if (!a)
            return std::nullopt;
        return decodeList<T>(*a, childPath(key), limit);
    }

    template<class T>
    static QList<T> decodeList(const QJsonArray &array, const QString &path, qsizetype limit = -1)
    {
        const qsizetype count = limit < 0 ? array.size() : std::min(limit, array.size());
        QList<T> out;
        out.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            out.append(T::fromJson(toObject(array.at(i), path + "[" + QString::number(i) + "]")));
        return out;
    }

    // An array of records from another party, where one record that does not
    // decode must not hide the others: each such record is left out and its
    // error added to skipped; at most limit records are kept (none: all), and
    // the reading stops once limit records were left out too. The key itself
    // must still be an array.
    template<class T>
    QList<T> recordsSkipping(const QString &key, QStringList &skipped, qsizetype limit = -1) const
    {
        const QJsonArray list = array(key);
        const QString path = childPath(key);
        QList<T> out;
        out.reserve(limit < 0 ? list.size() : std::min(limit, list.size()));
        for (qsizetype i = 0; i < list.size() && (limit < 0 || (out.size() < limit && skipped.size() < limit)); ++i) {
            try {
                out.append(T::fromJson(toObject(list.at(i), path + "[" + QString::number(i) + "]")));
            } catch (const DecodingError &e) {
                skipped << path + "[" + QString::number(i) + "]: " + e.message();
            }
        }
        return out;
    }

    QString childPath(const QString &key) const;

private:
    QJsonValue required(const QString &key) const;

    QJsonObject m_object;
    QString m_path;
};

// Encoding's counterpart of the optional reads: the key only when there is a value.
// The top-level object of a body, or nothing when it is not a JSON object
// (for reading error details out of answers that need not be JSON).
std::optional<QJsonObject> tryParseObject(const QByteArray &body);
// A string member of such an object, or nothing when absent or not a string.
std::optional<QString> stringMember(const std::optional<QJsonObject> &object, const QString &key);

template<class T>
void putOptional(QJsonObject &o, const QString &key, const std::optional<T> &value)
{
    if (value)
        o.insert(key, *value);
}

} // namespace json
