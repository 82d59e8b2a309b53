#include "localmodels/KokoroDaemon.h"

namespace {
LocalDaemon::Launch kokoroLaunch(const QString &python, const QString &script, const QString &model,
                                 const QString &voices)
{
    LocalDaemon::Launch l;
    l.python = python;
    l.script = script;
    l.arguments = {model, voices};
    l.environment.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    l.readyTimeoutMs = 40000;
    return l;
}
} // namespace

KokoroDaemon::KokoroDaemon(const QString &python, const QString &script, const QString &model, const QString &voices,
                           Scheduler &scheduler, ProcessFactory processes, QObject *parent)
    : LocalDaemon(kokoroLaunch(python, script, model, voices), scheduler, std::move(processes), parent)
{}

QCoro::Task<std::optional<QString>> KokoroDaemon::synth(QString text, QString voice, QString outPath)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    QJsonObject fields;
    fields.insert(QStringLiteral("text"), trimmed);
    fields.insert(QStringLiteral("voice"), voice);
    fields.insert(QStringLiteral("out"), outPath);
    const std::optional<QJsonObject> reply = co_await request(std::move(fields));
    co_return fileOfReply(reply);
}

std::optional<QString> KokoroDaemon::fileOfReply(const std::optional<QJsonObject> &reply)
{
    if (!reply || reply->value(QStringLiteral("ok")) != QJsonValue(true))
        return std::nullopt;
    const QJsonValue out = reply->value(QStringLiteral("out"));
    if (!out.isString())
        return std::nullopt;
    return out.toString();
}
