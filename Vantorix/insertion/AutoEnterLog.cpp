#include "insertion/AutoEnterLog.h"

#include "foundation/FileLog.h"

namespace autoenter {

QString notSentReason(qint64 wordCount, const AutoEnterWordLimit &limit)
{
    const QString count = wordCount == 1 ? QStringLiteral("1 word") : QStringLiteral("%1 words").arg(wordCount);
    return count + (limit.atLeast ? QStringLiteral(", at least ") : QStringLiteral(", limit "))
        + QString::number(limit.words);
}

void logDecision(const AutoEnterDecision &decision)
{
    if (decision.kind != AutoEnterDecision::Kind::HeldByWordLimit)
        return;
    verboseLog(QStringLiteral("[AutoEnter] not sent: %1").arg(notSentReason(decision.wordCount, decision.limit)));
}

} // namespace autoenter
