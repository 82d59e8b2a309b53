#pragma once
// A player in memory for tests: it records what it was asked to play and
// reports the end or a failure when the test says so.

#include "platform/audio/AudioUrlPlayer.h"

#include <QList>

class MemoryAudioUrlPlayer : public AudioUrlPlayer {
    Q_OBJECT
public:
    using AudioUrlPlayer::AudioUrlPlayer;
    QList<QUrl> played;
    int stops = 0;
    bool playing = false;

    void play(const QUrl &url) override
    {
        played.append(url);
        playing = true;
    }
    void stop() override
    {
        ++stops;
        playing = false;
    }
    void reachEnd()
    {
        playing = false;
        Q_EMIT finished();
    }
    void fail(const QString &reason)
    {
        playing = false;
        Q_EMIT failed(reason);
    }
};
