#pragma once
// The speech recognition daemon ("asr_server.py"): a request names a 16 kHz
// mono WAV file ("audio"), its reply carries the text ("ok" true, "text") or
// the script's error ("ok" false).
//
// A backend whose ready line says "streaming" also decodes streamed
// utterances: a take's audio (16 kHz mono 16-bit PCM) sent piece by piece
// while it is recorded, under a number of the caller's; only the finish is
// answered, with the text or the reason the stream failed.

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

    // Pieces are at most this large; longer audio is cut into several.
    static constexpr qsizetype kMaxPieceBytes = 65536;

    // The running backend decodes streamed utterances.
    bool streams() const;
    // False when the line could not be written (no ready daemon).
    bool beginStream(qint64 stream);
    bool sendStreamAudio(qint64 stream, const QByteArray &pcm16);
    void cancelStream(qint64 stream);
    // The stream's text; none: no ready daemon, the time-out, the process's
    // death or the stream's failure (never begun, begun twice, a bad piece).
    QCoro::Task<std::optional<QString>> finishStream(qint64 stream, qint64 timeoutMs);

    // The text a reply carries: a missing or non-text "text" of a success is
    // empty; a failure (or no "ok" true) is none.
    static std::optional<QString> textOfReply(const std::optional<QJsonObject> &reply);
};
