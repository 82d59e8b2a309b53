#pragma once
// What a take tells the rest of the program, as the parts report it; the view
// model publishes each as its signal (transcriptionCompleted,
// partialTranscript, captureIdle).

#include <QString>
#include <functional>

struct TakeOutcomes {
    // The finished take's text (empty: the take ended without one).
    void complete(const QString &text) const
    {
        if (onComplete)
            onComplete(text);
    }
    void partial(const QString &text) const
    {
        if (onPartial)
            onPartial(text);
    }
    // The capture is over and the microphone is free again.
    void captureIdle() const
    {
        if (onCaptureIdle)
            onCaptureIdle();
    }

    std::function<void(const QString &)> onComplete;
    std::function<void(const QString &)> onPartial;
    std::function<void()> onCaptureIdle;
};
