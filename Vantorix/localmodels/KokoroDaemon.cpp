#include "localmodels/KokoroDaemon.h"

#include <QJsonArray>

#include <cmath>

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

QCoro::Task<std::optional<QJsonObject>> KokoroDaemon::requestSpeech(QString text, QString voice, QString outPath)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    QJsonObject fields;
    fields.insert(QStringLiteral("text"), trimmed);
    fields.insert(QStringLiteral("voice"), voice);
    fields.insert(QStringLiteral("out"), outPath);
    co_return co_await request(std::move(fields));
}

QCoro::Task<std::optional<QString>> KokoroDaemon::synth(QString text, QString voice, QString outPath)
{
    const std::optional<QJsonObject> reply = co_await requestSpeech(std::move(text), std::move(voice),
                                                                    std::move(outPath));
    co_return fileOfReply(reply);
}

QCoro::Task<std::optional<TimedSpeech>> KokoroDaemon::synthTimed(QString text, QString voice, QString outPath)
{
    const std::optional<QJsonObject> reply = co_await requestSpeech(std::move(text), std::move(voice),
                                                                    std::move(outPath));
    const std::optional<QString> file = fileOfReply(reply);
    if (!file)
        co_return std::nullopt;
    co_return TimedSpeech{*file, wordsOfReply(*reply)};
}

QList<SpokenWord> KokoroDaemon::wordsOfReply(const QJsonObject &reply)
{
    // As many words as a text of the daemon's longest request can have.
    constexpr qsizetype kMostWords = 20000;
    const QJsonValue value = reply.value(QStringLiteral("words"));
    if (!value.isArray() || value.toArray().size() > kMostWords)
        return {};
    QList<SpokenWord> words;
    double last = 0;
    for (const QJsonValue &item : value.toArray()) {
        const QJsonObject o = item.toObject();
        const QJsonValue text = o.value(QStringLiteral("text"));
        const QJsonValue start = o.value(QStringLiteral("start"));
        const QJsonValue end = o.value(QStringLiteral("end"));
        if (!text.isString() || !start.isDouble() || !end.isDouble())
            return {};
        const double s = start.toDouble();
        const double e = end.toDouble();
        // In text order, each heard after the one before.
        if (!std::isfinite(s) || !std::isfinite(e) || s < last || e < s)
            return {};
        last = s;
        words.append(SpokenWord{text.toString(), s, e});
    }
    return words;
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
