#include "foundation/StrictJson.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

namespace json {

DecodingError::DecodingError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

namespace {
QString where(const QString &path)
{
    return path.isEmpty() ? QStringLiteral("<root>") : path;
}

[[noreturn]] void mismatch(const QString &path, const char *expected)
{
    throw DecodingError(QStringLiteral("Expected %1 at %2").arg(QLatin1String(expected), where(path)));
}
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject parseObject(const QByteArray &body)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError)
        throw DecodingError(QStringLiteral("The data is not valid JSON: %1").arg(err.errorString()));
    if (!doc.isObject())
        throw DecodingError(QStringLiteral("Expected an object at <root>"));
    return doc.object();
}

QJsonArray parseArray(const QByteArray &body)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError)
        throw DecodingError(QStringLiteral("The data is not valid JSON: %1").arg(err.errorString()));
    if (!doc.isArray())
        throw DecodingError(QStringLiteral("Expected an array at <root>"));
    return doc.array();
}

QString toString(const QJsonValue &v, const QString &path)
{
    if (!v.isString())
        mismatch(path, "a string");
    return v.toString();
}

bool toBool(const QJsonValue &v, const QString &path)
{
    if (!v.isBool())
        mismatch(path, "a Boolean");
    return v.toBool();
}

qint64 toInt(const QJsonValue &v, const QString &path)
{
    if (!v.isDouble())
        mismatch(path, "an integer");
    const double d = v.toDouble();
    if (std::trunc(d) != d || std::fabs(d) > 9007199254740992.0)
        mismatch(path, "an integer");
    return qint64(d);
}

double toDouble(const QJsonValue &v, const QString &path)
{
    if (!v.isDouble())
        mismatch(path, "a number");
    return v.toDouble();
}

QJsonObject toObject(const QJsonValue &v, const QString &path)
{
    if (!v.isObject())
        mismatch(path, "an object");
    return v.toObject();
}

QJsonArray toArray(const QJsonValue &v, const QString &path)
{
    if (!v.isArray())
        mismatch(path, "an array");
    return v.toArray();
}

std::optional<QJsonObject> tryParseObject(const QByteArray &body)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

std::optional<QString> stringMember(const std::optional<QJsonObject> &object, const QString &key)
{
    if (!object)
        return std::nullopt;
    const QJsonValue v = object->value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

Reader::Reader(QJsonObject object, QString path) : m_object(std::move(object)), m_path(std::move(path)) {}

QString Reader::childPath(const QString &key) const
{
    return m_path.isEmpty() ? key : m_path + "." + key;
}

bool Reader::has(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    return !v.isUndefined() && !v.isNull();
}

QJsonValue Reader::required(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    if (v.isUndefined())
        throw DecodingError(QStringLiteral("Missing key \"%1\"").arg(childPath(key)));
    if (v.isNull())
        throw DecodingError(QStringLiteral("Unexpected null at \"%1\"").arg(childPath(key)));
    return v;
}

QString Reader::string(const QString &key) const
{
    return toString(required(key), childPath(key));
}
bool Reader::boolean(const QString &key) const
{
    return toBool(required(key), childPath(key));
}
qint64 Reader::integer(const QString &key) const
{
    return toInt(required(key), childPath(key));
}
double Reader::number(const QString &key) const
{
    return toDouble(required(key), childPath(key));
}
QJsonObject Reader::objectValue(const QString &key) const
{
    return toObject(required(key), childPath(key));
}
QJsonArray Reader::array(const QString &key) const
{
    return toArray(required(key), childPath(key));
}

std::optional<QString> Reader::optString(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return toString(m_object.value(key), childPath(key));
}
std::optional<bool> Reader::optBoolean(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return toBool(m_object.value(key), childPath(key));
}
std::optional<qint64> Reader::optInteger(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return toInt(m_object.value(key), childPath(key));
}
std::optional<double> Reader::optNumber(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return toDouble(m_object.value(key), childPath(key));
}
std::optional<QJsonObject> Reader::optObject(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return toObject(m_object.value(key), childPath(key));
}
std::optional<QJsonArray> Reader::optArray(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return toArray(m_object.value(key), childPath(key));
}

QStringList Reader::stringList(const QString &key) const
{
    const QJsonArray a = array(key);
    QStringList out;
    for (qsizetype i = 0; i < a.size(); ++i)
        out << toString(a.at(i), childPath(key) + "[" + QString::number(i) + "]");
    return out;
}

std::optional<QStringList> Reader::optStringList(const QString &key) const
{
    if (!has(key))
        return std::nullopt;
    return stringList(key);
}

} // namespace json
