#include "agent/core/AgentTurnRunner.h"

#include "foundation/FileLog.h"

void UnavailableAgentTurnRunner::run(const QString &, const QList<ChatMessage> &, const QString &, const QString &,
                                     AgentTurnHandlers handlers)
{
    verboseLog(QStringLiteral("[AgentModeController] agent service: not available"));
    if (handlers.onError)
        handlers.onError(QStringLiteral("The agent is not available in this program."));
}
