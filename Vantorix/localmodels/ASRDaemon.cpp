#include "localmodels/ASRDaemon.h"

namespace {
LocalDaemon::Launch asrLaunch(const QString &python, const QString &script, const QString &backend,
                              const QString &model)
{
    LocalDaemon::Launch l;
    l.python = python;
    l.script = script;
    l.arguments = {backend, model};
    l.environment.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    l.environment.insert(QStringLiteral("HF_HUB_OFFLINE"), QStringLiteral("1"));
    l.environment.insert(QStringLiteral("HF_HUB_DISABLE_TELEMETRY"), QStringLiteral("1"));
    l.environment.insert(QStringLiteral("TOKENIZERS_PARALLELISM"), QStringLiteral("false"));
    l.readyTimeoutMs = 45000;
    return l;
}
} // namespace

ASRDaemon::ASRDaemon(const QString &python, const QString &script, const QString &backend, const QString &model,
                     Scheduler &scheduler, ProcessFactory processes, QObject *parent)
    : LocalDaemon(asrLaunch(python, script, backend, model), scheduler, std::move(processes), parent)
{}

QCoro::Task<std::optional<QString>> ASRDaemon::transcribe(QString audioPath, qint64 timeoutMs)
{
    QJsonObject fields;
    fields.insert(QStringLiteral("audio"), audioPath);
    const std::optional<QJsonObject> reply = co_await request(std::move(fields), timeoutMs);
    co_return textOfReply(reply);
}

std::optional<QString> ASRDaemon::textOfReply(const std::optional<QJsonObject> &reply)
{
    if (!reply || reply->value(QStringLiteral("ok")) != QJsonValue(true))
        return std::nullopt;
    return reply->value(QStringLiteral("text")).toString();
}
