#pragma once
// The plain state of the current take and of the text it awaits, shared by
// the view model's parts: the take's life writes the mode and the file, the
// pending transcription the request and its gate, telemetry the latencies and
// the paste context. Main thread only.

#include "pipeline/DictationResponseGate.h"
#include "pipeline/PendingRequest.h"
#include "pipeline/QueuedPaste.h"

#include "foundation/FunctionCall.h"
#include "foundation/RecordingMode.h"
#include "transcription/TakeTranslation.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

struct TakeSession {
    RecordingMode currentRecordingMode = RecordingMode::Transcription;
    bool isVoiceToChat = false;
    bool shouldUploadRecording = false;
    bool isStartingRecording = false;
    // Whether the intent router may be asked about this take: a dictation take
    // with no text field in focus, while routing is available. Set at each start.
    bool orvelConsultable = false;
    std::optional<TakeTranslation> activeTranslation;
    std::optional<QString> directRecordingModel;
    // The take is for the on-device engine: recorded to its file, never streamed.
    bool onDeviceTake = false;
    std::optional<QVariantMap> takeField;
    std::optional<QString> recordingURL;
    // The input device a take moved away from (a headset), restored at its end.
    std::optional<QString> originalInputDeviceId;
    QList<FunctionCall> functionCalls;
    QList<QueuedPaste> queuedPasteResults; // stacked takes; the insertion side drains them

    std::optional<PendingNetworkRequest> pendingNetworkRequest;
    DictationResponseGate responseGate;
    QList<double> recentSuccessfulResponseLatenciesMs;
    QList<double> recentBaselineLatenciesMs;
    std::optional<PasteTelemetryContext> lastPasteTelemetryContext;

    std::optional<QString> activeRecordingId;
    std::optional<QString> activeRecordingTitle;
    std::optional<QString> activeRecordingQuality;

    bool isChatTake() const { return isVoiceToChat || currentRecordingMode == RecordingMode::ChatCompletion; }
};
