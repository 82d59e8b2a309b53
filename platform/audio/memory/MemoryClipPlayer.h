#pragma once
// A clip player for tests: a clip is any bytes starting with "clip:<ms>;"
// (its length in milliseconds), anything else does not decode. Time runs on
// the given clock while playing, at the set rate, and the clip's end is a
// timer of the given scheduler (a ManualClock is both). Every opened clip is
// recorded in the shared log.

#include "platform/audio/ClipPlayer.h"

#include <QList>

#include <memory>

class Clock;
class Scheduler;

struct MemoryClipLog {
    QList<QByteArray> opened;
    QList<QByteArray> played; // opened clips that started playing
    int playing = 0; // players playing now
};

class MemoryClipPlayer : public ClipPlayer {
    Q_OBJECT
public:
    MemoryClipPlayer(Clock &clock, Scheduler &scheduler, std::shared_ptr<MemoryClipLog> log, QObject *parent = nullptr);
    ~MemoryClipPlayer() override;

    static QByteArray clip(int milliseconds, const QByteArray &tag = {});

    bool open(const QByteArray &encoded) override;
    void play() override;
    void pause() override;
    void stop() override;
    void setRate(double rate) override;
    void setVolume(float volume) override { m_volume = volume; }
    bool isPlaying() const override { return m_playing; }
    double currentTime() const override;
    double duration() const override { return m_durationMs / 1000.0; }
    double rate() const { return m_rate; }
    float volume() const { return m_volume; }

    // A decoder failure in the middle of the clip.
    void failDecoding();

private:
    void setPlaying(bool playing);
    void scheduleEnd();
    void reachEnd();

    Clock &m_clock;
    Scheduler &m_scheduler;
    quint64 m_endTimer = 0;
    std::shared_ptr<MemoryClipLog> m_log;
    QByteArray m_clip;
    qint64 m_durationMs = 0;
    double m_rate = 1.0;
    float m_volume = 1.0f;
    bool m_playing = false;
    bool m_done = false;
    double m_playedMs = 0; // up to the last start or rate change
    qint64 m_since = 0;
};
