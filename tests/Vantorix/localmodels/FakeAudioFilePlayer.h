#pragma once
// A player that records what it plays; the test says when the current file
// has been heard.

#include "localmodels/AudioFilePlayer.h"

#include <QStringList>

class FakeAudioFilePlayer : public AudioFilePlayer {
public:
    quint64 play(const QString &file) override
    {
        played << file;
        return ++ticket;
    }
    void stop() override { ++stops; }
    void finishCurrent() { Q_EMIT finished(ticket); }
    void finishTicket(quint64 t) { Q_EMIT finished(t); }

    QStringList played;
    quint64 ticket = 0;
    int stops = 0;
};
