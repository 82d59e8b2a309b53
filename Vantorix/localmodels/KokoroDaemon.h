#pragma once
// A speech synthesis daemon: "kokoro_server.py" (arguments: the model file and
// the voices file) or, with the same line protocol, the local voice's
// "flite_server.py" (arguments: the flite program and its voice). A request
// carries the text, the voice and the WAV file to write ("out"); its reply
// repeats the path ("ok" true) or says why not.

#include "localmodels/LocalDaemon.h"
#include "localmodels/TimedSpeech.h"

#include <QString>

#include <optional>

class KokoroDaemon : public LocalDaemon {
public:
    KokoroDaemon(const QString &python, const QString &script, const QString &model, const QString &voices,
                 Scheduler &scheduler, ProcessFactory processes, QObject *parent = nullptr);

    // The written WAV file; none for a blank text (nothing is sent), a daemon
    // that is not ready, the script's error, the death of the process.
    QCoro::Task<std::optional<QString>> synth(QString text, QString voice, QString outPath);
    // The same, with the words' times the reply gives ("words": objects of
    // "text", "start" and "end"); a malformed word leaves all of them out.
    QCoro::Task<std::optional<TimedSpeech>> synthTimed(QString text, QString voice, QString outPath);

    // The file a reply names: "ok" true with "out" a text; else none.
    static std::optional<QString> fileOfReply(const std::optional<QJsonObject> &reply);
    static QList<SpokenWord> wordsOfReply(const QJsonObject &reply);

private:
    // The daemon's reply to speaking the text into the file; none for a
    // blank text (nothing is sent) or as request() gives none.
    QCoro::Task<std::optional<QJsonObject>> requestSpeech(QString text, QString voice, QString outPath);
};
