#pragma once
// The speech recognition daemon ("asr_server.py"): a request names a 16 kHz
// mono WAV file ("audio"), its reply carries the text ("ok" true, "text") or
// the script's error ("ok" false).

#include "localmodels/LocalDaemon.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class ASRDaemon : public LocalDaemon {
public:
    // `python`: the interpreter of the speech environment; `script`: "asr_server.py".
    ASRDaemon(const QString &python, const QString &script, const QString &backend, const QString &model,
              Scheduler &scheduler, ProcessFactory processes, QObject *parent = nullptr);

    // The text of the file; none: no ready daemon, the time-out, the script's error.
    QCoro::Task<std::optional<QString>> transcribe(QString audioPath, qint64 timeoutMs);

    // The text a reply carries: a missing or non-text "text" of a success is
    // empty; a failure (or no "ok" true) is none.
    static std::optional<QString> textOfReply(const std::optional<QJsonObject> &reply);
};
