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

bool ASRDaemon::streams() const
{
    return readyLine().value(QStringLiteral("streaming")).toBool();
}

bool ASRDaemon::beginStream(qint64 stream)
{
    return notify(QJsonObject{{QStringLiteral("stream"), stream}, {QStringLiteral("begin"), true}});
}

bool ASRDaemon::sendStreamAudio(qint64 stream, const QByteArray &pcm16)
{
    for (qsizetype at = 0; at < pcm16.size(); at += kMaxPieceBytes) {
        const QByteArray piece = pcm16.mid(at, kMaxPieceBytes);
        if (!notify(QJsonObject{{QStringLiteral("stream"), stream},
                                {QStringLiteral("audio"), QString::fromLatin1(piece.toBase64())}}))
            return false;
    }
    return true;
}

void ASRDaemon::cancelStream(qint64 stream)
{
    notify(QJsonObject{{QStringLiteral("stream"), stream}, {QStringLiteral("cancel"), true}});
}

QCoro::Task<std::optional<QString>> ASRDaemon::finishStream(qint64 stream, qint64 timeoutMs)
{
    QJsonObject fields{{QStringLiteral("stream"), stream}, {QStringLiteral("finish"), true}};
    const std::optional<QJsonObject> reply = co_await request(std::move(fields), timeoutMs);
    co_return textOfReply(reply);
}
