#include "foundation/FunctionCall.h"

#include "foundation/StrictJson.h"

#include <QJsonValue>

namespace {

// The argument's value as the map keeps it, or an invalid QVariant to leave it out.
QVariant argumentValue(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        // The parser keeps a number written without fraction or exponent as an integer.
        const QVariant raw = v.toVariant();
        if (raw.typeId() == QMetaType::LongLong)
            return raw;
        return v.toDouble();
    }
    if (v.isBool())
        return v.toBool();
    return {};
}

} // namespace

FunctionCall FunctionCall::fromJson(const QJsonObject &object)
{
    const json::Reader r(object);
    FunctionCall call;
    call.name = r.string("name");
    call.result = r.optString("result");
    call.status = r.string("status");
    const QJsonObject args = r.objectValue("arguments");
    for (auto it = args.begin(); it != args.end(); ++it) {
        const QVariant value = argumentValue(it.value());
        if (value.isValid())
            call.arguments.insert(it.key(), value);
    }
    return call;
}

QJsonObject FunctionCall::toJson() const
{
    QJsonObject args;
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        const QVariant &v = it.value();
        switch (v.typeId()) {
        case QMetaType::QString:
            args.insert(it.key(), v.toString());
            break;
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            args.insert(it.key(), v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            args.insert(it.key(), v.toDouble());
            break;
        case QMetaType::Bool:
            args.insert(it.key(), v.toBool());
            break;
        default:
            break; // null, lists, maps and other kinds are left out
        }
    }
    QJsonObject out{{"name", name}, {"status", status}, {"arguments", args}};
    if (result)
        out.insert("result", *result);
    return out;
}

QString FunctionCall::displayName() const
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("get_current_weather"), QStringLiteral("\U0001F324\uFE0F Weather")},
        {QStringLiteral("search_web"), QStringLiteral("\U0001F50D Web Search")},
        {QStringLiteral("get_current_time"), QStringLiteral("\U0001F550 Time")},
        {QStringLiteral("calculate"), QStringLiteral("\U0001F9EE Calculate")},
        {QStringLiteral("call_phone_number"), QStringLiteral("\U0001F4DE Call")},
    };
    const auto it = labels.constFind(name);
    if (it != labels.constEnd())
        return *it;
    return QStringLiteral("\u2699\uFE0F ") + name;
}
