#include "devservice/BodyFields.h"

#include <cmath>

namespace devservice {

std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9007199254740992.0)
        return std::nullopt;
    return static_cast<qint64>(d);
}

bool BodyFields::has(const QString &key) const
{
    const QJsonValue v = m_object.value(key);
    return !v.isUndefined() && !v.isNull();
}

void BodyFields::fail(const QString &text)
{
    if (m_error.isEmpty())
        m_error = text;
}

bool BodyFields::absent(const QString &key, bool required)
{
    if (has(key))
        return false;
    if (required)
        fail(QStringLiteral("\"%1\" is required").arg(key));
    return true;
}

std::optional<QString> BodyFields::string(const QString &key, bool required)
{
    if (absent(key, required))
        return std::nullopt;
    const QJsonValue v = m_object.value(key);
    if (!v.isString()) {
        fail(QStringLiteral("\"%1\" must be a string").arg(key));
        return std::nullopt;
    }
    return v.toString();
}

std::optional<bool> BodyFields::boolean(const QString &key, bool required)
{
    if (absent(key, required))
        return std::nullopt;
    const QJsonValue v = m_object.value(key);
    if (!v.isBool()) {
        fail(QStringLiteral("\"%1\" must be true or false").arg(key));
        return std::nullopt;
    }
    return v.toBool();
}

std::optional<qint64> BodyFields::integer(const QString &key, bool required)
{
    if (absent(key, required))
        return std::nullopt;
    const auto n = wholeNumber(m_object.value(key));
    if (!n)
        fail(QStringLiteral("\"%1\" must be an integer").arg(key));
    return n;
}

std::optional<QJsonArray> BodyFields::stringArray(const QString &key, bool required)
{
    if (absent(key, required))
        return std::nullopt;
    const QJsonValue v = m_object.value(key);
    bool good = v.isArray();
    for (const QJsonValue &e : v.toArray())
        good = good && e.isString();
    if (!good) {
        fail(QStringLiteral("\"%1\" must be an array of strings").arg(key));
        return std::nullopt;
    }
    return v.toArray();
}

std::optional<QJsonObject> BodyFields::stringMap(const QString &key, bool required)
{
    if (absent(key, required))
        return std::nullopt;
    const QJsonValue v = m_object.value(key);
    bool good = v.isObject();
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        good = good && it.value().isString();
    if (!good) {
        fail(QStringLiteral("\"%1\" must be an object of strings").arg(key));
        return std::nullopt;
    }
    return o;
}

} // namespace devservice
