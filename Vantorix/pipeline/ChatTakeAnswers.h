#pragma once
// The end of a chat take sent over HTTP: its answer pasted (with the user's
// words and the answer in the conversation, the function-call toasts and the
// recording command handed on) or its failure reported (the event, the two
// texts, the upgrade window for a refusal, nothing pasted). Only a take whose
// "http" attempt is still open in the gate is acted on.

#include "pipeline/ChatTakeOutcome.h"
#include "pipeline/ClientTelemetry.h"
#include "pipeline/DictationFeedback.h"
#include "pipeline/DictationRoles.h"
#include "pipeline/DictationSession.h"
#include "pipeline/PendingTranscription.h"
#include "pipeline/TakeOutcomes.h"
#include "pipeline/TakeSession.h"
#include "pipeline/TakeStatus.h"

#include <QObject>

class ChatTakeAnswers : public QObject {
    Q_OBJECT
public:
    struct Parts {
        TakeSession &take;
        TakeStatus &status;
        DictationFeedback &feedback;
        ClientTelemetry &telemetry;
        DictationSession &session;
        PendingTranscription &pending;
    };
    ChatTakeAnswers(const DictationRoles &roles, const TakeOutcomes &outcomes, Parts parts, QObject *parent = nullptr);

    // False (and nothing changes) when the take's "http" attempt is closed.
    bool finish(const PendingNetworkRequest &request, const ChatTakeOutcome &outcome);

    // A typed chat message leaves: the user's words join the conversation and
    // the take's views show it on its way.
    void beginTypedChat(const QString &text);
    // Its answer or failure. A typed message's answer is never pasted: the
    // completion callback gets the empty text.
    void finishTypedChat(const ChatTakeOutcome &outcome);

    // The toast of a completed function call: its label and for how long.
    static QString toastLabel(const FunctionCall &call);
    static double toastSeconds(const QString &label);
    // Shows the toasts of the completed calls, one after the other (queued).
    void showFunctionCallToasts(const QList<FunctionCall> &calls);

private:
    void fail(const PendingNetworkRequest &request, const ChatTakeOutcome &outcome);
    void answer(const PendingNetworkRequest &request, const ChatTakeOutcome &outcome);
    void syncBusy(const PendingNetworkRequest &request);
    void queueOnMain(std::function<void()> fn);

    const DictationRoles &m_roles;
    const TakeOutcomes &m_outcomes;
    Parts m_p;
};
