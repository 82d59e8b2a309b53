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
    QString backend;
    QString model;

    bool usesDaemon() const { return !backend.isEmpty(); }
    // One daemon per backend and model: "mlx|mlx-community/whisper-large-v3-turbo-4bit".
    QString daemonKey() const { return backend + u'|' + model; }

    static const QList<ASREngine> &all();
    static const ASREngine &of(Id id);
    // The engine of a stored value; a value that names none is the server.
    static const ASREngine &named(const QString &rawValue);
};
