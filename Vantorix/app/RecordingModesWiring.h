#pragma once
// The program's one implementation of the take modes owned outside the
// pipeline: voice chat over HTTP goes to the chat services; the call
// recording side (an active recording's upload, the recording mode a chat
// answer switches on, its end) is not available yet and says so once.

#include "pipeline/DictationRoles.h"
#include "pipeline/UnavailableRoles.h"

class VoiceChatOverHTTP;

namespace wiring {

class ProgramRecordingModes : public RecordingModes {
public:
    explicit ProgramRecordingModes(VoiceChatOverHTTP &voiceChat) : m_voiceChat(voiceChat) {}

    bool uploadActiveRecording(const QString &file, qint64 size) override;
    bool sendVoiceChatOverHTTP(const QString &file, const PendingNetworkRequest &request) override;
    void activateRecordingMode(const QString &text, const QVariantMap &data) override;
    void showActiveRecordingStopped() override;

    // The chat answers handed on for the recording mode, and the last one.
    int recordingModeRequests() const { return m_requests; }
    QVariantMap lastRecordingModeData() const { return m_lastData; }

private:
    VoiceChatOverHTTP &m_voiceChat;
    // The call recording side, as its "not available" form.
    UnavailableRecordingModes m_calls;
    int m_requests = 0;
    QVariantMap m_lastData;
};

} // namespace wiring
