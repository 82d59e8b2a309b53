#include "audio/TrailingCapture.h"

TrailingCapture::TrailingCapture(RecordingTail &tail, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_tail(tail), m_scheduler(scheduler)
{}

bool TrailingCapture::begin(std::optional<double> keyReleasedAt, double now)
{
    if (m_fallback)
        return true; // a tail is already running
    if (m_tail.secondsBeforeRelease() < kLeastAudioBeforeRelease)
        return false;
    m_tail.beginTail(keyReleasedAt, now);
    Scheduler &s = m_scheduler;
    m_fallback = s.schedule(kFallbackMs, this, [this] {
        m_fallback.reset();
        Q_EMIT finished(QStringLiteral("fallback"));
    });
    return true;
}

void TrailingCapture::finish(const QString &reason)
{
    if (!m_fallback)
        return; // already stopped: late or repeated verdicts change nothing
    Scheduler &s = m_scheduler;
    s.cancel(*m_fallback);
    m_fallback.reset();
    Q_EMIT finished(reason);
}

#include "moc_TrailingCapture.cpp"
