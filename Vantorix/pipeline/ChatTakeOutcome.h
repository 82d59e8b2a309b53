#pragma once
// What the answer to a chat take (or its failure before anything was sent)
// means for the take, as the chat services classify it; the view model's
// chat answers part acts on it in the order the take's state needs.

#include "pipeline/HTTPTranscriptionAnswer.h"

#include "foundation/FunctionCall.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

struct ChatTakeOutcome {
    // True: the chat answer arrived (the answer is pasted); false: a failure.
    bool answered = false;
    // The diagnostic line (verbose log only).
    QString logLine;
    // Failure: the error message of "vantorix.client.response.failed".
    QString errorMessage;
    // The texts the take's views show; no transcription text: unchanged.
    std::optional<QString> transcriptionText;
    QString statusLine;
    // A refusal asks for the upgrade window with these.
    std::optional<UpgradeWindowRequest> upgrade;
    // The user's words, when they came back: they join the conversation.
    std::optional<QString> transcript;
    // Answered: the chat answer and what the service did for it.
    QString answer;
    QList<FunctionCall> functionCalls;
    bool hasFunctionCalls = false;
    std::optional<QVariantMap> recordingCommand;
    // Delete the take file again at the end (the finish deletes it already).
    bool deleteTakeFile = false;
    // Typed chat: a failure forgets the last reply's function calls.
    bool clearsFunctionCalls = true;
    // Typed chat: the completion callback gets the empty text (a refusal
    // before anything was sent does not call it).
    bool completes = true;
};
