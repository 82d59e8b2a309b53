#pragma once
// The end of a take's trailing capture: the tracker's verdict ("quiet",
// "ceiling"), a fall-back 1.4 s after the stop request ("fallback"), or a new
// take that starts first ("interrupted") — whichever comes first; later ones
// are ignored. Main thread.

#include "audio/RecordingTail.h"

#include "platform/Clock.h"

#include <QObject>
#include <optional>

class TrailingCapture : public QObject {
    Q_OBJECT
public:
    static constexpr double kLeastAudioBeforeRelease = 0.6;
    static constexpr qint64 kFallbackMs = 1400;

    explicit TrailingCapture(RecordingTail &tail, Scheduler &scheduler, QObject *parent = nullptr);

    // At the stop request: starts the tail when at least 0.6 s of audio came
    // before the release and returns true; false means stop at once.
    bool begin(std::optional<double> keyReleasedAt, double now);
    // A verdict from the tap, or "interrupted".
    void finish(const QString &reason);
    bool isWaiting() const { return m_fallback.has_value(); }

Q_SIGNALS:
    void finished(const QString &reason);

private:
    RecordingTail &m_tail;
    Scheduler &m_scheduler;
    std::optional<Scheduler::TimerId> m_fallback;
};
