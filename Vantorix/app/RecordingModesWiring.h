#pragma once
// The program's one implementation of the take modes owned outside the
// pipeline: voice chat over HTTP goes to the chat services; the active
// recording mode (a chat answer's switch, its upload, its end) to the calls
// subsystem's ActiveRecordingMode.

#include "calls/ActiveRecordingMode.h"

#include "pipeline/ContentViewModel.h"
#include "pipeline/DictationRoles.h"

#include <functional>
#include <memory>

class AppServices;
class VoiceChatOverHTTP;

namespace wiring {

class FloatingSurfaces;

// The offer of a recording a reply's text asked for: a card whose "Record" starts it.
std::function<void(const QString &title, std::function<void()> accept)>
recordingOfferOnCards(FloatingSurfaces &surfaces);

// The active recording's collaborators: the device id and the upload over
// the program's network manager with the pipeline's authorized requests.
ActiveRecordingMode::Sources activeRecordingSources(AppServices &app, const ContentViewModel::Services &services);

class ProgramRecordingModes : public RecordingModes {
public:
    ProgramRecordingModes(VoiceChatOverHTTP &voiceChat, ActiveRecordingMode::Sources calls);

    bool uploadActiveRecording(const QString &file, qint64 size) override;
    bool sendVoiceChatOverHTTP(const QString &file, const PendingNetworkRequest &request) override;
    void activateRecordingMode(const QString &text, const QVariantMap &data) override;
    void showActiveRecordingStopped() override;

    // The view model whose takes are recorded (set once it is made).
    void attach(ContentViewModel &viewModel) { m_calls->attach(viewModel); }
    ActiveRecordingMode &activeRecording() { return *m_calls; }
    // The bar's stop of the active recording mode.
    std::function<void()> stopActiveRecordingMode();

    // The chat answers handed on for the recording mode, and the last one.
    int recordingModeRequests() const { return m_requests; }
    QVariantMap lastRecordingModeData() const { return m_lastData; }

private:
    VoiceChatOverHTTP &m_voiceChat;
    std::unique_ptr<ActiveRecordingMode> m_calls;
    int m_requests = 0;
    QVariantMap m_lastData;
};

} // namespace wiring
