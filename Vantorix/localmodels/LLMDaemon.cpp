#include "localmodels/LLMDaemon.h"

#include <QJsonArray>

namespace {
LocalDaemon::Launch llmLaunch(const QString &python, const QString &script, const QString &modelFolder)
{
    LocalDaemon::Launch l;
    l.python = python;
    l.script = script;
    l.arguments = {modelFolder};
    l.environment.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    l.environment.insert(QStringLiteral("HF_HUB_OFFLINE"), QStringLiteral("1"));
    l.environment.insert(QStringLiteral("TOKENIZERS_PARALLELISM"), QStringLiteral("false"));
    l.readyTimeoutMs = LLMDaemon::kReadyTimeoutMs;
    return l;
}
} // namespace

LLMDaemon::LLMDaemon(const QString &python, const QString &script, const QString &modelFolder, Scheduler &scheduler,
                     ProcessFactory processes, QObject *parent)
    : LocalDaemon(llmLaunch(python, script, modelFolder), scheduler, std::move(processes), parent)
{}

QCoro::Task<std::optional<QString>> LLMDaemon::generate(QString prompt, QList<Turn> history, int maxTokens,
                                                        std::function<void(const QString &)> piece)
{
    QJsonArray turns;
    for (const Turn &turn : history)
        turns.append(QJsonObject{{QStringLiteral("role"), turn.role}, {QStringLiteral("content"), turn.content}});
    QJsonObject fields{{QStringLiteral("prompt"), prompt},
                       {QStringLiteral("history"), turns},
                       {QStringLiteral("max_tokens"), maxTokens}};
    // Named, not a temporary of the awaited call: GCC destroys those twice.
    InterimLine interim = [piece](const QJsonObject &line) {
        const QJsonValue token = line.value(QStringLiteral("token"));
        if (token.isString()) {
            if (piece)
                piece(token.toString());
            return true;
        }
        if (line.value(QStringLiteral("error")).isString())
            return false;
        // Only "done" true closes the answer.
        return line.value(QStringLiteral("done")) != QJsonValue(true);
    };
    QCoro::Task<std::optional<QJsonObject>> stream = requestStream(std::move(fields), std::move(interim));
    const std::optional<QJsonObject> end = co_await std::move(stream);
    if (!end)
        co_return QStringLiteral("Local model is not running.");
    const QJsonValue error = end->value(QStringLiteral("error"));
    if (error.isString())
        co_return error.toString();
    co_return std::nullopt;
}
