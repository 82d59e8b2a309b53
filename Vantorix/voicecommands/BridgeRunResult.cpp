#include "voicecommands/BridgeRunResult.h"

#include <QJsonArray>

#include <algorithm>
#include <limits>

namespace {
std::optional<QString> optionalString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}
} // namespace

BridgeRunResult BridgeRunResult::fromJson(const QJsonObject &object)
{
    BridgeRunResult r;
    r.status = optionalString(object, QStringLiteral("status")).value_or(QStringLiteral("unknown"));
    r.error = optionalString(object, QStringLiteral("error"));
    const QJsonValue elapsed = object.value(QStringLiteral("elapsed_ms"));
    if (elapsed.isDouble() && elapsed.toDouble() == double(qint64(elapsed.toDouble())))
        r.elapsedMs = int(std::clamp<qint64>(qint64(elapsed.toDouble()), 0, std::numeric_limits<int>::max()));
    r.url = optionalString(object, QStringLiteral("url"));
    r.title = optionalString(object, QStringLiteral("title"));
    const QJsonValue steps = object.value(QStringLiteral("steps"));
    if (steps.isArray()) {
        QStringList actions;
        bool allObjects = true;
        for (const QJsonValue &step : steps.toArray()) {
            if (!step.isObject()) {
                allObjects = false;
                break;
            }
            const QJsonValue action = step.toObject().value(QStringLiteral("action"));
            if (action.isString())
                actions << action.toString();
        }
        if (allObjects)
            r.steps = actions;
    }
    return r;
}

QString BridgeRunResult::summary() const
{
    const QString separator = QStringLiteral(" \u00B7 ");
    QString detail;
    if (title && !title->isEmpty())
        detail = *title;
    else if (url)
        detail = *url;
    if (error && !error->isEmpty())
        return *error;
    if (status == QStringLiteral("done") && !steps.isEmpty())
        return QStringLiteral("Done in %1 step%2")
                   .arg(steps.size())
                   .arg(steps.size() == 1 ? QString() : QStringLiteral("s"))
            + separator + detail;
    if (status == QStringLiteral("done"))
        return QStringLiteral("Already there: ") + detail;
    if (status == QStringLiteral("blocked"))
        return QStringLiteral("Couldn't finish (blocked)") + separator + detail;
    return status + separator + detail;
}
