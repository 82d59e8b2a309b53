#pragma once
// The engines a user can pick for on-device dictation (the setting
// "agentASREngine"), in the order they are listed.

#include <QList>
#include <QString>

struct ASREngine {
    enum class Id { server, appleSpeech, moonshine, whisperLargeV3, whisperTurbo, whisperKit };

    Id id = Id::server;
    QString rawValue;
    QString displayName;
    // The daemon's two arguments; empty for the engines no daemon serves.
    // For "whisper" the model is the name of its folder under "asr/models".
    QString backend;
    QString model;
    // The hub repository the model's files come from; empty: nothing to download.
    QString repository;
    // Why the engine cannot run on this system at all; empty when it can.
    QString unavailable;

    bool usesDaemon() const { return !backend.isEmpty(); }
    // One daemon per backend and model: "whisper|whisper-large-v3-turbo".
    QString daemonKey() const { return backend + u'|' + model; }

    static const QList<ASREngine> &all();
    static const ASREngine &of(Id id);
    // The engine of a stored value; a value that names none is the server.
    static const ASREngine &named(const QString &rawValue);
};
