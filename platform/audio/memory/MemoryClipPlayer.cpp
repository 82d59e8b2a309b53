#include "platform/audio/memory/MemoryClipPlayer.h"

#include "platform/Clock.h"

#include <algorithm>

MemoryClipPlayer::MemoryClipPlayer(Clock &clock, Scheduler &scheduler, std::shared_ptr<MemoryClipLog> log,
                                   QObject *parent)
    : ClipPlayer(parent), m_clock(clock), m_scheduler(scheduler), m_log(std::move(log))
{}

MemoryClipPlayer::~MemoryClipPlayer()
{
    if (m_endTimer)
        m_scheduler.cancel(m_endTimer);
    setPlaying(false);
}

QByteArray MemoryClipPlayer::clip(int milliseconds, const QByteArray &tag)
{
    return "clip:" + QByteArray::number(milliseconds) + ";" + tag;
}

bool MemoryClipPlayer::open(const QByteArray &encoded)
{
    if (!encoded.startsWith("clip:"))
        return false;
    const qsizetype end = encoded.indexOf(';');
    bool ok = false;
    const qint64 ms = encoded.mid(5, end - 5).toLongLong(&ok);
    if (end < 0 || !ok || ms < 0)
        return false;
    m_clip = encoded;
    m_durationMs = ms;
    m_log->opened.append(encoded);
    return true;
}

void MemoryClipPlayer::play()
{
    if (m_playing || m_done || m_clip.isEmpty())
        return;
    if (m_playedMs == 0)
        m_log->played.append(m_clip);
    m_since = m_clock.monotonicMs();
    setPlaying(true);
    scheduleEnd();
}

void MemoryClipPlayer::pause()
{
    if (!m_playing)
        return;
    m_playedMs = currentTime() * 1000;
    setPlaying(false);
    scheduleEnd();
}

void MemoryClipPlayer::stop()
{
    pause();
    m_done = true;
}

void MemoryClipPlayer::setRate(double rate)
{
    if (m_playing) {
        m_playedMs = currentTime() * 1000;
        m_since = m_clock.monotonicMs();
    }
    m_rate = rate;
    scheduleEnd();
}

double MemoryClipPlayer::currentTime() const
{
    double ms = m_playedMs;
    if (m_playing)
        ms += double(m_clock.monotonicMs() - m_since) * m_rate;
    return std::min<double>(ms, double(m_durationMs)) / 1000.0;
}

void MemoryClipPlayer::scheduleEnd()
{
    if (m_endTimer)
        m_scheduler.cancel(m_endTimer);
    m_endTimer = 0;
    if (!m_playing || m_rate <= 0)
        return;
    const double left = (double(m_durationMs) - currentTime() * 1000) / m_rate;
    m_endTimer = m_scheduler.schedule(qint64(left + 0.999), this, [this] {
        m_endTimer = 0;
        reachEnd();
    });
}

void MemoryClipPlayer::reachEnd()
{
    if (!m_playing)
        return;
    m_playedMs = double(m_durationMs);
    setPlaying(false);
    m_done = true;
    Q_EMIT finished(false);
}

void MemoryClipPlayer::failDecoding()
{
    if (m_endTimer)
        m_scheduler.cancel(m_endTimer);
    m_endTimer = 0;
    setPlaying(false);
    m_done = true;
    Q_EMIT finished(true);
}

void MemoryClipPlayer::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    m_log->playing += playing ? 1 : -1;
}

#include "moc_MemoryClipPlayer.cpp"
