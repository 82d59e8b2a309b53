#pragma once
// The input level that moves only for speech: the speech detector's denoised
// loudness through an adaptive meter, times the detector's speech value.
// Counts per take how often speech and raised bars occurred.
//
// process() runs on the audio thread; beginTake() runs before the tap is
// installed. No lock: they rely on that order.

#include "platform/audio/AudioInput.h"
#include "Voxgauge/AdaptiveLevelMeter.h"
#include "Voxgauge/SpeechDetector.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class UserDefaults;

class SpeechOnlyLevel {
public:
    using DetectorFactory = std::function<std::unique_ptr<SpeechDetector>()>;

    // Default: the detector (low 0.5, high 0.85) over the webrtc engines of
    // the module beside the program (audio/SpeechEngineModule).
    // `settings` holds the switch (audiosettings::kSpeechOnlyBars), read at each take.
    explicit SpeechOnlyLevel(const UserDefaults &settings);
    // The same detector over the engines of the module at `engineFiles`.
    SpeechOnlyLevel(const UserDefaults &settings, QStringList engineFiles);
    SpeechOnlyLevel(const UserDefaults &settings, const DetectorFactory &makeDetector);

    void beginTake();
    // Nothing when the speech-only level is off for this take.
    std::optional<float> process(const AudioBuffer &buffer);

    bool isActive() const { return m_active; }
    bool hasDetector() const { return m_detector != nullptr; }
    // What the user loses without a detector, and why; empty while there is one.
    QString unavailableReason() const { return m_unavailable; }
    float level() const { return m_level; }
    int buffers() const { return m_buffers; }
    int speechBuffers() const { return m_speechBuffers; }
    int barsUpBuffers() const { return m_barsUpBuffers; }

private:
    const UserDefaults &m_settings;
    std::unique_ptr<SpeechDetector> m_detector;
    QString m_unavailable;
    AdaptiveLevelMeter m_meter;
    bool m_active = false;
    float m_level = 0;
    int m_buffers = 0;
    int m_speechBuffers = 0;
    int m_barsUpBuffers = 0;
};
