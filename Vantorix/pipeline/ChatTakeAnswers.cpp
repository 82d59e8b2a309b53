#include "pipeline/ChatTakeAnswers.h"

#include "pipeline/RecordingMarker.h"

#include "foundation/FileLog.h"

#include <QFile>
#include <QPointer>

#include <algorithm>

ChatTakeAnswers::ChatTakeAnswers(const DictationRoles &roles, const TakeOutcomes &outcomes, Parts parts,
                                 QObject *parent)
    : QObject(parent), m_roles(roles), m_outcomes(outcomes), m_p(parts)
{}

void ChatTakeAnswers::queueOnMain(std::function<void()> fn)
{
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

QString ChatTakeAnswers::toastLabel(const FunctionCall &call)
{
    QString label = call.displayName();
    if (call.result)
        label += QStringLiteral(": ") + *call.result;
    return label;
}

double ChatTakeAnswers::toastSeconds(const QString &label)
{
    return std::clamp(1.2 + 0.045 * double(label.size()), 2.0, 5.0);
}

void ChatTakeAnswers::showFunctionCallToasts(const QList<FunctionCall> &calls)
{
    QPointer<ChatTakeAnswers> self(this);
    for (const FunctionCall &call : calls) {
        if (call.status != QLatin1String("completed"))
            continue;
        const QString label = toastLabel(call);
        queueOnMain([self, label] {
            if (self)
                self->m_p.feedback.presentToast(label, ToastType::FunctionCall, toastSeconds(label));
        });
    }
}

bool ChatTakeAnswers::finish(const PendingNetworkRequest &request, const ChatTakeOutcome &outcome)
{
    if (!m_p.take.responseGate.isAttemptActive(request.id, responder::Http))
        return false;
    if (outcome.answered)
        answer(request, outcome);
    else
        fail(request, outcome);
    return true;
}

void ChatTakeAnswers::beginTypedChat(const QString &text)
{
    m_p.take.currentRecordingMode = RecordingMode::ChatCompletion;
    m_p.session.appendToConversation(QStringLiteral("user"), text);
    m_p.status.setIsTranscribing(true);
    m_p.pending.syncTranscribingWatchdog();
    m_p.feedback.setStatusLine(QStringLiteral("Sending message..."));
}

void ChatTakeAnswers::finishTypedChat(const ChatTakeOutcome &outcome)
{
    verboseLog(outcome.logLine);
    m_p.status.setIsTranscribing(m_p.take.pendingNetworkRequest.has_value());
    m_p.pending.syncTranscribingWatchdog();
    QPointer<ChatTakeAnswers> self(this);
    if (!outcome.answered) {
        if (outcome.transcriptionText)
            m_p.status.setTranscriptionText(*outcome.transcriptionText);
        m_p.feedback.setStatusLine(outcome.statusLine);
        if (outcome.clearsFunctionCalls) {
            m_p.take.functionCalls.clear();
            m_p.status.setHasFunctionCalls(false);
        }
        if (outcome.upgrade) {
            const UpgradeWindowRequest upgrade = *outcome.upgrade;
            queueOnMain([self, upgrade] {
                if (self)
                    self->m_p.feedback.requestUpgradeWindow(upgrade.message, upgrade.upgradeURL, upgrade.usage,
                                                            upgrade.limit);
            });
        }
        if (outcome.completes)
            m_outcomes.complete(QString());
        return;
    }
    for (const FunctionCall &call : outcome.functionCalls)
        verboseLog(QStringLiteral("[ContentViewModel] 🔧 Function call: %1 -> %2")
                       .arg(call.name, call.result.value_or(QString())));
    // The recording switch a model wrote stays out of what the user gets.
    const QString shown = recordingmarker::withoutMarker(outcome.answer);
    m_p.status.setTranscriptionText(shown);
    m_p.take.functionCalls = outcome.functionCalls;
    m_p.status.setHasFunctionCalls(outcome.hasFunctionCalls);
    m_p.feedback.setStatusLine(outcome.hasFunctionCalls ? QStringLiteral("Chat with functions complete")
                                                        : QStringLiteral("Chat completion complete"));
    QVariantMap command;
    if (outcome.recordingCommand)
        command.insert(QStringLiteral("recording_command"), *outcome.recordingCommand);
    m_roles.recordingModes->activateRecordingMode(outcome.answer, command);
    m_p.session.appendToConversation(QStringLiteral("assistant"), shown);
    showFunctionCallToasts(outcome.functionCalls);
    verboseLog(QStringLiteral("[ContentViewModel] Manual chat completion done, not calling onTranscriptionComplete"));
    m_outcomes.complete(QString());
}

void ChatTakeAnswers::syncBusy(const PendingNetworkRequest &request)
{
    const auto &pending = m_p.take.pendingNetworkRequest;
    m_p.status.setIsTranscribing(pending && pending->id != request.id);
    m_p.pending.syncTranscribingWatchdog();
}

void ChatTakeAnswers::fail(const PendingNetworkRequest &request, const ChatTakeOutcome &outcome)
{
    // A transcript without an answer: the user's words join the conversation first.
    if (outcome.transcript) {
        verboseLog(
            QStringLiteral("[ContentViewModel] 📝 Transcription successful for chat: %1").arg(*outcome.transcript));
        m_p.take.isVoiceToChat = true;
        m_p.session.appendToConversation(QStringLiteral("user"), *outcome.transcript);
    }
    verboseLog(outcome.logLine);
    m_p.telemetry.sendClientEvent(QStringLiteral("vantorix.client.response.failed"), QStringLiteral("response"),
                                  QStringLiteral("error"), request, std::nullopt,
                                  m_p.telemetry.msSince(request.startedAt), outcome.errorMessage);
    m_p.pending.finishPendingRequest(true, request);
    m_p.take.lastPasteTelemetryContext.reset();
    if (outcome.transcriptionText)
        m_p.status.setTranscriptionText(*outcome.transcriptionText);
    m_p.feedback.setStatusLine(outcome.statusLine);
    if (outcome.upgrade) {
        const UpgradeWindowRequest upgrade = *outcome.upgrade;
        QPointer<ChatTakeAnswers> self(this);
        queueOnMain([self, upgrade] {
            if (self)
                self->m_p.feedback.requestUpgradeWindow(upgrade.message, upgrade.upgradeURL, upgrade.usage,
                                                        upgrade.limit);
        });
    }
    syncBusy(request);
    m_outcomes.complete(QString());
    m_p.take.isVoiceToChat = false;
    if (outcome.deleteTakeFile)
        QFile::remove(request.fileURL);
    m_p.pending.untrackUpload(request.id, false);
}

void ChatTakeAnswers::answer(const PendingNetworkRequest &request, const ChatTakeOutcome &outcome)
{
    const QString transcript = outcome.transcript.value_or(QString());
    verboseLog(QStringLiteral("[ContentViewModel] 📝 Transcription successful for chat: %1").arg(transcript));
    m_p.take.isVoiceToChat = true;
    m_p.session.appendToConversation(QStringLiteral("user"), transcript);
    verboseLog(QStringLiteral("[ContentViewModel] 🤖 Chat completion received in transcription response: %1")
                   .arg(outcome.answer));
    m_p.telemetry.recordResponseReceived(int(outcome.answer.size()), request);
    m_p.pending.finishPendingRequest(true, request);
    for (const FunctionCall &call : outcome.functionCalls)
        verboseLog(QStringLiteral("[ContentViewModel] 🔧 Function call: %1 -> %2")
                       .arg(call.name, call.result.value_or(QString())));
    // The recording switch a model wrote stays out of what is pasted.
    const QString shown = recordingmarker::withoutMarker(outcome.answer);
    m_p.status.setTranscriptionText(shown);
    m_p.take.functionCalls = outcome.functionCalls;
    m_p.status.setHasFunctionCalls(outcome.hasFunctionCalls);
    m_p.feedback.setStatusLine(outcome.hasFunctionCalls ? QStringLiteral("Chat with functions complete")
                                                        : QStringLiteral("Chat completion complete"));
    syncBusy(request);
    QVariantMap command;
    if (outcome.recordingCommand)
        command.insert(QStringLiteral("recording_command"), *outcome.recordingCommand);
    m_roles.recordingModes->activateRecordingMode(outcome.answer, command);
    m_p.session.appendToConversation(QStringLiteral("assistant"), shown);
    showFunctionCallToasts(outcome.functionCalls);
    verboseLog(QStringLiteral("[ContentViewModel] Chat completion ready for paste"));
    m_outcomes.complete(shown);
    m_p.take.isVoiceToChat = false;
    QFile::remove(request.fileURL);
    m_p.pending.untrackUpload(request.id, false);
}

#include "moc_ChatTakeAnswers.cpp"
