#pragma once
// The reason a take was not sent by Auto Enter, and its diagnostic line.

#include "foundation/AutoEnterDecision.h"

#include <QString>

namespace autoenter {

// "2 words, at least 3", "1 word, at least 2", "16 words, limit 15".
QString notSentReason(qint64 wordCount, const AutoEnterWordLimit &limit);
// Under verbose logging, "[AutoEnter] not sent: <reason>" for a take held by its limit.
void logDecision(const AutoEnterDecision &decision);

} // namespace autoenter
