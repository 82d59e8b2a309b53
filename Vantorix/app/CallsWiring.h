#pragma once
// Call capture and recording in the program: the recorder (its quit stops a
// recording and keeps the file), the store of recordings and their uploads,
// the meeting detector with its prompts, the status menu's stop, and what
// the meetings pages read of them.

#include "shell/Feature.h"

#include <functional>
#include <memory>
#include <optional>

class AppServices;

namespace wiring {

struct FeatureContext;
class TrayDictation;
struct CallsParts;

// What the status menu shows and does for the recording in progress.
class CallRecordingControl {
public:
    virtual ~CallRecordingControl() = default;
    // Seconds recorded so far; none when nothing is being recorded.
    virtual std::optional<double> callSeconds() const = 0;
    virtual void stopCallRecording() = 0;
};

// The program's call recording: made once, shared by the two features below.
std::shared_ptr<CallsParts> makeCallsParts(const FeatureContext &context);
// Quit: a recording in progress is ended and its file kept.
std::unique_ptr<Feature> callRecordingFeature(std::shared_ptr<CallsParts> parts);
// After the session check: the detector watches for calls and the stored recordings are sent.
std::unique_ptr<Feature> meetingDetectorFeature(std::shared_ptr<CallsParts> parts);

} // namespace wiring
