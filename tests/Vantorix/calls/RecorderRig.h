#pragma once
// The recorder over the recordings store of CallsRig, capturing from the
// memory sound server on the calling thread.

#include "CallsRig.h"

#include "calls/CallRecorder.h"
#include "calls/CaptureLanes.h"

#include "platform/audio/memory/MemoryCallAudio.h"

struct RecorderRig : StoreRig {
    MemoryCallAudio audio;
    InlineLanes lanes;
    // The capture's own time stands still: the rules below are the recorder's, and
    // hours of the recorder's time are no hours of audio to encode.
    ManualClock captureClock;
    QStringList cards;
    QStringList notices;
    // Who uses the microphone, as the sound server would say.
    QList<audioprocesses::Target> microphoneUsers;
    std::unique_ptr<CallRecorder> recorder;

    RecorderRig()
    {
        audio.setDefaultInput(CallAudio::Device{QStringLiteral("mic"), 48000});
        CallRecorder::Parts parts;
        parts.defaults = &platform.defaults();
        parts.clock = &platform.clock();
        parts.uploads = store.get();
        parts.makeCapture = [this](std::optional<audioprocesses::Target> target, QString path,
                                   std::function<void(const CallAudioCapture::Status &)> onStatus) {
            CallAudioCapture::Parts cp;
            cp.audio = &audio;
            cp.clock = &captureClock;
            cp.lanes = &lanes;
            cp.toMain = [](std::function<void()> f) { f(); };
            cp.ownPid = 1;
            return CallAudioCapture::make(cp, target, path, onStatus);
        };
        parts.setNotice = [this](const QString &m, const std::optional<QString> &) { notices << m; };
        parts.showCard = [this](const CallRecorder::Card &c) { cards << c.message; };
        parts.applicationsUsingMicrophone = [this] { return microphoneUsers; };
        recorder = std::make_unique<CallRecorder>(std::move(parts));
    }
    CallAudioCapture::Status status(bool onMicrophone = true) const
    {
        CallAudioCapture::Status s;
        s.callHeard = true;
        s.callOnMicrophone = onMicrophone;
        return s;
    }
};
