#pragma once
// What the service's answer to a spoken chat message means: a transport
// failure, a quota or sign-in refusal, a server error, a body without a
// transcript or without a chat answer, or the answer with the functions the
// service ran and a recording command. Refusals carry the upgrade window's
// arguments; an address the service sends is used only when it is http(s).

#include "pipeline/ChatTakeOutcome.h"
#include "pipeline/HTTPTranscriptionAnswer.h"

#include "foundation/FunctionCall.h"

#include <QJsonArray>
#include <QString>

namespace voicechat {

// The web pages a refusal points at.
QString pricingPageURL();
QString connectPageURL();

ChatTakeOutcome classifyReply(const HTTPAnswerInput &reply);

// The function calls of a reply: every object with a string "name", an object
// "arguments", a string "result" and a string "status", in order.
QList<FunctionCall> functionCallsOf(const QJsonArray &calls);

// The failures before anything was sent: no authorised request, an unreadable take file.
ChatTakeOutcome requestNotPrepared(const QString &description);
ChatTakeOutcome takeFileUnreadable(const QString &description);

} // namespace voicechat
