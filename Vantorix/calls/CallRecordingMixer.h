#pragma once
// Two live 16 kHz streams (the microphone, channel 1; the call, channel 2)
// made into equally long blocks whose clock follows the time since the
// recording began, held back by half a second. A source that falls behind
// yields silence; one that runs dry waits for a quarter second of backlog
// before it plays again; one that runs ahead is cut back to its newest half
// second once it holds more than three seconds.

#include <optional>
#include <utility>
#include <vector>

class CallRecordingMixer {
public:
    static constexpr int kRate = 16000;
    static constexpr double kDelay = 0.5;
    static constexpr int kCushion = 4000;
    static constexpr int kMostHeld = 48000;

    struct Source {
        std::vector<float> samples;
        bool refilling = false;
        bool hasDelivered = false;
        // Always exactly `count` samples.
        std::vector<float> take(int count, int cushion);
    };

    void append(const std::vector<float> &block, bool fromCall);
    // Microphone block, call block; none when no frame is due.
    std::optional<std::pair<std::vector<float>, std::vector<float>>> take(double elapsed, bool final);

    long long framesWritten() const { return m_framesWritten; }
    const Source &microphone() const { return m_microphone; }
    const Source &call() const { return m_call; }

private:
    Source m_microphone;
    Source m_call;
    long long m_framesWritten = 0;
};
