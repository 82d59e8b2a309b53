#include "app/RecordingModesWiring.h"

#include "chat/VoiceChatOverHTTP.h"

#include "foundation/FileLog.h"

#include "app/AppServices.h"
#include "app/FloatingBarWiring.h"

#include "floatingbar/CompactNotificationController.h"

#include <QPointer>

namespace wiring {

ActiveRecordingMode::Sources activeRecordingSources(AppServices &app, const ContentViewModel::Services &services)
{
    ActiveRecordingMode::Sources sources;
    sources.deviceID = services.deviceID;
    sources.send = ActiveRecordingUpload::networkSender(app.network(), app.scheduler(), services.authorizedRequest);
    return sources;
}

ProgramRecordingModes::ProgramRecordingModes(VoiceChatOverHTTP &voiceChat, ActiveRecordingMode::Sources calls)
    : m_voiceChat(voiceChat), m_calls(std::make_unique<ActiveRecordingMode>(std::move(calls)))
{}

std::function<void(const QString &, std::function<void()>)> recordingOfferOnCards(FloatingSurfaces &surfaces)
{
    FloatingSurfaces *shown = &surfaces;
    return [shown](const QString &title, std::function<void()> accept) {
        CompactNotificationController *cards = shown->cards.get();
        if (!cards) {
            verboseLog(QStringLiteral("[RecordingModesWiring] notification cards: not available (%1)").arg(title));
            return;
        }
        CompactNotificationController::Request request;
        request.message = QStringLiteral("Record \u201c%1\u201d?").arg(title);
        request.icon = cards->appIcon();
        request.actionTitle = QStringLiteral("Record");
        request.action = std::move(accept);
        request.duration = 20;
        cards->post(std::move(request));
    };
}

std::function<void()> ProgramRecordingModes::stopActiveRecordingMode()
{
    QPointer<ActiveRecordingMode> calls(m_calls.get());
    return [calls] {
        if (calls)
            calls->stopActiveRecordingMode();
    };
}

bool ProgramRecordingModes::uploadActiveRecording(const QString &file, qint64 size)
{
    return m_calls->uploadActiveRecording(file, size);
}

bool ProgramRecordingModes::sendVoiceChatOverHTTP(const QString &file, const PendingNetworkRequest &request)
{
    return m_voiceChat.send(file, request);
}

void ProgramRecordingModes::activateRecordingMode(const QString &text, const QVariantMap &data)
{
    ++m_requests;
    m_lastData = data;
    verboseLog(QStringLiteral("[RecordingModesWiring] A chat answer for the recording mode (%1)")
                   .arg(data.contains(QStringLiteral("recording_command")) ? QStringLiteral("with a recording command")
                                                                           : QStringLiteral("text only")));
    m_calls->activateRecordingMode(text, data);
}

void ProgramRecordingModes::showActiveRecordingStopped()
{
    m_calls->showActiveRecordingStopped();
}

} // namespace wiring
