#pragma once
// The log lines of the socket service, shared by the files that implement
// WebSocketService.

#include "foundation/FileLog.h"

#include <QString>

namespace websocketlog {

inline void wsLog(const QString &message)
{
    verboseLog(QStringLiteral("[WebSocketService] ") + message);
}

inline QString yesNo(bool b)
{
    return b ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace websocketlog
